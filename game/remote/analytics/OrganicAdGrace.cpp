/*
 * Holds back interstitials and automatic offers during a new player's first stretch of play time,
 * and afterwards spaces them out for organic users. Init restores or decides the grace state;
 * while it is active, a persistent component adds up play time in Update until Finish ends it.
 * Callers ask a CanShow method first and call the matching Notify method after showing, since the
 * intervals are measured from those calls. The static state is shared by all methods; the grace
 * state, play time and last offer time are also stored in preferences.
 */
#include "game/remote/analytics/OrganicAdGrace.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/TenjinProvider.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;

struct OrganicAdGraceState {
  int _state = OrganicAdGrace::StateUndecided;
  float _playTime = 0.0F;
  // Minus infinity makes the elapsed time infinite, so the interval never blocks the first
  // interstitial. It is compared with time since start-up, so it is not stored between launches.
  float _lastInterstitialTime = -std::numeric_limits<float>::infinity();
  OrganicAdsConfig _config;
  engine::Ref<OrganicAdGrace> _instance;
  engine::Subscription remoteComplete;
};

OrganicAdGraceState& Grace() { return engine::Statics<OrganicAdGraceState>(); }

void Log(std::string_view message) {
  engine::Debug::Log(std::string(OrganicAdGrace::LogTag) + " " + std::string(message));
}

}  // namespace

void OrganicAdGrace::Init() {
  OrganicAdGraceState& state = Grace();
  state._state = PlayerPrefs::GetInt(PrefState, StateUndecided);
  state._playTime = PlayerPrefs::GetFloat(PrefPlayTime, 0.0F);
  // Decided once and stored. An update during the grace changes the package times, and deciding
  // again would then cut the grace short.
  if (state._state == StateUndecided) {
    state._state = IsFreshInstall() ? StateActive : StateDone;
    Save();
  }

  // Dropped before subscribing again, so a repeated Init does not apply each config twice.
  state.remoteComplete.Reset();
  state.remoteComplete = RemoteConfigService::OnComplete().Subscribe(&OrganicAdGrace::ApplyRemoteConfig);

  engine::Debug::Log(engine::FormatString("{0} {1}, play time {2:F0}s, organic {3}", LogTag,
                                          state._state == StateActive ? "Active" : "Not active",
                                          state._playTime, IsOrganicUser()));
  if (state._state == StateActive) EnsureInstance();
}

bool OrganicAdGrace::IsFreshInstall() {
  // An install updated in place from an earlier version is not a new player.
  try {
    const engine::PackageInfoData info = engine::PackageInfo::Query();
    return info.firstInstallTime == info.lastUpdateTime;
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(LogTag) + " Install time check failed: " + e.what());
  }
  // A failed query counts as a fresh install, so the player gets the grace.
  return true;
}

bool OrganicAdGrace::IsOrganicUser() { return TenjinProvider::IsOrganicUser(); }

// Only the presence of the key matters here, not the verdict it holds.
bool OrganicAdGrace::VerdictPending() { return !PlayerPrefs::HasKey(TenjinProvider::OrganicKey); }

bool OrganicAdGrace::IsGraceActive() { return Grace()._state == StateActive; }

float OrganicAdGrace::GraceSeconds() {
  // A value of 10 gives 600 seconds; 0 gives 0, which makes the next Update end a running grace.
  return static_cast<float>(std::max(Grace()._config.GraceMinutes, 0)) * 60.0F;
}

bool OrganicAdGrace::CanShowInterstitial(std::string& reason) {
  reason.clear();
  // The grace blocks whatever the user's origin; a user who turns out not to be organic is
  // released when Update calls Finish.
  if (IsGraceActive()) {
    reason = "organic grace";
    return false;
  }
  const OrganicAdGraceState& state = Grace();
  const int interval = state._config.InterstitialIntervalSeconds;
  // An interval of 0 turns spacing off. With 60 and the last interstitial at 100 s, a request at
  // 150 s is refused and one at 160 s is allowed.
  if (interval > 0 && IsOrganicUser() &&
      engine::Time::realtimeSinceStartup() - state._lastInterstitialTime < static_cast<float>(interval)) {
    reason = engine::FormatString("organic interval {0}s", interval);
    return false;
  }
  return true;
}

void OrganicAdGrace::NotifyInterstitialShown() {
  Grace()._lastInterstitialTime = engine::Time::realtimeSinceStartup();
}

bool OrganicAdGrace::CanShowAutoOffer(std::string& reason) {
  reason.clear();
  if (IsGraceActive()) {
    reason = "organic grace";
    return false;
  }
  const int interval = Grace()._config.AutoOfferIntervalMinutes;
  if (interval <= 0 || !IsOrganicUser()) return true;
  const std::optional<std::int64_t> last = LastAutoOfferMs();
  if (!last) return true;
  const std::int64_t now = engine::Clock::UtcNow().ToUnixTimeMilliseconds();
  // A time ahead of the clock (a clock set back, a copied store) holds nothing back.
  if (*last > now) {
    Log("Last automatic offer lies in the future: not spacing");
    return true;
  }
  // Widened before multiplying, because a 32-bit product would overflow from 35792 minutes on. An
  // interval of 30 means 1800000 ms, and an offer exactly that long after the last one is allowed.
  if (now - *last < static_cast<std::int64_t>(interval) * 60 * 1000) {
    reason = engine::FormatString("organic offer interval {0}min", interval);
    return false;
  }
  return true;
}

void OrganicAdGrace::NotifyAutoOfferShown() {
  // Kept as text because a millisecond timestamp does not fit a 32-bit integer and would lose
  // precision as a float. Wall-clock time lets the spacing carry over between launches.
  PlayerPrefs::SetString(PrefLastAutoOffer, std::to_string(engine::Clock::UtcNow().ToUnixTimeMilliseconds()));
  PlayerPrefs::Save();
}

std::optional<std::int64_t> OrganicAdGrace::LastAutoOfferMs() {
  if (!PlayerPrefs::HasKey(PrefLastAutoOffer)) return std::nullopt;
  const std::string text = PlayerPrefs::GetString(PrefLastAutoOffer);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number: "12ab" stops at the "a" and is rejected, as is a value too
  // large for 64 bits. With no usable time, CanShowAutoOffer does not space the offer.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    Log("Stored last automatic offer '" + text + "' is not a number: ignored");
    return std::nullopt;
  }
  return value;
}

void OrganicAdGrace::RestartGrace() {
  OrganicAdGraceState& state = Grace();
  state._state = StateActive;
  // Play time must go back to 0 with the state, or Update would end the new grace at once on the
  // old sum.
  state._playTime = 0.0F;
  Save();
  EnsureInstance();
  Log("Restarted");
}

void OrganicAdGrace::ApplyRemoteConfig() {
  OrganicAdsConfig* remote = nullptr;
  if (ServiceContext::TryGetRemoteConfig(remote)) ApplyConfig(remote);
}

void OrganicAdGrace::ApplyConfig(const OrganicAdsConfig* remote) {
  if (remote == nullptr) return;
  const OrganicAdsConfig defaults;
  OrganicAdsConfig config;
  config.version = remote->version;
  // Negative values fall back to the defaults, field by field, while 0 is kept: it means no grace
  // here and no spacing in the two intervals.
  config.GraceMinutes = remote->GraceMinutes < 0 ? defaults.GraceMinutes : remote->GraceMinutes;
  config.InterstitialIntervalSeconds = remote->InterstitialIntervalSeconds < 0
                                           ? defaults.InterstitialIntervalSeconds
                                           : remote->InterstitialIntervalSeconds;
  config.AutoOfferIntervalMinutes = remote->AutoOfferIntervalMinutes;
  if (config.AutoOfferIntervalMinutes < 0) {
    Log(engine::FormatString("Auto offer interval {0}min is negative: {1}min",
                             config.AutoOfferIntervalMinutes, defaults.AutoOfferIntervalMinutes));
    config.AutoOfferIntervalMinutes = defaults.AutoOfferIntervalMinutes;
  } else if (config.AutoOfferIntervalMinutes > MaxAutoOfferIntervalMinutes) {
    Log(engine::FormatString("Auto offer interval {0}min is too long: {1}min",
                             config.AutoOfferIntervalMinutes, MaxAutoOfferIntervalMinutes));
    config.AutoOfferIntervalMinutes = MaxAutoOfferIntervalMinutes;
  }
  // Replaced only after every field has been checked. A running grace is measured against the new
  // length: with 400 s played, a change from 10 to 5 minutes ends it in the next Update.
  Grace()._config = config;
  Log(engine::FormatString(
      "Remote config {0}: grace {1} min, interstitial interval {2}s, offer interval {3} min", config.version,
      config.GraceMinutes, config.InterstitialIntervalSeconds, config.AutoOfferIntervalMinutes));
}

int OrganicAdGrace::State() { return Grace()._state; }
float OrganicAdGrace::PlayTime() { return Grace()._playTime; }
const OrganicAdsConfig& OrganicAdGrace::Config() { return Grace()._config; }
OrganicAdGrace* OrganicAdGrace::Instance() { return Grace()._instance.Get(); }

void OrganicAdGrace::EnsureInstance() {
  OrganicAdGraceState& state = Grace();
  if (state._instance) return;
  engine::GameObject* go = engine::GameObject::Create(std::string(ObjectName));
  // Keeps the object across scene loads, so play time goes on counting.
  engine::DontDestroyOnLoad(go);
  state._instance = go->AddComponent<OrganicAdGrace>();
}

void OrganicAdGrace::Update() {
  OrganicAdGraceState& state = Grace();
  if (state._state != StateActive) return;
  if (!IsOrganicUser()) {
    Finish("paid user");
    return;
  }
  const float dt = engine::Time::unscaledDeltaTime();
  // Unscaled time counts even when the game's time scale is 0. The cap keeps one very long frame
  // from using up much of the grace.
  state._playTime += std::min(dt, MaxFrameSeconds);
  if (state._playTime >= GraceSeconds()) {
    Finish("grace time passed");
    return;
  }
  // Takes the uncapped frame time, since it only spaces the writes; a crash loses roughly one
  // SaveInterval of play time.
  _saveTimer += dt;
  if (_saveTimer >= SaveInterval) {
    _saveTimer = 0.0F;
    Save();
  }
}

void OrganicAdGrace::OnApplicationPause(bool paused) {
  // Saved on the way to the background, because the system may end a paused app without a quit
  // callback.
  if (paused) Save();
}

void OrganicAdGrace::OnApplicationQuit() { Save(); }

void OrganicAdGrace::Finish(std::string_view reason) {
  OrganicAdGraceState& state = Grace();
  // Set before the object is destroyed, so an Update that still runs returns at once. Once stored,
  // it keeps later launches from starting the grace again; only RestartGrace does that.
  state._state = StateDone;
  Save();
  engine::Debug::Log(
      engine::FormatString("{0} Finished: {1}, play time {2:F0}s", LogTag, reason, state._playTime));
  if (OrganicAdGrace* instance = state._instance.Get()) engine::Destroy(instance->gameObject());
}

void OrganicAdGrace::Save() {
  const OrganicAdGraceState& state = Grace();
  // State and play time are written together, so a restored active grace resumes from its own play
  // time.
  PlayerPrefs::SetInt(PrefState, state._state);
  PlayerPrefs::SetFloat(PrefPlayTime, state._playTime);
  PlayerPrefs::Save();
}

}  // namespace tarn
