#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include "engine/render/Light.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

// The car's 3D dashboard: it turns the steering-wheel model, the RPM and speed
// needles from their resting rotations and switches the interior lights with the
// low beam. Registered in the car's add-on holder.
class Kestro_Visual_Dashboard : public Kestro_Component {
 public:
  enum class SteeringWheelRotateAround { XAxis = 0, YAxis = 1, ZAxis = 2 };

  // One needle: its resting rotation is captured by Init.
  struct RPMDial {
    enum class RotateAround { X = 0, Y = 1, Z = 2 };
    engine::Ref<engine::GameObject> dial;
    float multiplier = 0.05f;  // degrees per unit of the value
    RotateAround rotateAround = RotateAround::Z;
    glm::quat dialOrgRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<engine::ui::TextGraphic> text;  // the value, "F0"
    // Takes the needle's current local rotation as its resting one. Call again after
    // assigning another needle.
    void Init();
    void Update(float value);

    // The whole number the text shows; NaN until it shows one.
    double shownValue = std::numeric_limits<double>::quiet_NaN();
  };

  struct InteriorLight {
    engine::Ref<engine::Light> light;
    float intensity = 1.0f;
    engine::LightRenderMode renderMode = engine::LightRenderMode::Auto;
    void Init();
    void Update(bool state);
  };

  engine::Ref<engine::Transform> steeringWheel;
  glm::quat orgSteeringWheelRot{1.0f, 0.0f, 0.0f, 0.0f};
  SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
  float steeringAngleMultiplier = 3.0f;
  RPMDial rPMDial;
  RPMDial speedDial;
  std::vector<InteriorLight> interiorLights;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  // The wheel whose resting rotation orgSteeringWheelRot holds: a wheel assigned
  // later is measured when first turned.
  engine::Ref<engine::Transform> _measuredSteeringWheel;
  void MeasureSteeringWheel();
};

}  // namespace tarn
