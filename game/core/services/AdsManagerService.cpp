/*
 * Shows interstitial and rewarded ads through a single mediation manager, which Init creates. A
 * rewarded ad is a request object that holds its own subscriptions and callbacks; the first final
 * event, or the timeout step, cleans it up and then runs one callback. Interstitials use
 * subscriptions held by the service, and a remembered trigger ties the outcome to its analytics
 * report. Both kinds call AdPresentation::Begin before Show and End once the ad closes, fails or
 * expires. The manager's start callback sets up Tenjin and the revenue analytics.
 */
#include "game/core/services/AdsManagerService.h"

#include <exception>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/GoogleAdsAnalyticService.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/remote/analytics/TenjinProvider.h"

namespace tarn {

namespace {

using platform::AdKind;

// Runs a callback of the game; what it throws is logged, so the service stays usable.
void Guarded(std::string_view step, const std::function<void()>& callback) {
  // An empty callback is allowed, so callers may leave out a handler they don't need.
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    IService::Create<AdsManagerService>().Error(
        engine::FormatString("Exception during {0}: {1}", step, e.what()));
  }
}

// Gives null when either the service or its panel is absent, so each caller has to test the
// result.
ConnectionFailPanel* FailPanel() {
  ConnectioFailService* service = ServiceContext::ConnectioFailService();
  return service != nullptr ? service->ConnectionFailPanel() : nullptr;
}

}  // namespace

// Only stores its arguments. Subscribing has to wait for Begin, because weak_from_this is empty
// until a shared_ptr owns the object; IsValid is false until then too.
AdsManagerService::RewardedAdsRequest::RewardedAdsRequest(
    std::shared_ptr<platform::IMediationManager> manager, std::function<void()> onComplete,
    std::function<void()> onFailed)
    : _manager(std::move(manager)),
      completeCallback(std::move(onComplete)),
      failedCallback(std::move(onFailed)) {}

void AdsManagerService::RewardedAdsRequest::Begin() {
  ConnectionFailPanel* panel = _manager != nullptr ? FailPanel() : nullptr;
  // A true result from ShowChekReward refuses the ad. This path does not use Cleanup, because
  // AdPresentation::Begin has not been called and there is no End to pair with it.
  if (_manager == nullptr || (panel != nullptr && panel->ShowChekReward())) {
    _manager = nullptr;
    const std::function<void()> failed = std::exchange(failedCallback, nullptr);
    completeCallback = nullptr;
    Guarded("RewardedAdsRequest", failed);
    return;
  }
  _isValid = true;
  _startedAt = engine::Time::realtimeSinceStartup();
  // The handlers hold the request weakly, so the manager's events do not keep it alive. The locked
  // pointer keeps it alive while a handler runs, even if the game's callback replaces the current
  // request.
  const std::weak_ptr<RewardedAdsRequest> weak = weak_from_this();
  _completed = _manager->RewardedCompleted.Subscribe([weak] {
    if (const auto self = weak.lock()) self->OnRewardedComplete();
  });
  _closed = _manager->RewardedClosed.Subscribe([weak] {
    if (const auto self = weak.lock()) self->OnRewardedClosed();
  });
  _failedToLoad = _manager->RewardedFailedToLoad.Subscribe([weak](const platform::AdError& error) {
    if (const auto self = weak.lock()) self->OnRewardedFailedToLoad(error);
  });
  _failedToShow = _manager->RewardedFailedToShow.Subscribe([weak](const std::string& error) {
    if (const auto self = weak.lock()) self->OnRewardedFailedToShow(error);
  });
  // The subscriptions above come first, so an event raised from within Show is already heard.
  AdPresentation::Begin();
  _manager->Show(AdKind::Rewarded);
}

// Must run once for each Begin that reached Show, since it calls AdPresentation::End. It also
// empties both callbacks, so a handler has to copy the one it needs beforehand.
void AdsManagerService::RewardedAdsRequest::Cleanup() {
  _isValid = false;
  AdPresentation::End();
  _completed.Reset();
  _closed.Reset();
  _failedToLoad.Reset();
  _failedToShow.Reset();
  _manager = nullptr;
  completeCallback = nullptr;
  failedCallback = nullptr;
}

void AdsManagerService::RewardedAdsRequest::OnRewardedComplete() {
  // Copied before Cleanup clears it. Cleanup comes before the callback so that the request is no
  // longer valid and the callback may start the next rewarded ad.
  const std::function<void()> complete = completeCallback;
  Cleanup();
  if (ConnectionFailPanel* panel = FailPanel()) panel->Hide();
  Guarded("OnRewardedComplete", complete);
}

// A close counts as a failure only if no completion came first: OnRewardedComplete drops this
// subscription, so the close that follows a watched ad does not arrive here.
void AdsManagerService::RewardedAdsRequest::OnRewardedClosed() {
  const std::function<void()> failed = failedCallback;
  Cleanup();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::RewardClosed);
  Guarded("OnRewardedClosed", failed);
}

void AdsManagerService::RewardedAdsRequest::OnRewardedFailedToLoad(const platform::AdError& /*error*/) {
  const std::function<void()> failed = failedCallback;
  Cleanup();
  Guarded("OnRewardedFailedToLoad", failed);
}

void AdsManagerService::RewardedAdsRequest::OnRewardedFailedToShow(const std::string& /*error*/) {
  const std::function<void()> failed = failedCallback;
  Cleanup();
  Guarded("OnRewardedFailedToShow", failed);
}

void AdsManagerService::RewardedAdsRequest::Expire() {
  // A request that has already ended has made its End call and run its callback; neither may
  // happen twice.
  if (!_isValid) return;
  const std::function<void()> failed = failedCallback;
  Cleanup();
  Guarded("OnRewardedFailedToShow", failed);
}

AdsManagerService::AdsManagerService() = default;
AdsManagerService::~AdsManagerService() = default;

void AdsManagerService::Prepare() {
  // The handlers change the service's state without locks, so they rely on the events arriving on
  // the main thread.
  platform::MediationClient::DefaultInstance()->SetInvokeEventsOnMainThread(true);
}

void AdsManagerService::Initialize() { Init(); }

void AdsManagerService::Init() {
  // A repeated call does nothing once a manager exists. After a failed attempt the flag is still
  // false, so Init can be tried again.
  if (_isInitialized) return;
  const std::shared_ptr<platform::MediationSettings> settings = platform::MediationSettings::Load();
  if (settings == nullptr || settings->managerIds.empty()) {
    Logger.Error("No mediation settings: ads are off");
    return;
  }
  // The start callback may come after the service is destroyed. The weak pointer then no longer
  // locks, and `this` is not touched.
  const std::weak_ptr<bool> alive = _alive;
  _manager = platform::MediationClient::DefaultInstance()->CreateManager(
      settings->managerIds.front(), [this, alive](const platform::MediationStartResult& result) {
        if (alive.lock()) OnMediationStarted(result);
      });
  _isInitialized = _manager != nullptr;
  if (!_isInitialized) return;
  _closedInterstitial = _manager->InterstitialClosed.Subscribe([this] { ClosedInterstitial(); });
  _rewardedLoaded = _manager->RewardedLoaded.Subscribe([this] { OnRewardedAdLoaded.Invoke(); });
  // A rewarded ad that never answers would hold its request for the whole launch.
  _timeoutStep = engine::Application::Require().AddFrameStep([this] { CheckRewardedTimeout(); });
}

void AdsManagerService::Dispose() {
  _closedInterstitial.Reset();
  _rewardedLoaded.Reset();
  _timeoutStep.Reset();
}

// Each set-up step has its own flag, so a repeated start report runs only what has not succeeded
// yet. A start error is logged but does not stop either step.
void AdsManagerService::OnMediationStarted(const platform::MediationStartResult& result) {
  Logger.Log("Mediation started, error: " + result.error.value_or("none"));
  if (!_isTenjinInitialized && !_isTenjinScheduled) {
    _isTenjinScheduled = true;
    const std::weak_ptr<bool> alive = _alive;
    // Waits for the Firebase check to finish, whatever its outcome; the argument is ignored.
    FirebaseGate::WhenChecked([this, alive](bool /*available*/) {
      if (!alive.lock()) return;
      try {
        TenjinProvider::InitTenjin();
        _isTenjinInitialized = true;
      } catch (const std::exception& e) {
        // Cleared so that another start report can schedule Tenjin again.
        _isTenjinScheduled = false;
        Logger.Error(std::string("Tenjin initialization failed: ") + e.what());
      }
    });
  }
  if (!_isAdsAnalyticInitialized) {
    try {
      if (GoogleAdsAnalyticService* revenue = ServiceContext::GoogleAdsAnalyticService()) {
        // The manager from the result is preferred; the stored one is the fallback when the result
        // carries none.
        revenue->Initialize(result.manager != nullptr ? result.manager : _manager);
        _isAdsAnalyticInitialized = true;
      }
    } catch (const std::exception& e) {
      Logger.Error(std::string("GoogleAdsAnalyticService initialization failed: ") + e.what());
    }
  }
}

bool AdsManagerService::IsRewardedAdReady() const {
  return _manager != nullptr && _manager->IsReady(AdKind::Rewarded);
}

void AdsManagerService::ShowInterstitial(InterstitialTriggerType trigger) {
  std::string reason;
  if (AdditionalParamsService::Donate()) {
    Logger.Log("Interstitial not shown: no ads");
    return;
  }
  if (!OrganicAdGrace::CanShowInterstitial(reason)) {
    Logger.Log("Interstitial not shown: " + reason);
    return;
  }
  // Without a manager nothing shows, and nothing may hold scene activation waiting for it.
  if (_manager == nullptr) return;
  // Remembered until the ad is shown or fails, when the outcome is reported with it and it goes
  // back to None.
  _interstitialTriggerType = trigger;
  _interstitialFailedToLoad = _manager->InterstitialFailedToLoad.Subscribe(
      [this](const platform::AdError& error) { OnInterstitialFailed(error.message); });
  _interstitialFailedToShow = _manager->InterstitialFailedToShow.Subscribe(
      [this](const std::string& error) { OnInterstitialFailed(error); });
  _interstitialShown = _manager->InterstitialShown.Subscribe([this] { OnInterstitialShown(); });
  AdPresentation::Begin();
  _manager->Show(AdKind::Interstitial);
}

void AdsManagerService::OnInterstitialShown() {
  OrganicAdGrace::NotifyInterstitialShown();
  // None means the outcome for this trigger is already reported, so one request gives at most one
  // analytics event, shown or failed.
  if (_interstitialTriggerType == InterstitialTriggerType::None) return;
  FirebaseAnalytic::InterstitialTrigger(true, _interstitialTriggerType);
  _interstitialTriggerType = InterstitialTriggerType::None;
}

void AdsManagerService::OnInterstitialFailed(const std::string& /*error*/) {
  AdPresentation::End();
  if (_interstitialTriggerType == InterstitialTriggerType::None) return;
  FirebaseAnalytic::InterstitialTrigger(false, _interstitialTriggerType);
  _interstitialTriggerType = InterstitialTriggerType::None;
}

void AdsManagerService::ClosedInterstitial() {
  AdPresentation::End();
  // The grace is notified at the close as well as when the ad appears, so its latest notice dates
  // from the end of the ad.
  OrganicAdGrace::NotifyInterstitialShown();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::InterstitialClosed);
}

void AdsManagerService::ShowRewardedAd(const std::function<void()>& onComplete,
                                       const std::function<void()>& onFailed) {
  // A second request is refused at once through its own onFailed; the one in progress carries on
  // undisturbed.
  if (_currentRewardedRequest != nullptr && _currentRewardedRequest->IsValid()) {
    Logger.Error("Attempt to show Rewarded ad while another request in progress.");
    Guarded("ShowRewardedAd", onFailed);
    return;
  }
  _currentRewardedRequest = std::make_shared<RewardedAdsRequest>(_manager, onComplete, onFailed);
  // The local copy keeps the request alive if its failure callback, run inside Begin, calls
  // ShowRewardedAd and replaces the member.
  const std::shared_ptr<RewardedAdsRequest> request = _currentRewardedRequest;
  request->Begin();
}

void AdsManagerService::CheckRewardedTimeout() {
  // Held locally for the same reason: Expire runs a callback that may put a new request in the
  // member.
  const std::shared_ptr<RewardedAdsRequest> request = _currentRewardedRequest;
  if (request == nullptr || !request->IsValid()) return;
  // Real time is measured from Begin, and the request expires on the first frame at or past the
  // limit.
  if (engine::Time::realtimeSinceStartup() - request->_startedAt < AdPresentation::MaxShowSeconds) return;
  Logger.Warning(engine::FormatString("Rewarded ad gave no answer in {0} s", AdPresentation::MaxShowSeconds));
  request->Expire();
}

}  // namespace tarn
