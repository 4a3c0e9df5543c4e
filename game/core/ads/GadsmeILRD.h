#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "platform/ads/InWorldAds.h"
#include "platform/analytics/AnalyticsClient.h"

namespace tarn {

// The in-world ad service's ids (assets/Ads/InWorldAdsSettings.json): the two video
// formats, the banner format and the name of the mediation platform sent with every
// in-world impression. Settings, never code.
struct InWorldAdsSettings {
  static constexpr std::string_view AssetPath = "Ads/InWorldAdsSettings";

  std::string videoFormatId16x9;
  std::string videoFormatId4x3;
  std::string bannerFormatId;
  std::string adPlatform;
  TARN_FIELDS(videoFormatId16x9, videoFormatId4x3, bannerFormatId, adPlatform)

  // The authored asset; an empty record (and an error line) when it cannot be read.
  static std::shared_ptr<InWorldAdsSettings> Load();
};

// Forwards every in-world impression's revenue to the install attribution and to
// analytics ("ad_impression"). The record's text and the event's parameters are kept
// and rewritten in place, so an impression in play allocates nothing once they grew.
class GadsmeILRD {
 public:
  GadsmeILRD();
  GadsmeILRD(const GadsmeILRD&) = delete;
  GadsmeILRD& operator=(const GadsmeILRD&) = delete;
  ~GadsmeILRD() = default;

  // The impression record the attribution client takes, as JSON.
  static std::string ImpressionJson(const platform::InWorldImpression& impression);
  // The same record written into `out` (cleared first, its capacity kept).
  static void WriteImpressionJson(std::string& out, const platform::InWorldImpression& impression);

 private:
  void ForwardToAttribution(const platform::InWorldImpression& impression);
  void SendAnalytics(const platform::InWorldImpression& impression);

  std::string _record;
  // Engaged always: the event takes them as they are, without a copy.
  std::optional<platform::AnalyticsParameters> _parameters;
  engine::Subscription _attribution, _analytics;
};

}  // namespace tarn
