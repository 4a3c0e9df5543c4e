#pragma once

// What an interceptor drives through: its steer, motor and brake commands and the
// wheel meshes following their colliders.

namespace tarn {

class IBotWheelHandler {
 public:
  virtual ~IBotWheelHandler() = default;
  virtual void UpdateWheels() = 0;
  virtual void ApplySteer(float angle) = 0;         // degrees
  virtual void ApplyMotorTorque(float torque) = 0;  // N·m
  virtual void ApplyBrakeTorque(float torque) = 0;  // N·m
};

}  // namespace tarn
