/*
 * Puts simulated ad and attribution clients in place of the default ones and reads back what the
 * ads recorded. The readers fetch the mediation client afresh at each call instead of keeping a
 * pointer, so they follow whichever instance is the default at that moment.
 */
#include "SimulatedSdks.h"

#include "platform/ads/AttributionClient.h"
#include "platform/ads/InWorldAds.h"
#include "platform/ads/MediationClient.h"
#include "platform/ads/SimulatedAttribution.h"
#include "platform/ads/SimulatedMediation.h"

namespace tarn::app {

namespace {

// Null when the default instance is absent or of another type; each caller handles that as no ad
// showing or zero requests.
std::shared_ptr<platform::SimulatedMediationClient> Mediation() {
  return std::dynamic_pointer_cast<platform::SimulatedMediationClient>(
      platform::MediationClient::DefaultInstance());
}

}  // namespace

void InstallSimulatedSdks(const std::string& ads, const std::string& attribution) {
  // A text that does not parse falls back to filled ads here, and to an organic install below.
  const platform::SimulatedFill fill =
      platform::ParseSimulatedFill(ads).value_or(platform::SimulatedFill::Fill);
  platform::MediationClient::SetDefaultInstance(std::make_shared<platform::SimulatedMediationClient>(fill));
  // In-world ads have a client of their own but share the one fill setting.
  platform::InWorldAdsClient::SetFill(fill);
  platform::AttributionClient::SetDefaultInstance(std::make_shared<platform::SimulatedAttributionClient>(
      platform::ParseSimulatedAttribution(attribution)
          .value_or(platform::SimulatedAttributionAnswer::Organic)));
}

bool AdShowing() {
  const auto mediation = Mediation();
  return mediation != nullptr && mediation->Showing();
}

std::int64_t AdRequests() {
  const auto mediation = Mediation();
  if (mediation == nullptr) return 0;
  const platform::SimulatedAdsRecord& r = mediation->Record();
  // Failed requests count too: two rewarded and one interstitial give 3, however they ended.
  // In-world impressions are not part of it.
  return r.rewardedRequested + r.interstitialRequested;
}

std::string AdsSummaryLine() {
  // Starts from an empty record, so the line is still printed when there is no simulated client.
  platform::SimulatedAdsRecord r;
  if (const auto mediation = Mediation()) r = mediation->Record();
  return "Ads: rewarded " + std::to_string(r.rewardedRequested) + " requested, " +
         std::to_string(r.rewardedCompleted) + " completed, " + std::to_string(r.rewardedFailed) +
         " failed; interstitial " + std::to_string(r.interstitialRequested) + " requested, " +
         std::to_string(r.interstitialShown) + " shown, " + std::to_string(r.interstitialFailed) +
         " failed; in-world " + std::to_string(platform::InWorldAdsClient::ImpressionCount()) +
         " impressions";
}

}  // namespace tarn::app
