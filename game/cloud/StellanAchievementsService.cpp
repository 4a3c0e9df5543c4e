/*
 * Counts what the player does, decides which achievements those counts have earned and reports
 * them to the game-services platform. Game and career events add to counters in _store,
 * EvaluateCounter compares a counter with its tiers, and Grant records a reached tier locally
 * before any unlock is sent. Nothing is sent until the platform's completed list has been read or
 * its read attempts are used up, so earlier results wait in _store and
 * _countersAwaitingProgressPush. A detached tick loop retries what is outstanding and counts play
 * time. Prepare must run before Initialize, because it loads the store and subscribes to the game
 * events.
 */
#include "game/cloud/StellanAchievementsService.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/achievements/AchievementsIdMapConfig.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/ConstValue.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/tuning/CarTuningData.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

namespace {

using authcloudsave::AchievementDefinition;
using authcloudsave::AchievementOperationResult;

// Holds a plain pointer that owns nothing. Prepare fills it and Dispose empties it, so Instance
// returns null outside that span.
struct AchievementsInstance {
  StellanAchievementsService* instance = nullptr;
};

float RealtimeNow() { return engine::Time::realtimeSinceStartup(); }

// Obtained by money, an ad or the career: what every player can earn.
bool IsFreeToEarn(CarOpenType type) {
  // Even values below 5 pass: 0, 2 and 4 are accepted, while 3 fails on parity and 6 fails on the
  // limit. Renumbering CarOpenType would therefore change which cars CarsOwnedAll requires.
  const int value = static_cast<int>(type);
  return value < 5 && value % 2 == 0;
}

}  // namespace

StellanAchievementsService::StellanAchievementsService()
    : _achievements(std::make_unique<authcloudsave::GooglePlayAchievementsService>()) {}

// Platform callbacks and the tick loop hold only a weak reference to this flag and test it before
// they touch the service.
StellanAchievementsService::~StellanAchievementsService() { *_alive = false; }

StellanAchievementsService* StellanAchievementsService::Instance() {
  return engine::Statics<AchievementsInstance>().instance;
}

// ---- life cycle ----------------------------------------------------------------------

void StellanAchievementsService::Prepare() {
  engine::Statics<AchievementsInstance>().instance = this;
  // The saved counters must be in place before the subscriptions below can add to them.
  _store.Load();
  _config = BuildConfig();
  authcloudsave::AchievementsServiceOptions options;
  options.Config = _config;
  options.RequireSignedInUser = true;
  options.ActivateGooglePlayGames = true;
  options.EnableGooglePlayGamesDebugLog = engine::ApplicationInfo::isDebugBuild();
  options.AllowEditorMockAchievements = true;
  _achievements->Initialize(&options);

  // Dropping earlier subscriptions first keeps a repeated Prepare from counting each event twice.
  _gameEvents.clear();
  _gameEvents.push_back(FirebaseAnalytic::OnGameplayMoneyEarned().Subscribe(
      [this](AddMoneyType type, int amount) { OnMoneyEarned(type, amount); }));
  _gameEvents.push_back(CarsOpenController::OnListCarsChanged().Subscribe([this] {
    EvaluateOwnedCars();
    PushPendingUnlocks();
    PushProgress();
  }));
  _gameEvents.push_back(
      Tarn_PlayerHandler::OnNearMiss().Subscribe([this](Tarn_PlayerHandler*, int, int) { OnNearMiss(); }));
  _gameEvents.push_back(
      GameController::SetMode().Subscribe([this](ModeType mode, Tarn_PlayerHandler*) { OnModeSet(mode); }));
  // The owned-cars controller lives in the menu and raises nothing when it wakes: a
  // loaded scene is where a first count of the owned cars can be taken.
  _gameEvents.push_back(
      engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene, engine::LoadSceneMode) {
        // A newly loaded scene allows NotifyRaceFinished to count one more race.
        _raceCountedInScene = false;
        EvaluateOwnedCars();
      }));
  // The first CountPlayTime measures from this moment.
  _playTimeAnchor = RealtimeNow();
}

// The backfill runs before EvaluateAll so that counters it raises are checked against their tiers
// in the same pass. The loop is not awaited; it ends through the stop token, the alive flag or
// _disposed.
void StellanAchievementsService::Initialize() {
  BindCareerModel();
  RunBackfill();
  EvaluateAll();
  TickLoop(_stop.get_token(), _alive).Forget();
}

// Closes callbacks and the loop first, then the event sources, and only then books the last play
// time. Nothing sets _disposed back, so a tick loop started afterwards would return at once.
void StellanAchievementsService::Dispose() {
  _disposed = true;
  *_alive = false;
  _stop.request_stop();
  _gameEvents.clear();
  _careerEvents.clear();
  _careerModel = nullptr;
  // Saves the full minutes since the last count; a remainder below one minute is dropped.
  CountPlayTime();
  _config = nullptr;
  // The slot is cleared only while it still points here, so a newer instance that has already
  // registered stays reachable.
  auto& slot = engine::Statics<AchievementsInstance>().instance;
  if (slot == this) slot = nullptr;
}

std::shared_ptr<authcloudsave::AchievementsConfig> StellanAchievementsService::BuildConfig() const {
  const auto idMap = engine::Resources::Load<AchievementsIdMapConfig>(IdMapResourcePath);
  std::vector<AchievementDefinition> definitions;
  const auto add = [&](const std::string& key, std::int32_t steps) {
    // Without an id map, or without an entry for the key, the definition is still registered, but
    // with an empty platform id.
    const std::string id = idMap ? idMap->TryGetGooglePlayId(key).value_or(std::string()) : std::string();
    // An achievement is incremental only with more than one step: 1 step gives a plain unlock, 20
    // steps give an incremental one. ReportCounter draws the same line when it skips tiers of one
    // step or fewer.
    definitions.emplace_back(key, id, key, steps > 1, steps);
  };
  add(std::string(AchievementCatalog::CareerFirstWin), 1);
  for (const auto& [type, key] : AchievementCatalog::CareerOpponents()) add(key, 1);
  for (const auto& [counter, tiers] : AchievementCatalog::Tiers())
    for (const AchievementTier& tier : tiers) add(tier.Key, tier.TotalSteps());
  add(std::string(AchievementCatalog::CarsOwnedAll), 1);
  auto config = std::make_shared<authcloudsave::AchievementsConfig>("StellanAchievementsService");
  config->SetRuntimeAchievements(std::move(definitions));
  return config;
}

// ---- career ------------------------------------------------------------------------------

void StellanAchievementsService::BindCareerModel() {
  // Called on every tick as well as at start, so a progress model that appears late or is replaced
  // still gets bound. The same model returns early, which avoids duplicate subscriptions.
  CareerManagerService* career = ServiceContext::CareerManagerService();
  if (career == nullptr || career->ProgressModel == nullptr || career->ProgressModel == _careerModel) return;
  _careerEvents.clear();
  _careerModel = career->ProgressModel;
  // Any completed stage grants the first win; repeats stop in Grant once the platform has
  // confirmed the key.
  _careerEvents.push_back(_careerModel->OnStageCompleted.Subscribe(
      [this](const CareerLevelData&, int) { Grant(AchievementCatalog::CareerFirstWin); }));
  _careerEvents.push_back(_careerModel->OnLevelCompleted.Subscribe([this](int level) {
    if (const std::string* key = CareerOpponentOf(level)) Grant(*key);
  }));
}

// Treats the level as a zero-based index into the bot configurations: with 3 of them, level 2 is
// looked up and level 3 gives null. Callers must handle null, which also covers a career that is
// not ready.
const std::string* StellanAchievementsService::CareerOpponentOf(int level) {
  CareerManagerService* career = ServiceContext::CareerManagerService();
  if (career == nullptr || career->careerBotSettingsData == nullptr || level < 0) return nullptr;
  const tarn::CareerBotSettingsData& bots = *career->careerBotSettingsData;
  if (static_cast<std::size_t>(level) >= bots.botDataConfigs().size()) return nullptr;
  return AchievementCatalog::OpponentKey(bots.GetBotSettings(level).Type);
}

// Runs once per profile (its version travels with the cloud), and only after the first
// reconcile with the cloud: two devices back-filling before they learn of each other
// would each add the same stored money to the summed counter.
void StellanAchievementsService::RunBackfill() {
  if (_store.BackfillVersion() >= CurrentBackfillVersion) return;
  if (!ProgressCloudSyncService::IsInitialReconcileDone()) return;
  CareerManagerService* career = ServiceContext::CareerManagerService();
  if (career == nullptr || career->ProgressModel == nullptr) return;
  if (const CarsOpenController* cars = CarsOpenController::Instance())
    _store.SetAtLeast(AchievementCounter::CarsOwned, static_cast<std::int64_t>(cars->PlayerCars.size()));
  // The stored balance stands in for earnings, less the 5000 a profile without the entry reads as.
  // A balance of 12000 counts as 7000 earned, while 3000 is clamped to 0. Money already spent
  // cannot be recovered this way.
  const std::int64_t money = engine::PlayerPrefs::GetInt(ConstValue::_money, 5000);
  _store.SetAtLeast(AchievementCounter::MoneyEarned, std::max<std::int64_t>(0, money - 5000));
  if (const CarsData* tunings = CarTuningsHelper::CarData()) {
    for (const CarTuningData* record : tunings->CarData()) {
      // The kind entry alone is not enough; a car counts as tuned when at least one kind holds a
      // bought part.
      const bool bought = std::any_of(record->BoughtParts.begin(), record->BoughtParts.end(),
                                      [](const auto& kind) { return !kind.second.empty(); });
      if (bought) _store.AddTunedCar(record->CarID());
    }
  }
  const CareerProgressModel& model = *career->ProgressModel;
  if (model.CurrentLevel() > 0 || model.CurrentStage() > 0) Grant(AchievementCatalog::CareerFirstWin);
  // Levels below the current one are the beaten ones: at CurrentLevel 3 the opponents of levels 0,
  // 1 and 2 are granted.
  for (int level = 0; level < model.CurrentLevel(); ++level)
    if (const std::string* key = CareerOpponentOf(level)) Grant(*key);
  // Written last, so an early return or an exception above leaves the backfill to be tried again
  // on a later tick.
  _store.SetBackfillVersion(CurrentBackfillVersion);
}

// ---- evaluating and granting ------------------------------------------------------------

void StellanAchievementsService::EvaluateCounter(AchievementCounter counter) {
  const std::vector<AchievementTier>& tiers = AchievementCatalog::TiersOf(counter);
  if (tiers.empty()) return;
  // Queued even when no tier is reached, because PushProgress also reports partial steps towards
  // the next tier.
  _countersAwaitingProgressPush.insert(counter);
  const std::int64_t value = _store.Get(counter);
  // Every reached tier is granted, not just the highest: with thresholds of 10 and 50, a value of
  // 60 grants both.
  for (const AchievementTier& tier : tiers)
    if (value >= tier.Threshold) Grant(tier.Key);
}

// Grants come first, then unlocks still owed to the platform, then step progress, so the pushes
// see the newest local state.
void StellanAchievementsService::EvaluateAll() {
  for (const auto& [counter, tiers] : AchievementCatalog::Tiers()) EvaluateCounter(counter);
  EvaluateOwnedCars();
  PushPendingUnlocks();
  PushProgress();
}

void StellanAchievementsService::EvaluateOwnedCars() {
  const CarsOpenController* cars = CarsOpenController::Instance();
  // Without a controller the owned cars are unknown, so the stored count stays as it is.
  if (cars == nullptr) return;
  _store.SetAtLeast(AchievementCounter::CarsOwned, static_cast<std::int64_t>(cars->PlayerCars.size()));
  EvaluateCounter(AchievementCounter::CarsOwned);
  if (OwnsEveryGameplayCar(cars->PlayerCars)) Grant(AchievementCatalog::CarsOwnedAll);
}

// Premium cars and cars that fail IsFreeToEarn are not required. One missing required car ends the
// search.
bool StellanAchievementsService::OwnsEveryGameplayCar(const std::vector<std::string>& owned) {
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || checker->RuntimeData == nullptr) return false;
  bool found = false;
  for (const auto& car : checker->RuntimeData->AllCars()) {
    if (car == nullptr) continue;
    const CarInfo& info = car->Info();
    if (info.IsPremiumCar() || !IsFreeToEarn(info.CarOpenType)) continue;
    if (std::find(owned.begin(), owned.end(), info.CarRootKey()) == owned.end()) return false;
    found = true;
  }
  // With no qualifying car in the list the answer is false; otherwise an empty catalogue would
  // grant the achievement for nothing.
  return found;
}

// Records the unlock locally, then sends it if the platform's state is known. The key enters
// _syncedUnlocks only on a successful reply, so PushPendingUnlocks sends a failed unlock again.
void StellanAchievementsService::Grant(std::string_view key) {
  if (key.empty() || _syncedUnlocks.contains(key)) return;
  _store.MarkUnlocked(key);
  if (!_remoteStateLoaded) return;  // the pending-unlock push sends it once the list is read
  _achievements->Unlock(key,
                        [this, live = std::weak_ptr<bool>(_alive)](const AchievementOperationResult& result) {
                          const auto flag = live.lock();
                          if (!flag || !*flag || !result.Success() || !result.Key) return;
                          _syncedUnlocks.insert(*result.Key);
                        });
}

// ---- the platform ------------------------------------------------------------------------------

void StellanAchievementsService::PushPendingUnlocks() {
  if (!_achievements->IsSignedIn()) return;
  // The first call after sign-in only starts the read; its callback comes back here with
  // _remoteStateLoaded set and then reaches the loop below.
  if (!_remoteStateLoaded) {
    LoadRemoteState();
    return;
  }
  // Grant skips keys the platform has already confirmed, so this resends only the outstanding
  // ones.
  for (const std::string& key : AchievementCatalog::AllKeys())
    if (_store.IsUnlocked(key)) Grant(key);
}

void StellanAchievementsService::LoadRemoteState() {
  // Ticks can arrive while a read is still running; this keeps them from starting a second one or
  // using up attempts.
  if (_remoteStateLoading) return;
  _remoteStateLoading = true;
  ++_remoteStateLoadAttempts;
  _achievements->LoadCompletedKeys(
      [this, live = std::weak_ptr<bool>(_alive)](const std::optional<std::vector<std::string>>& keys) {
        const auto flag = live.lock();
        if (!flag || !*flag) return;
        _remoteStateLoading = false;
        // An answer that arrives after sign-out is discarded, since it would describe an account
        // that is no longer active.
        if (_disposed || !_achievements->IsSignedIn()) return;
        if (keys) {
          for (const std::string& key : *keys) {
            _syncedUnlocks.insert(key);
            // Achievements completed on the platform are also marked locally, so _store catches up
            // with unlocks it did not know.
            _store.MarkUnlocked(key);
          }
        } else if (_remoteStateLoadAttempts < MaxRemoteStateLoadAttempts) {
          return;  // the next tick reads again
        }
        // Reached after a successful read, even of an empty list, or when the last allowed attempt
        // failed. In the second case nothing is known as synced, so all local unlocks are sent
        // rather than held back for good.
        _remoteStateLoaded = true;
        PushPendingUnlocks();
        PushProgress();
      });
}

// The next sign-in may be a different account, so confirmed keys must not carry over. The local
// unlocks in _store stay and are offered to that account.
void StellanAchievementsService::ForgetRemoteState() {
  _remoteStateLoaded = false;
  _remoteStateLoadAttempts = 0;
  _syncedUnlocks.clear();
}

void StellanAchievementsService::PushProgress() {
  if (_countersAwaitingProgressPush.empty() || !_achievements->IsSignedIn() || !_remoteStateLoaded) return;
  // Works on a copy and empties the set before reporting, so a counter that a failure callback
  // puts back is neither wiped nor visited again in this pass.
  _pushBuffer.assign(_countersAwaitingProgressPush.begin(), _countersAwaitingProgressPush.end());
  _countersAwaitingProgressPush.clear();
  for (const AchievementCounter counter : _pushBuffer) ReportCounter(counter);
  _pushBuffer.clear();
}

void StellanAchievementsService::ReportCounter(AchievementCounter counter) {
  const std::int64_t value = _store.Get(counter);
  for (const AchievementTier& tier : AchievementCatalog::TiersOf(counter)) {
    // Tiers of a single step have no partial progress and go through Grant; confirmed tiers need
    // no more reports.
    if (tier.TotalSteps() <= 1 || _syncedUnlocks.contains(tier.Key)) continue;
    // Steps come from the counter's whole value, not from the change since the last report, so a
    // lost report is made good by the next one.
    const std::int32_t steps = tier.ToSteps(value);
    if (steps <= 0) continue;
    _achievements->ReportProgress(
        tier.Key, steps,
        [this, counter, live = std::weak_ptr<bool>(_alive)](const AchievementOperationResult& result) {
          const auto flag = live.lock();
          if (!flag || !*flag || result.Success()) return;
          // One failed tier queues the whole counter again, and the next push repeats its
          // unconfirmed tiers.
          _countersAwaitingProgressPush.insert(counter);
        });
  }
}

// ---- the tick ------------------------------------------------------------------------------

engine::Task<> StellanAchievementsService::TickLoop(std::stop_token token, std::weak_ptr<bool> live) {
  while (true) {
    {
      // The inner block releases the lock before the wait, so the sleeping loop does not keep the
      // flag alive.
      const auto flag = live.lock();
      if (!flag || !*flag || _disposed) co_return;
    }
    // Chosen anew each round, so the pace follows sign-in and sign-out.
    const float wait = _achievements->IsSignedIn() ? TickIntervalSeconds : SignInPollIntervalSeconds;
    try {
      co_await engine::WaitForSecondsRealtime(wait, token);
    } catch (const std::exception&) {
      co_return;  // cancelled: the service is going
    }
    // The service may have been destroyed during the wait. The flag is tested before _disposed
    // because reading a member is only valid while the service exists.
    const auto flag = live.lock();
    if (!flag || !*flag || _disposed) co_return;
    // One failing tick must not stop every later report.
    try {
      Tick();
    } catch (const std::exception& e) {
      Logger.Error(std::string("Achievements tick failed: ") + e.what());
    }
  }
}

void StellanAchievementsService::Tick() {
  const bool signedIn = _achievements->IsSignedIn();
  // Only the change from signed in to signed out resets the platform state, not every signed-out
  // tick.
  if (_wasSignedIn && !signedIn) ForgetRemoteState();
  _wasSignedIn = signedIn;
  BindCareerModel();
  // Does nothing until the first cloud reconcile is done and the career exists, which is why it is
  // tried on each tick.
  RunBackfill();
  CountPlayTime();
  EvaluateCounter(AchievementCounter::PlayTimeMinutes);
  EvaluateOwnedCars();
  PushPendingUnlocks();
  PushProgress();
}

// Collects seconds and books only full minutes. With 50 seconds carried over and 75 elapsed, the
// sum of 125 adds 2 minutes and leaves 5 seconds for next time.
void StellanAchievementsService::CountPlayTime() {
  const float now = RealtimeNow();
  const float elapsed = now - _playTimeAnchor;
  _playTimeAnchor = now;
  if (elapsed > 0) _playTimeAccumulatorSeconds += elapsed;
  const auto minutes = static_cast<std::int64_t>(_playTimeAccumulatorSeconds / 60.0);
  if (minutes <= 0) return;
  _playTimeAccumulatorSeconds -= static_cast<double>(minutes) * 60.0;
  _store.Add(AchievementCounter::PlayTimeMinutes, minutes);
}

// ---- what the game reports ------------------------------------------------------------------------------

void StellanAchievementsService::OnApplicationPaused() {
  // Counts up to the pause; OnApplicationResumed then moves the anchor forward, so the time away
  // is not counted as play.
  CountPlayTime();
  EvaluateCounter(AchievementCounter::PlayTimeMinutes);
  PushProgress();
}

void StellanAchievementsService::OnApplicationResumed() { _playTimeAnchor = RealtimeNow(); }

void StellanAchievementsService::NotifyRaceFinished() {
  // Repeated notifications within one scene count as a single race.
  if (_raceCountedInScene) return;
  _raceCountedInScene = true;
  if (_store.Add(AchievementCounter::RacesFinished, 1)) EvaluateCounter(AchievementCounter::RacesFinished);
}

void StellanAchievementsService::NotifyCarTuned(std::string_view carId) {
  if (_store.AddTunedCar(carId)) EvaluateCounter(AchievementCounter::CarsTuned);
}

void StellanAchievementsService::AddDistanceMeters(float meters) {
  // The negated comparison also rejects NaN. An infinite value would spoil the remainder for every
  // later call.
  if (!(meters > 0) || !std::isfinite(meters)) return;
  _distanceRemainderMeters += meters;
  // The store takes whole metres, so fractions are carried: 0.6 kept plus 1.7 driven makes 2.3,
  // which adds 2 and keeps 0.3.
  const float whole = std::trunc(_distanceRemainderMeters);
  if (whole <= 0) return;
  _distanceRemainderMeters -= whole;
  if (_store.Add(AchievementCounter::DistanceMeters, static_cast<std::int64_t>(whole)))
    EvaluateCounter(AchievementCounter::DistanceMeters);
}

void StellanAchievementsService::OnMoneyEarned(AddMoneyType type, int amount) {
  // Money of any other type leaves the counter untouched.
  if (type != AddMoneyType::InGame && type != AddMoneyType::Career && type != AddMoneyType::TLE) return;
  if (_store.Add(AchievementCounter::MoneyEarned, amount)) EvaluateCounter(AchievementCounter::MoneyEarned);
}

void StellanAchievementsService::OnNearMiss() {
  if (_store.Add(AchievementCounter::RiskyOvertakes, 1)) EvaluateCounter(AchievementCounter::RiskyOvertakes);
}

void StellanAchievementsService::OnModeSet(ModeType mode) {
  if (mode != ModeType::Online) return;
  if (_store.Add(AchievementCounter::MultiplayerSessions, 1))
    EvaluateCounter(AchievementCounter::MultiplayerSessions);
}

void StellanAchievementsService::ReloadFromPrefs() {
  // Counters are read again before evaluation. Keys in _syncedUnlocks remain valid, because the
  // platform account has not changed here.
  _store.Load();
  EvaluateAll();
}

}  // namespace tarn
