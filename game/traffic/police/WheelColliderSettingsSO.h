#pragma once

// One axle's wheel values of an interceptor, applied to its wheel colliders when the
// car is made.

#include <glm/glm.hpp>
#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

struct WheelColliderSettingsSO {
  static constexpr std::string_view FrontAssetPath = "Police/WheelSettingsFront";
  static constexpr std::string_view RearAssetPath = "Police/WheelSettingsRear";

  float wheelMass = 30;                    // kg
  float wheelRadius = 0.43f;               // m
  float suspensionDistance = 0.2f;         // m
  glm::vec3 colliderCenter{0.0f};          // m, in the wheel's frame
  float suspensionSpring = 45000;          // N/m
  float suspensionDamper = 8000;           // N·s/m
  float suspensionTargetPosition = 0.45f;  // share of the travel at rest
  float forwardExtremumSlip = 0.4f;
  float forwardExtremumValue = 1;
  float forwardAsymptoteSlip = 0.8f;
  float forwardAsymptoteValue = 0.5f;
  float forwardStiffness = 10;
  float sidewaysExtremumSlip = 0.2f;
  float sidewaysExtremumValue = 1;
  float sidewaysAsymptoteSlip = 0.5f;
  float sidewaysAsymptoteValue = 0.75f;
  float sidewaysStiffness = 4.5f;
  TARN_FIELDS(wheelMass, wheelRadius, suspensionDistance, colliderCenter, suspensionSpring, suspensionDamper,
              suspensionTargetPosition, forwardExtremumSlip, forwardExtremumValue, forwardAsymptoteSlip,
              forwardAsymptoteValue, forwardStiffness, sidewaysExtremumSlip, sidewaysExtremumValue,
              sidewaysAsymptoteSlip, sidewaysAsymptoteValue, sidewaysStiffness)

  bool operator==(const WheelColliderSettingsSO&) const = default;
};

}  // namespace tarn
