#pragma once

// An interceptor's four wheels behind IBotWheelHandler: the front pair steers, the
// rear pair drives, all four brake. Made, it gives each axle its wheel values.

#include <memory>

#include "engine/core/Object.h"
#include "game/traffic/police/IBotWheelHandler.h"
#include "game/traffic/police/WheelColliderSettingsSO.h"

namespace tarn::engine {
class WheelCollider;
}

namespace tarn {

struct Wheel {
  engine::Ref<engine::WheelCollider> collider;
  engine::Ref<engine::Transform> visual;  // the wheel's mesh

  // The settings' suspension, mass, radius, centre and friction curves on the collider;
  // nothing without both.
  void ApplySettings(const WheelColliderSettingsSO* settings) const;
};

class WheelColliderHandler : public engine::Component, public IBotWheelHandler {
 public:
  std::shared_ptr<WheelColliderSettingsSO> wheelSettingsFront;
  std::shared_ptr<WheelColliderSettingsSO> wheelSettingsRear;
  Wheel frontLeft;
  Wheel frontRight;
  Wheel rearLeft;
  Wheel rearRight;
  float rearWheelVisualRotation = 0;  // degrees; kept as authored, no step reads it

  void UpdateWheels() override;
  void ApplySteer(float angle) override;
  void ApplyMotorTorque(float torque) override;
  void ApplyBrakeTorque(float torque) override;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
