#pragma once

// What an interceptor's wheels may be asked for.

#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

struct BotMovementSettingsSO {
  static constexpr std::string_view AssetPath = "Police/BotMovementSettings";

  float maxMotorTorque = 5000;   // N·m
  float maxBrakeTorque = 10000;  // N·m
  float maxSteerAngle = 30;      // degrees
  float maxSpeed = 100;          // km/h at which the chase motor has faded most
  TARN_FIELDS(maxMotorTorque, maxBrakeTorque, maxSteerAngle, maxSpeed)

  bool operator==(const BotMovementSettingsSO&) const = default;
};

}  // namespace tarn
