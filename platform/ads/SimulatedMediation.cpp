/*
 * Plays the part of an ad SDK with no ads behind it: two slots, interstitial and rewarded, load on
 * timers, and a show occupies the screen until its end time passes. The client makes the manager
 * and shares with it the counters and the thread choice. From then on a step added to the
 * application drives loads, show ends and queued failures, all measured in unscaled time. Events
 * go out through Deliver, which waits for its worker to finish, so handlers have returned before
 * the step goes on.
 */
#include "platform/ads/SimulatedMediation.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"

namespace tarn::platform {

namespace {

bool Online() { return engine::Network::internetReachability() != engine::NetworkReachability::NotReachable; }

}  // namespace

std::optional<SimulatedFill> ParseSimulatedFill(std::string_view text) {
  if (text == "fill") return SimulatedFill::Fill;
  if (text == "nofill") return SimulatedFill::NoFill;
  if (text == "fail") return SimulatedFill::Fail;
  return std::nullopt;
}

SimulatedMediationClient::SimulatedMediationClient(SimulatedFill fill) : fill_(fill) {}

SimulatedMediationClient::~SimulatedMediationClient() = default;

// Written through the shared flag, so a manager that already exists follows the change from its
// next delivery.
void SimulatedMediationClient::SetInvokeEventsOnMainThread(bool onMainThread) { *mainThread_ = onMainThread; }

// Gives null for an id the settings don't list, and for an empty one even if it is listed. The
// client keeps just a weak reference, so the caller owns the manager, and Showing() answers for
// the newest one made.
std::shared_ptr<IMediationManager> SimulatedMediationClient::CreateManager(const std::string& managerId,
                                                                           StartListener started) {
  std::shared_ptr<MediationSettings> settings = MediationSettings::Load();
  if (settings == nullptr) settings = std::make_shared<MediationSettings>();
  bool known = false;
  for (const std::string& id : settings->managerIds) known = known || id == managerId;
  if (!known || managerId.empty()) return nullptr;
  auto manager =
      std::make_shared<SimulatedMediationManager>(fill_, settings, record_, std::move(started), mainThread_);
  manager_ = manager;
  return manager;
}

bool SimulatedMediationClient::Showing() const {
  const std::shared_ptr<SimulatedMediationManager> manager = manager_.lock();
  return manager != nullptr && manager->Showing();
}

SimulatedMediationManager::SimulatedMediationManager(SimulatedFill fill,
                                                     std::shared_ptr<MediationSettings> settings,
                                                     std::shared_ptr<SimulatedAdsRecord> record,
                                                     IMediationClient::StartListener started,
                                                     std::shared_ptr<const bool> mainThread)
    : fill_(fill),
      settings_(std::move(settings)),
      record_(std::move(record)),
      started_(std::move(started)),
      mainThread_(std::move(mainThread)) {
  const double now = engine::Time::unscaledTimeAsDouble();
  interstitial_.loadAt = now + settings_->loadDelaySeconds;
  rewarded_.loadAt = now + settings_->loadDelaySeconds;
  step_ = engine::Application::Require().AddFrameStep([this] { Step(); });
}

SimulatedMediationManager::~SimulatedMediationManager() = default;

bool SimulatedMediationManager::IsReady(AdKind kind) const {
  // One ad on screen makes both kinds unready, since they share the screen.
  return kind != AdKind::Banner && SlotOf(kind).loaded && !showing_;
}

// Counts the failure at once but queues the event for the next Step, so its handlers never run
// inside the caller's Show.
void SimulatedMediationManager::FailShow(AdKind kind, const std::string& message) {
  if (kind == AdKind::Rewarded) {
    ++record_->rewardedFailed;
    pending_.emplace_back([this, message] { RewardedFailedToShow.Invoke(message); });
  } else {
    ++record_->interstitialFailed;
    pending_.emplace_back([this, message] { InterstitialFailedToShow.Invoke(message); });
  }
}

void SimulatedMediationManager::Show(AdKind kind) {
  if (kind == AdKind::Banner) return;
  if (kind == AdKind::Rewarded) {
    ++record_->rewardedRequested;
  } else {
    ++record_->interstitialRequested;
  }
  // Tested before readiness: the slot stays loaded and IsReady can still be true, yet every show
  // ends in this error.
  if (fill_ == SimulatedFill::Fail) {
    FailShow(kind, "Internal error");
    return;
  }
  if (!IsReady(kind)) {
    FailShow(kind, "Ad is not ready");
    return;
  }
  SlotOf(kind).loaded = false;
  // Set before focus is raised, so a focus handler that asks for another ad is told it is not
  // ready.
  showing_ = kind;
  const bool rewarded = kind == AdKind::Rewarded;
  const double seconds = rewarded ? settings_->rewardedSeconds : settings_->interstitialSeconds;
  showEndsAt_ = engine::Time::unscaledTimeAsDouble() + seconds;
  const std::string what = std::string(rewarded ? "rewarded" : "interstitial");
  engine::Application::Require().RaiseFocus(false);
  overlay_.Show("AdOverlay", "Advertisement (" + what + ", " + SecondsText(seconds) + " s)");
  engine::Debug::Log("[Ads] Showing " + what + (rewarded ? " ad (" : " (") + SecondsText(seconds) + " s)");
}

void SimulatedMediationManager::StepLoad(AdKind kind, double now) {
  Slot& slot = SlotOf(kind);
  // The last test matters because a slot on show is unloaded with its loadAt already past; without
  // it, the slot would refill mid-show. The other kind may load meanwhile.
  if (slot.loaded || now < slot.loadAt || (showing_ && *showing_ == kind)) return;
  std::optional<AdError> error;
  if (!Online()) {
    error = AdError{SimulatedMediationClient::NetworkErrorCode, "Network error"};
  } else if (fill_ == SimulatedFill::NoFill) {
    error = AdError{SimulatedMediationClient::NoFillCode, "No fill"};
  }
  if (error) {
    slot.loadAt = now + settings_->retrySeconds;
    const AdError failed = *error;
    Deliver([this, kind, failed] {
      (kind == AdKind::Rewarded ? RewardedFailedToLoad : InterstitialFailedToLoad).Invoke(failed);
    });
    return;
  }
  slot.loaded = true;
  Deliver([this, kind] { (kind == AdKind::Rewarded ? RewardedLoaded : InterstitialLoaded).Invoke(); });
}

// Needs showing_ to be set. The state is cleared and the reload timed before any event, so a
// handler may show the other kind right away if it is loaded.
void SimulatedMediationManager::EndShow(double now) {
  const AdKind kind = *showing_;
  showing_.reset();
  overlay_.Hide();
  // Counted from the end of the show: with a delay of 1 s, a show ended at 40.0 loads again in the
  // first step at or after 41.0.
  SlotOf(kind).loadAt = now + settings_->loadDelaySeconds;
  engine::Application::Require().RaiseFocus(true);
  AdImpressionData impression;
  impression.kind = kind;
  if (kind == AdKind::Rewarded) {
    ++record_->rewardedCompleted;
    impression.adUnitId = settings_->rewardedAdUnitId;
    impression.revenue = settings_->rewardedRevenue;
    engine::Debug::Log("[Ads] Rewarded ad completed");
    // One delivery for both, so completion comes before closing on the same thread; the impression
    // follows separately.
    Deliver([this] {
      RewardedCompleted.Invoke();
      RewardedClosed.Invoke();
    });
    Deliver([this, impression] { RewardedImpression.Invoke(impression); });
  } else {
    ++record_->interstitialShown;
    impression.adUnitId = settings_->interstitialAdUnitId;
    impression.revenue = settings_->interstitialRevenue;
    engine::Debug::Log("[Ads] Interstitial closed");
    Deliver([this] {
      InterstitialShown.Invoke();
      InterstitialClosed.Invoke();
    });
    Deliver([this, impression] { InterstitialImpression.Invoke(impression); });
  }
}

void SimulatedMediationManager::Step() {
  if (started_) {
    const IMediationClient::StartListener started = std::move(started_);
    // A moved-from function has no specified content, so it is emptied by hand to keep the start
    // answer from being raised twice.
    started_ = nullptr;
    MediationStartResult result;
    Deliver([&started, &result] { started(result); });
  }
  // A failure queued by a handler during this loop is raised in the same step.
  while (!pending_.empty()) {
    const std::function<void()> raise = std::move(pending_.front());
    pending_.pop_front();
    Deliver(raise);
  }
  const double now = engine::Time::unscaledTimeAsDouble();
  if (showing_ && now >= showEndsAt_) EndShow(now);
  StepLoad(AdKind::Interstitial, now);
  StepLoad(AdKind::Rewarded, now);
}

}  // namespace tarn::platform
