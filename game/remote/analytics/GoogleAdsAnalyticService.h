#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/Event.h"
#include "game/base/IService.h"
#include "platform/ads/MediationClient.h"

namespace tarn {

// Turns the revenue of single ad impressions into three analytics events, each fired
// whenever its running total passes its threshold. The totals survive restarts in the
// preference store; the thresholds come from the remote "GoogleAdsAdImpression"
// section.
class GoogleAdsAnalyticService : public IService {
  TARN_SERVICE_TYPE(GoogleAdsAnalyticService)

 public:
  static constexpr std::string_view bundle_1 = "ads_ad_bundle_1";
  static constexpr std::string_view bundle_2 = "ads_ad_bundle_2";
  static constexpr std::string_view bundle_3 = "ads_ad_bundle_3";
  // The in-world client's sandbox impressions count as this, USD.
  static constexpr double SandboxRevenue = 0.01;

  void Prepare() override;
  void Initialize() override;
  // Once the mediation client has started: the stored totals, then its impressions.
  void Initialize(const std::shared_ptr<platform::IMediationManager>& manager);
  void Dispose() override;

  // Adds one impression's revenue in USD to every total.
  void AddRevenue(double revenue);

  // In bundle order: event name with its total and threshold, USD.
  std::array<std::pair<std::string_view, double>, 3> currentBundles{
      {{bundle_1, 0.0}, {bundle_2, 0.0}, {bundle_3, 0.0}}};
  std::array<std::pair<std::string_view, double>, 3> thresholdBundles{
      {{bundle_1, static_cast<double>(0.1F)},
       {bundle_2, static_cast<double>(0.2F)},
       {bundle_3, static_cast<double>(0.3F)}}};

  DebugLogger Logger = IService::Create<GoogleAdsAnalyticService>();

 private:
  void RemoteConfigComplete();
  void LoadTotals();

  engine::Subscription _remoteComplete, _inWorld;
  engine::Subscription _interstitial, _appOpen, _appReturn, _rewarded, _banner;
};

}  // namespace tarn
