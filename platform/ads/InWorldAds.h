#pragma once

// The in-world advertising client: placements in the 3D world (video screens and
// banners, each with serialisable settings naming its ad format), the client's start,
// its main camera, its click switch and its impression event. The local client fills
// every placement (`fill`) or none (`nofill`, `fail`); a filled placement in front of
// the main camera within 150 m for a second reports an impression, at most once per
// 30 s.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/json/Fields.h"
#include "platform/ads/SimulatedMediation.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::platform {

// A placement's settings as the client serialises them.
struct InWorldPlacementSettings {
  std::string formatId;
  std::string placementId;
  bool sandbox = false;
  TARN_FIELDS(formatId, placementId, sandbox)
};

class InWorldPlacement : public engine::Component {
 public:
  InWorldPlacementSettings settings;
  // Whether a tap on the placement opens its ad (the game's click filter sets it).
  bool acceptClicks = true;

  virtual bool IsVideo() const = 0;
  // The client filled it with an ad.
  bool filled() const { return filled_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class InWorldAdsClient;
  bool filled_ = false;
  float visibleSeconds_ = 0.0F;
  double lastImpressionAt_ = -1.0;  // unscaled s; -1: none yet
};

class InWorldVideoPlacement : public InWorldPlacement {
 public:
  bool IsVideo() const override { return true; }
};

class InWorldBannerPlacement : public InWorldPlacement {
 public:
  bool IsVideo() const override { return false; }
};

// One reported impression.
struct InWorldImpression {
  std::string placementId;
  std::string formatId;
  double netRevenue = 0.0;  // USD
  std::string currency = "USD";
};

class InWorldAdsClient {
 public:
  InWorldAdsClient() = delete;

  static constexpr float MaxDistance = 150.0F;         // m from the camera
  static constexpr float VisibleSeconds = 1.0F;        // s in view before an impression
  static constexpr float ImpressionInterval = 30.0F;   // s between one placement's impressions
  static constexpr double ImpressionRevenue = 0.0005;  // USD

  // How the local client answers; set before Init (the runner's --ads).
  static void SetFill(SimulatedFill fill);
  static void Init();
  static bool IsInitialized();
  // Forced sandbox mode: test ads, reported as such.
  static void SetSandbox(bool sandbox);
  static bool IsSandbox();
  static void SetMainCamera(engine::Camera* camera);
  static engine::Event<const InWorldImpression&>& OnImpression();
  // The enabled placements.
  static const std::vector<InWorldPlacement*>& Placements();
  static int ImpressionCount();

  // One frame of the client (run by its frame step; public for the benchmark).
  static void Step(float unscaledDt);
};

}  // namespace tarn::platform
