#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class EngineSound;
}

namespace tarn {

class Kestro_CarController;
class Kestro_Camera;

// The bridge between the car and its engine-sound sets (index 0 heard from outside,
// 1 from the interior view): Init links them to the car and the player camera and
// silences the component set's own engine and gear sounds; every frame it feeds the
// active set; after the frame it follows the camera mode. A bridge that was never
// initialised, or found no camera, or has no set at all, does nothing.
class Kestro_Rumble2 : public engine::Component {
 public:
  static constexpr float RPMLimitMargin = 100.0f;  // rpm the sets may go beyond the engine's maximum
  static constexpr int NoSet = 2;

  std::vector<engine::Ref<engine::EngineSound>> rumble2;
  engine::Ref<Kestro_CarController> kestro;
  engine::Ref<Kestro_Camera> kestroCamera;
  float gasPedalSensity = 0.01f;  // throttle dead zone
  int currentActiveSet = 2;       // 0 outside, 1 interior, 2 none chosen yet

  void Init();

  void Update() override;
  void LateUpdate() override;

 private:
  engine::EngineSound* Set(int index) const;
  void Feed(engine::EngineSound& set, Kestro_CarController& car);
  void Switch();
};

}  // namespace tarn
