#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn::engine {
class AimComposer;
class OrbitalBody;
class VirtualCamera;
}  // namespace tarn::engine

namespace tarn {

// The touch-drag area beneath the garage's panels that orbits the camera.
class TouchPad : public engine::Component {
 public:
  std::string horizontalAxisName = "WW";
  float sensitivity = 10.0F;
  bool WantsFrameCallbacks() const override { return false; }
};

// The garage's orbit camera: a virtual camera with an orbital body and an aim
// composer, moved to a preset view per tuning category and back to its default.
class MenuCamera : public ScriptInitialize {
 public:
  static constexpr float DefaultHeight = 0.7048965F;
  static constexpr float StickOrbitSpeed = 120.0F;  // degrees per second at full stick
  static constexpr float StickHeightSpeed = 1.5F;   // height units per second at full stick
  static constexpr std::string_view OrbitAxis = "WW";

  engine::Ref<engine::Transform> _origin;
  engine::Ref<engine::Transform> _cameraFollow;
  engine::Ref<engine::VirtualCamera> virtualCamera;
  engine::OrbitalBody* orbitalTransposer = nullptr;
  engine::AimComposer* composerTransposer = nullptr;
  float time = 0.8F;  // s of a preset transition
  bool clamp = false;
  float xPos = 0.0F, yPos = 0.0F, zPos = 0.0F, yPosOffsetAim = 0.0F, xPosOffsetFromCenter = 0.0F, fov = 0.0F;
  glm::vec3 originOffset{0.0F};
  float oldXPos = 0.0F, oldYPos = 0.0F, oldZPos = 0.0F, oldYPosOffsetAim = 0.0F, oldFov = 0.0F;
  glm::vec3 oldOriginOffset{0.0F};

  const engine::Ref<engine::Transform>& Origin() const { return _origin; }

  void ScriptStart() override;
  // The orbit input of the touch pad and the right stick.
  // pending: the gamepad's garage orbit, which turns the camera here
  void ScriptUpdate() override {}

  void SetCameraData(float newXPos, float newYPos, float newZPos, float newFov, float newYPosOffsetAim,
                     glm::vec3 newOriginOffset, float newXPosOffsetFromCenter);
  void SetDefaultData();
  void ChangeBorders(float min, float max, bool wrap);
  void ReturnValue();

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void UpdatePoses();
};

}  // namespace tarn
