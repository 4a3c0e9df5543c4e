#pragma once

#include <functional>

#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"

namespace tarn {

class AdsManagerService : public IService {
  TARN_SERVICE_TYPE(AdsManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // No rewarded ad is ever ready, and a request fails at once through onFailed, as it
  // does without a manager. Virtual so that a test can register a service that
  // completes, fails or records on command.
  // pending: the ad mediation client
  virtual bool IsRewardedAdReady() const { return false; }
  virtual void ShowRewardedAd(const std::function<void()>& onComplete, const std::function<void()>& onFailed);
  // No interstitial shows; the requests are counted.
  // pending: the ad mediation client
  virtual void ShowInterstitial(InterstitialTriggerType trigger) { ++interstitialRequests; }
  int interstitialRequests = 0;

  DebugLogger Logger = IService::Create<AdsManagerService>();
};

}  // namespace tarn
