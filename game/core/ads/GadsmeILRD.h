#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "platform/ads/InWorldAds.h"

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
// analytics ("ad_impression").
class GadsmeILRD {
 public:
  GadsmeILRD();
  GadsmeILRD(const GadsmeILRD&) = delete;
  GadsmeILRD& operator=(const GadsmeILRD&) = delete;
  ~GadsmeILRD() = default;

  // The impression record the attribution client takes, as JSON.
  static std::string ImpressionJson(const platform::InWorldImpression& impression);

 private:
  static void ForwardToAttribution(const platform::InWorldImpression& impression);
  static void SendAnalytics(const platform::InWorldImpression& impression);

  engine::Subscription _attribution, _analytics;
};

}  // namespace tarn
