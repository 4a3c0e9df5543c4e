/*
 * Reports every in-world ad impression twice: as a JSON record to the attribution client and as an
 * "ad_impression" analytics event. The constructor subscribes one handler for each route to the
 * same impression event. Both handlers refill a member buffer on each impression instead of
 * building a new one.
 */
#include "game/core/ads/GadsmeILRD.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonText.h"
#include "engine/json/JsonUtility.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/TenjinProvider.h"

namespace tarn {

std::shared_ptr<InWorldAdsSettings> InWorldAdsSettings::Load() {
  std::shared_ptr<InWorldAdsSettings> settings = engine::Resources::Load<InWorldAdsSettings>(AssetPath);
  if (settings != nullptr) return settings;
  engine::Debug::LogError("[Gadsme] InWorldAdsSettings asset is missing");
  settings = std::make_shared<InWorldAdsSettings>();
  // Registering the default instance under the asset's path lets later calls find it, so the error
  // isn't logged again for each impression.
  engine::Resources::Register(std::string(AssetPath), settings);
  return settings;
}

// The order of these entries is fixed: SendAnalytics overwrites 0, 2, 4 and 5 by index.
GadsmeILRD::GadsmeILRD()
    : _parameters(platform::AnalyticsParameters{{"ad_platform", ""},
                                                {"ad_source", "Gadsme"},
                                                {"ad_unit_name", ""},
                                                {"ad_format", "Banner"},
                                                {"currency", ""},
                                                {"value", 0.0}}) {
  engine::Debug::Log("[Gadsme] GadsmeILRD Constructor called");
  // Both handlers capture this, so the object must stay at its address while subscribed.
  _attribution = platform::InWorldAdsClient::OnImpression().Subscribe(
      [this](const platform::InWorldImpression& impression) { ForwardToAttribution(impression); });
  _analytics = platform::InWorldAdsClient::OnImpression().Subscribe(
      [this](const platform::InWorldImpression& impression) { SendAnalytics(impression); });
}

std::string GadsmeILRD::ImpressionJson(const platform::InWorldImpression& impression) {
  std::string out;
  WriteImpressionJson(out, impression);
  return out;
}

void GadsmeILRD::WriteImpressionJson(std::string& out, const platform::InWorldImpression& impression) {
  out.clear();
  out += R"({"revenue":)";
  // Revenue is written in thousandths: a netRevenue of 0.002 gives 2.
  engine::AppendJsonNumber(out, impression.netRevenue * 1000.0);
  out += R"(,"ad_revenue_currency":"USD","network_name":"Gadsme","ad_unit_id":)";
  // The literals around the id carry no quotes for it; AppendJsonString has to supply them.
  engine::AppendJsonString(out, impression.placementId);
  out += R"(,"format":"banner","creative_id":"","revenue_precision":"none"})";
}

void GadsmeILRD::ForwardToAttribution(const platform::InWorldImpression& impression) {
  // Without a client the record isn't built at all.
  if (const auto client = TenjinProvider::Client()) {
    WriteImpressionJson(_record, impression);
    client->EventAdImpression(_record);
  }
}

void GadsmeILRD::SendAnalytics(const platform::InWorldImpression& impression) {
  // Only the values change; assigning a text keeps its buffer.
  platform::AnalyticsParameters& parameters = *_parameters;
  // std::get throws unless the slot already holds a string, hence the empty texts set in the
  // constructor.
  std::get<std::string>(parameters[0].Value) = InWorldAdsSettings::Load()->adPlatform;
  std::get<std::string>(parameters[2].Value) = impression.placementId;
  std::get<std::string>(parameters[4].Value) = impression.currency;
  parameters[5].Value = impression.netRevenue;
  FirebaseAnalytic::SendEvent("ad_impression", _parameters);
}

}  // namespace tarn
