#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "platform/ads/InWorldAds.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// Keeps taps on the user interface from counting as clicks on the scene's in-world ads.
class GadsmeHolder : public engine::Component {
 public:
  static constexpr float FindDelaySeconds = 2.0F;

  std::vector<engine::Ref<platform::InWorldPlacement>> gadsmePlacements;

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Task<> FindPlacements();
};

// Hides the ad objects when the player has no ads or the in-world client never started.
class GadsmeNoADS : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> offObjects;

  void Start() override;
};

}  // namespace tarn
