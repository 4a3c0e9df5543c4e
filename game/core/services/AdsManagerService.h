#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "platform/ads/MediationClient.h"

namespace tarn {

// The game's full-screen ads over the mediation client: interstitials for a trigger
// when the no-ads flag and the organic grace allow, rewarded ads one request at a
// time, each marked as presenting while it has the screen. Once the client has
// started it starts the install attribution and the ad-revenue analytics.
class AdsManagerService : public IService {
  TARN_SERVICE_TYPE(AdsManagerService)

 public:
  // One rewarded-ad attempt: valid from its creation to its first terminal event.
  class RewardedAdsRequest : public std::enable_shared_from_this<RewardedAdsRequest> {
   public:
    // Invalid without a manager; Begin makes a valid one show its ad.
    RewardedAdsRequest(std::shared_ptr<platform::IMediationManager> manager, std::function<void()> onComplete,
                       std::function<void()> onFailed);
    RewardedAdsRequest(const RewardedAdsRequest&) = delete;
    RewardedAdsRequest& operator=(const RewardedAdsRequest&) = delete;
    ~RewardedAdsRequest() = default;

    bool IsValid() const { return _isValid; }
    void Begin();
    // Ends a request that never heard back (AdPresentation::MaxShowSeconds).
    void Expire();

   private:
    void Cleanup();
    void OnRewardedComplete();
    void OnRewardedClosed();
    void OnRewardedFailedToLoad(const platform::AdError& error);
    void OnRewardedFailedToShow(const std::string& error);

    bool _isValid = false;
    std::shared_ptr<platform::IMediationManager> _manager;
    std::function<void()> completeCallback;
    std::function<void()> failedCallback;
    engine::Subscription _completed, _closed, _failedToLoad, _failedToShow;
    float _startedAt = 0.0F;  // real s
    friend class AdsManagerService;
  };

  AdsManagerService();
  ~AdsManagerService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;
  void Init();

  // Virtual so that a test can register a service that completes, fails or records on
  // command.
  virtual bool IsRewardedAdReady() const;
  virtual void ShowRewardedAd(const std::function<void()>& onComplete, const std::function<void()>& onFailed);
  virtual void ShowInterstitial(InterstitialTriggerType trigger);

  platform::IMediationManager* MediationManager() const { return _manager.get(); }
  // Raised on the main thread each time a rewarded ad has finished loading.
  engine::Event<> OnRewardedAdLoaded;

  DebugLogger Logger = IService::Create<AdsManagerService>();

 private:
  void OnMediationStarted(const platform::MediationStartResult& result);
  void ClosedInterstitial();
  void OnInterstitialShown();
  void OnInterstitialFailed(const std::string& error);
  void CheckRewardedTimeout();

  std::shared_ptr<platform::IMediationManager> _manager;
  InterstitialTriggerType _interstitialTriggerType = InterstitialTriggerType::None;
  bool _isInitialized = false;
  bool _isTenjinInitialized = false;
  bool _isTenjinScheduled = false;
  bool _isAdsAnalyticInitialized = false;
  // Shared: a request's own handler may start the next one while it runs.
  std::shared_ptr<RewardedAdsRequest> _currentRewardedRequest;
  engine::Subscription _closedInterstitial, _rewardedLoaded;
  engine::Subscription _interstitialFailedToLoad, _interstitialFailedToShow, _interstitialShown;
  engine::Subscription _timeoutStep;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tarn
