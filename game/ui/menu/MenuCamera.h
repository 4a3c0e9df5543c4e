#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/EventData.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn::engine {
class AimComposer;
class OrbitalBody;
class TouchPad;
class VirtualCamera;
namespace ui {
class EventSystem;
}
}  // namespace tarn::engine

namespace tarn {

// The garage's orbit camera: a virtual camera with an orbital body and an aim
// composer, moved to a preset view per tuning category and back to its default.
class MenuCamera : public ScriptInitialize {
 public:
  static constexpr float DefaultHeight = 0.7048965F;
  static constexpr float StickOrbitSpeed = 120.0F;  // degrees per second at full stick
  static constexpr float StickHeightSpeed = 1.5F;   // height units per second at full stick
  static constexpr std::string_view OrbitAxis = "WW";
  static constexpr std::string_view HeightAxis = "SS";
  static constexpr float TouchOrbitScale = 0.14F;      // degrees per unit of the touch axis, per frame
  static constexpr float OrbitPadFindInterval = 1.0F;  // s, unscaled, between searches for the orbit pad
  static constexpr float LowestHeight = -0.1F, LowestClampedHeight = 0.5F, HighestHeight = 3.5F;
  // Where the orbit pad is probed: fractions of the screen from its bottom-left corner.
  static constexpr std::array<glm::vec2, 5> OrbitProbes{
      {{0.5F, 0.5F}, {0.3F, 0.4F}, {0.7F, 0.4F}, {0.3F, 0.65F}, {0.7F, 0.65F}}};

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
  // Turns and raises the camera by the touch axes and, with a gamepad, the right stick.
  void ScriptUpdate() override;

  void SetCameraData(float newXPos, float newYPos, float newZPos, float newFov, float newYPosOffsetAim,
                     glm::vec3 newOriginOffset, float newXPosOffsetFromCenter);
  void SetDefaultData();
  void ChangeBorders(float min, float max, bool wrap);
  void ReturnValue();

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void UpdatePoses();
  // The right stick, where it may turn the camera; else (0, 0).
  glm::vec2 GamepadOrbitInput();
  engine::TouchPad* OrbitPad();
  bool IsOrbitPadUncovered(engine::ui::EventSystem& system, const engine::TouchPad& pad);

  // Kept between frames, so a frame's probes allocate nothing.
  std::vector<engine::ui::RaycastResult> _orbitHits;
  engine::Ref<engine::TouchPad> _orbitPad;
  float _nextOrbitPadFindTime = 0.0F;
  std::unique_ptr<engine::ui::PointerEventData> _orbitPointer;
  engine::Ref<engine::ui::EventSystem> _orbitPointerSystem;
};

}  // namespace tarn
