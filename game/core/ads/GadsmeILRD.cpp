/*
 * Turns in-world ad impressions into revenue reports. Constructing the object subscribes two
 * independent handlers to the same impression event; one sends a JSON record to the attribution
 * client, the other an analytics event labelled with the platform name from the settings asset.
 * The handlers are static and use no instance data, so the object exists to hold the two
 * subscriptions.
 */
#include "game/core/ads/GadsmeILRD.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/json/JsonWriter.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/TenjinProvider.h"

namespace tarn {

std::shared_ptr<InWorldAdsSettings> InWorldAdsSettings::Load() {
  std::shared_ptr<InWorldAdsSettings> settings = engine::Resources::Load<InWorldAdsSettings>(AssetPath);
  if (settings != nullptr) return settings;
  engine::Debug::LogError("[Gadsme] InWorldAdsSettings asset is missing");
  settings = std::make_shared<InWorldAdsSettings>();
  // The empty record is registered under the asset's own path, so later loads can find it there
  // instead of failing again.
  engine::Resources::Register(std::string(AssetPath), settings);
  return settings;
}

GadsmeILRD::GadsmeILRD() {
  engine::Debug::Log("[Gadsme] GadsmeILRD Constructor called");
  _attribution = platform::InWorldAdsClient::OnImpression().Subscribe(&GadsmeILRD::ForwardToAttribution);
  _analytics = platform::InWorldAdsClient::OnImpression().Subscribe(&GadsmeILRD::SendAnalytics);
}

std::string GadsmeILRD::ImpressionJson(const platform::InWorldImpression& impression) {
  engine::JsonWriter w;
  w.BeginObject();
  w.Key("revenue");
  // Revenue is scaled by a thousand for this record: a netRevenue of 0.002 is written as 2.0.
  // SendAnalytics passes the same figure unscaled, so the two reports differ by that factor.
  w.Double(impression.netRevenue * 1000.0);
  w.Key("ad_revenue_currency");
  w.String("USD");
  w.Key("network_name");
  w.String("Gadsme");
  w.Key("ad_unit_id");
  w.String(impression.placementId);
  w.Key("format");
  w.String("banner");
  w.Key("creative_id");
  w.String("");
  w.Key("revenue_precision");
  w.String("none");
  w.EndObject();
  return w.Take();
}

void GadsmeILRD::ForwardToAttribution(const platform::InWorldImpression& impression) {
  // Without a client the impression is not queued for attribution; the analytics handler still
  // reports it.
  if (const auto client = TenjinProvider::Client()) client->EventAdImpression(ImpressionJson(impression));
}

void GadsmeILRD::SendAnalytics(const platform::InWorldImpression& impression) {
  FirebaseAnalytic::SendEvent("ad_impression", FirebaseAnalytic::Parameters{
                                                   {"ad_platform", InWorldAdsSettings::Load()->adPlatform},
                                                   {"ad_source", "Gadsme"},
                                                   {"ad_unit_name", impression.placementId},
                                                   {"ad_format", "Banner"},
                                                   {"currency", impression.currency},
                                                   {"value", impression.netRevenue},
                                               });
}

}  // namespace tarn
