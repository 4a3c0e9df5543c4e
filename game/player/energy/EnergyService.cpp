/*
 * Keeps a stock of energy that runs consume and that time or rewarded ads refill, and stores it
 * across sessions. Remote completion supplies the settings and the pop-up, and the first mode
 * registered after that activates the service, loads the stored state and starts the refill loop
 * if the stock is short. The state is a count plus the time up to which refilling has been
 * credited, so time spent away can be worked out later. Changes raise OnEnergyChanged and are
 * saved, and a spend that cannot be covered opens the pop-up instead.
 */
#include "game/player/energy/EnergyService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

using engine::PlayerPrefs;

EnergyService::EnergyService() = default;

// The flag is lowered before the stop request, so a loop that resumes because of the request
// already finds the service marked as gone.
EnergyService::~EnergyService() {
  *alive_ = false;
  if (cancellationTokenSource) cancellationTokenSource->request_stop();
}

void EnergyService::Prepare() {
  remoteSubscription_.Reset();
  remoteSubscription_ = RemoteConfigService::OnComplete().Subscribe([this] { InitializeAfterRemote(); });
}

// Nothing happens here because activation waits for the remote settings and a registered mode.
void EnergyService::Initialize() {}

void EnergyService::Dispose() {
  // Dropped even when inactive, so that a late remote completion cannot activate a disposed
  // service.
  remoteSubscription_.Reset();
  if (!isActive_) return;
  StopRestoreLoop();
  Save();
}

std::string EnergyService::FormatRestoreTime(const engine::DateTime& utc) {
  return engine::DateTime::SpecifyKind(utc, engine::DateTimeKind::Utc).Format(RestoreTimeFormat);
}

std::optional<engine::DateTime> EnergyService::ParseRestoreTime(std::string_view text) {
  // The Z in the format is quoted literal text and carries no time zone meaning for the parser, so
  // the kind is set to UTC by hand below.
  std::optional<engine::DateTime> parsed = engine::DateTime::ParseExact(text, RestoreTimeFormat);
  if (!parsed) return std::nullopt;
  return engine::DateTime::SpecifyKind(*parsed, engine::DateTimeKind::Utc);
}

// The reference holds the object as a Component, which is unrelated to IEnergyPopUp, so a dynamic
// cast is needed to cross over. A null reference gives null.
IEnergyPopUp* EnergyService::EnergyPopUp() const { return dynamic_cast<IEnergyPopUp*>(energyPopUp_.Get()); }

// ---- activation ----

void EnergyService::InitializeAfterRemote() {
  EnergyConfig* section = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(section) || section == nullptr) {
    engine::Debug::LogError("Remote config EnergyConfig not valid");
    return;
  }
  careerEnergyConfig = section->energyConfig_cfg;
  ClampConfig();

  // Remote completion can arrive more than once; a pop-up that still exists is kept rather than
  // made again.
  if (!energyPopUp_) {
    const engine::Template* popUpTemplate = engine::Resources::LoadTemplate(_energyPopupPath);
    if (popUpTemplate != nullptr) {
      engine::GameObject* instance = engine::Instantiate(*popUpTemplate);
      IEnergyPopUp* popUp = instance != nullptr ? instance->GetComponent<IEnergyPopUp>() : nullptr;
      if (popUp != nullptr) {
        energyPopUp_ = dynamic_cast<engine::Component*>(popUp);
        popUp->SetConfig(careerEnergyConfig);
      }
    } else {
      Logger.Error(std::string("Energy pop-up template not found at ").append(_energyPopupPath));
    }
  }

  // Must be set before the waiting modes are registered, or RegisterModeSettings would put them
  // straight back into the waiting list. The list is moved to a local first, so the loop does not
  // walk a member that those calls can change.
  isRemoteReady = true;
  auto pending = std::move(pendingModes);
  pendingModes.clear();
  for (auto& [mode, settings] : pending) RegisterModeSettings(mode, settings);
}

// Brings the settings into a range the arithmetic can work with, logging the received values
// first. The restore time is a divisor in RecomputeFromPrefs, so it must be at least 1. For
// example, max 0, restore -5 and ads -1 become 1, 1 and 0.
void EnergyService::ClampConfig() {
  EnergyServiceConfig::EnergyData& c = careerEnergyConfig;
  if (c.MaxEnergy >= 1 && c.EnergyRestoreTimeSeconds >= 1 && c.ADSRestore >= 0) return;
  Logger.Error(engine::FormatString("Energy config out of range (max {0}, restore {1} s, ads {2}), clamped",
                                    c.MaxEnergy, c.EnergyRestoreTimeSeconds, c.ADSRestore));
  c.ADSRestore = std::max(0, c.ADSRestore);
  c.MaxEnergy = std::max(1, c.MaxEnergy);
  c.EnergyRestoreTimeSeconds = std::max(1, c.EnergyRestoreTimeSeconds);
}

void EnergyService::RegisterModeSettings(ModeType mode, std::shared_ptr<IModeEnergySettings> settings) {
  if (IsEnabledInMode(mode)) return;
  if (!isRemoteReady) {
    const bool waiting = std::any_of(pendingModes.begin(), pendingModes.end(),
                                     [&](const auto& entry) { return entry.first == mode; });
    if (!waiting) pendingModes.emplace_back(mode, std::move(settings));
    return;
  }
  // Later modes only join the list. The first one also activates the service, and isActive_ must
  // be set before the next calls, which return at once while it is false.
  activeModes.emplace_back(mode, std::move(settings));
  if (isActive_) return;
  isActive_ = true;
  RecomputeFromPrefs();
  if (currentEnergy < MaxEnergy()) StartRestoreLoop();
}

bool EnergyService::IsEnabledInMode(ModeType mode) const {
  return std::any_of(activeModes.begin(), activeModes.end(),
                     [&](const auto& entry) { return entry.first == mode; });
}

bool EnergyService::TryGetModeSettings(ModeType mode, std::shared_ptr<IModeEnergySettings>& settings) const {
  for (const auto& [m, s] : activeModes) {
    if (m == mode) {
      settings = s;
      return true;
    }
  }
  // A failed lookup clears the caller's pointer, so old settings cannot be mistaken for a match.
  settings = nullptr;
  return false;
}

// ---- stored state ----

void EnergyService::RecomputeFromPrefs() {
  if (!isActive_) return;
  const int maximum = MaxEnergy();
  // With nothing stored yet, the player starts with a full tank.
  currentEnergy = PlayerPrefs::HasKey(_currentEnergyKey) ? PlayerPrefs::GetInt(_currentEnergyKey) : maximum;
  if (currentEnergy >= maximum) {
    stringTimeText = MaxText;
    return;
  }
  const engine::DateTime now = engine::Clock::UtcNow();
  const std::string stored = PlayerPrefs::GetString(_lastRestoreKey);
  if (stored.empty()) {
    lastRestoreTime_ = now;
    return;
  }
  // A time that does not parse counts as now: that period is not caught up.
  lastRestoreTime_ = ParseRestoreTime(stored).value_or(now);
  const int period = careerEnergyConfig.EnergyRestoreTimeSeconds;
  // Credits the whole periods that passed since the stored time. With a maximum of 5, 2 energy
  // stored, a period of 300 s and 700 s gone, n is 2 and energy becomes 4; the stored time moves
  // on by 600 s, leaving 100 s towards the next unit.
  const auto n = static_cast<long long>(std::trunc((now - lastRestoreTime_).TotalSeconds() / period));
  // Covers less than one full period and also a stored time that lies in the future, as after the
  // device clock was set back.
  if (n <= 0) return;
  // The sum is made and capped as long long, so a very long absence cannot overflow int.
  currentEnergy = static_cast<int>(std::min<long long>(maximum, currentEnergy + n));
  OnEnergyChanged();
  // Only whole periods are consumed; the part of one already elapsed carries over.
  lastRestoreTime_ = lastRestoreTime_.AddSeconds(static_cast<double>(n) * period);
  Save();
}

void EnergyService::Save() {
  if (!isActive_) return;
  const std::string timeText = FormatRestoreTime(lastRestoreTime_);
  // HasKey is tested as well because a missing entry could otherwise pass for a stored value equal
  // to the default.
  const bool energyUnchanged =
      PlayerPrefs::HasKey(_currentEnergyKey) && PlayerPrefs::GetInt(_currentEnergyKey) == currentEnergy;
  const bool timeUnchanged =
      PlayerPrefs::HasKey(_lastRestoreKey) && PlayerPrefs::GetString(_lastRestoreKey) == timeText;
  // Writing and cloud marking happen only for the entries that differ, so repeated saves of the
  // same state cost no write and cause no sync.
  if (energyUnchanged && timeUnchanged) return;
  if (!energyUnchanged) {
    PlayerPrefs::SetInt(_currentEnergyKey, currentEnergy);
    ProgressCloudSyncService::MarkIntChanged(_currentEnergyKey);
  }
  if (!timeUnchanged) {
    PlayerPrefs::SetString(_lastRestoreKey, timeText);
    ProgressCloudSyncService::MarkStringChanged(_lastRestoreKey);
  }
  PlayerPrefs::Save();
}

void EnergyService::ReloadFromPrefs() {
  if (!isActive_) return;
  RecomputeFromPrefs();
  // Raised even when no period was caught up, since the stored count itself may have been
  // replaced. A loop still running on a full tank ends by itself at its next poll.
  OnEnergyChanged();
  if (currentEnergy < MaxEnergy()) StartRestoreLoop();
}

// ---- the refill loop ----

void EnergyService::StartRestoreLoop() {
  if (!isActive_) return;
  // Stopping the previous loop and raising the generation keep a single loop in charge, so a unit
  // is not granted twice.
  StopRestoreLoop();
  cancellationTokenSource = std::make_unique<std::stop_source>();
  // Set before the launch because the loop clears it when the tank is full.
  isRestoring_ = true;
  RestoreLoop(cancellationTokenSource->get_token(), ++loopGeneration_, alive_).Forget();
}

void EnergyService::StopRestoreLoop() {
  if (!isActive_) return;
  if (cancellationTokenSource) {
    cancellationTokenSource->request_stop();
    cancellationTokenSource.reset();
  }
  isRestoring_ = false;
}

engine::Task<> EnergyService::RestoreLoop(std::stop_token token, std::uint64_t generation,
                                          std::weak_ptr<bool> alive) {
  // A loop that was replaced or outlived its service must not touch the service.
  auto current = [&] {
    auto flag = alive.lock();
    return flag && *flag && generation == loopGeneration_;
  };
  if (!isActive_) {
    isRestoring_ = false;
    co_return;
  }
  while (currentEnergy < MaxEnergy()) {
    if (token.stop_requested()) co_return;
    const int period = careerEnergyConfig.EnergyRestoreTimeSeconds;
    const double elapsed = (engine::Clock::UtcNow() - lastRestoreTime_).TotalSeconds();
    // One unit is granted per pass, and the clock moves by exactly one period instead of to the
    // present, so time beyond the period is kept. If several periods are due, the following passes
    // grant them one by one.
    if (elapsed >= period) {
      ++currentEnergy;
      OnEnergyChanged();
      lastRestoreTime_ = lastRestoreTime_.AddSeconds(period);
      Save();
    } else {
      SetCountdown(period - elapsed);
    }
    try {
      co_await engine::Delay(RestorePollMilliseconds, token, true);
    } catch (const engine::OperationCanceledException&) {
      // isRestoring_ is left alone here: StopRestoreLoop sets it itself, and clearing it could
      // mark a newer loop as ended.
      co_return;
    }
    // Must come before the loop condition, which reads members of a service that may have been
    // destroyed during the wait.
    if (!current()) co_return;
  }
  stringTimeText = MaxText;
  isRestoring_ = false;
}

void EnergyService::SetCountdown(double secondsLeft) {
  const engine::TimeSpan left = engine::TimeSpan::FromSeconds(secondsLeft);
  // With 200 seconds left the text is "03:20".
  stringTimeText = engine::FormatString("{0:D2}:{1:D2}", left.Minutes(), left.Seconds());
}

// ---- spending and refilling ----

bool EnergyService::TrySpendEnergyIfRequired(ModeType mode, ShownedType source) {
  std::shared_ptr<IModeEnergySettings> settings;
  // A mode without registered settings costs nothing and passes.
  if (!isActive_ || !TryGetModeSettings(mode, settings)) return true;
  return TryUseEnergy(settings->CostPerRun(), mode, source);
}

bool EnergyService::TryUseEnergy(int amount, ModeType mode, ShownedType source) {
  if (!isActive_) return true;
  // Nothing is deducted on refusal: with 2 energy and a cost of 3, the pop-up opens and the count
  // stays at 2.
  if (currentEnergy < amount) {
    if (IEnergyPopUp* popUp = EnergyPopUp()) popUp->Show(mode, source);
    return false;
  }
  // The refill clock starts with the spend that leaves a full tank.
  if (currentEnergy == MaxEnergy()) lastRestoreTime_ = engine::Clock::UtcNow();
  currentEnergy -= amount;
  OnEnergyChanged();
  Save();
  if (!isRestoring_) StartRestoreLoop();
  return true;
}

bool EnergyService::CheckIfEnoughEnergy(int value) const { return !isActive_ || currentEnergy >= value; }

void EnergyService::RestoreEnergy(int value) {
  if (!isActive_ || currentEnergy >= MaxEnergy()) return;
  // The sum is not capped, so 4 of 5 plus a grant of 3 gives 7. The restore time stays as it is,
  // so a grant that does not fill the tank keeps the progress towards the next unit.
  currentEnergy += value;
  OnEnergyChanged();
  if (currentEnergy >= MaxEnergy()) {
    StopRestoreLoop();
    // A stopped loop returns without updating the text, so the full state is written here.
    stringTimeText = MaxText;
  }
  Save();
}

void EnergyService::HidePopUpIfShowing() {
  if (IEnergyPopUp* popUp = EnergyPopUp(); popUp != nullptr && popUp->IsShowing()) popUp->Hide();
}

void EnergyService::RestoreEnergy() {
  RestoreEnergy(1);
  HidePopUpIfShowing();
}

void EnergyService::RestoreEnergyForRewarded() {
  // A watched ad grants at least one unit, even when the settings say 0.
  RestoreEnergy(std::max(1, careerEnergyConfig.ADSRestore));
  HidePopUpIfShowing();
}

void EnergyService::OnApplicationFocusChanged(bool hasFocus) {
  if (!isActive_) return;
  if (!hasFocus) {
    // No loop runs while the application is in the background. When focus returns,
    // RecomputeFromPrefs credits the time away from the saved timestamp, which is why the state is
    // saved here.
    StopRestoreLoop();
    Save();
    return;
  }
  RecomputeFromPrefs();
  if (currentEnergy < MaxEnergy()) StartRestoreLoop();
}

}  // namespace tarn
