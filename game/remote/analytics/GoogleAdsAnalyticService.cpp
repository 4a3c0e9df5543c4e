/*
 * Adds the revenue of each accepted ad impression to a running total per bundle and sends an
 * analytics event when a total reaches its threshold. Ad callbacks lead to AddRevenue, which
 * updates the totals, sends what is due and writes them to the preference store, where LoadTotals
 * finds them on a later launch. Thresholds change separately, when remote configuration completes.
 */
#include "game/remote/analytics/GoogleAdsAnalyticService.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/text/ShortestFormat.h"
#include "game/base/GameSections.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "platform/ads/InWorldAds.h"

namespace tarn {

namespace {

// Absent, empty, unreadable or not a finite amount: 0.
double ParseTotal(const std::string& text) {
  // A negative stored amount also reads as 0, so a total never starts below zero.
  const std::optional<double> value = engine::ParseDouble(text);
  return value && std::isfinite(*value) && *value >= 0.0 ? *value : 0.0;
}

// A new bundle name needs its own branch: the fallback 0.0 passes the caller's range check and
// would make every accepted impression send that event.
double GetValue(const GoogleAds& section, std::string_view name) {
  if (name == GoogleAdsAnalyticService::bundle_1) return section.google_ads_ad_bundle_1;
  if (name == GoogleAdsAnalyticService::bundle_2) return section.google_ads_ad_bundle_2;
  if (name == GoogleAdsAnalyticService::bundle_3) return section.google_ads_ad_bundle_3;
  return 0.0;
}

}  // namespace

void GoogleAdsAnalyticService::Prepare() {
  // This has to be in place before remote configuration completes, since a later handler is not
  // called and the thresholds would keep their initial values.
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { RemoteConfigComplete(); });
  _inWorld =
      platform::InWorldAdsClient::OnImpression().Subscribe([this](const platform::InWorldImpression& shown) {
        AddRevenue(platform::InWorldAdsClient::IsSandbox() ? SandboxRevenue : shown.netRevenue);
      });
}

void GoogleAdsAnalyticService::Initialize() {}

void GoogleAdsAnalyticService::Initialize(const std::shared_ptr<platform::IMediationManager>& manager) {
  // Loading comes before the null check, so in-world impressions build on the stored totals even
  // without a mediation manager.
  LoadTotals();
  if (manager == nullptr) return;
  const auto add = [this](const platform::AdImpressionData& shown) { AddRevenue(shown.revenue); };
  _interstitial = manager->InterstitialImpression.Subscribe(add);
  _appOpen = manager->AppOpenImpression.Subscribe(add);
  _appReturn = manager->AppReturnImpression.Subscribe(add);
  _rewarded = manager->RewardedImpression.Subscribe(add);
  if (manager->BannersEnabled()) _banner = manager->BannerImpression.Subscribe(add);
}

void GoogleAdsAnalyticService::Dispose() { _remoteComplete.Reset(); }

void GoogleAdsAnalyticService::RemoteConfigComplete() {
  GoogleAdsAdImpression* section = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(section) || !section->AdsAdImpression_cfg.has_value()) {
    Logger.Error("Remote config GoogleAdsAdImpression not valid");
    return;
  }
  // Each threshold is judged alone, so one rejected value does not stop the others from updating.
  for (auto& [name, threshold] : thresholdBundles) {
    const double remote = GetValue(*section->AdsAdImpression_cfg, name);
    // A threshold that is no amount would fire never or always: the one in force stays.
    if (!std::isfinite(remote) || remote < 0.0) {
      Logger.Warning("Remote threshold of " + std::string(name) +
                     " ignored: " + engine::ToStringShortest(remote));
      continue;
    }
    threshold = remote;
  }
}

void GoogleAdsAnalyticService::LoadTotals() {
  // The bundle name is both preference key and event name; renaming one abandons its saved total.
  for (auto& [name, total] : currentBundles) total = ParseTotal(engine::PlayerPrefs::GetString(name, ""));
}

void GoogleAdsAnalyticService::AddRevenue(double revenue) {
  // A non-finite or negative report would poison the stored totals for good.
  if (!std::isfinite(revenue) || revenue < 0.0) {
    Logger.Warning("Ignored an impression with revenue " + engine::ToStringShortest(revenue));
    return;
  }
  // Both arrays are matched by index, so their bundles must stay in the same order.
  for (std::size_t i = 0; i < currentBundles.size(); ++i) {
    auto& [name, total] = currentBundles[i];
    total += revenue;
    // With a threshold of 0.05 and a total of 0.04, revenue of 0.03 sends 0.07 and restarts at 0;
    // the excess 0.02 is not carried over.
    if (total >= thresholdBundles[i].second) {
      FirebaseAnalytic::SendEvent(name, FirebaseAnalytic::Parameters{{"currency", "USD"}, {"value", total}});
      total = 0.0;
    }
  }
  // Formatted in place and stored over the text kept under the key: an impression in
  // play allocates nothing here.
  std::array<char, engine::ShortestTextCapacity> text{};
  // Saving after the loop stores the resets too; otherwise the next launch would load an amount
  // already reported.
  for (const auto& [name, total] : currentBundles)
    engine::PlayerPrefs::SetString(name,
                                   std::string_view(text.data(), engine::ToStringShortestTo(text, total)));
}

}  // namespace tarn
