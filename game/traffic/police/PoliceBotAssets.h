#pragma once

// Police driving assets the game ships with their authored values and no reader, kept
// so the records stay whole, and the empty marker component of a bot's configuration.

#include <string_view>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"

namespace tarn {

// Kept as authored; nothing drives by it.
struct FollowPlayerAI {
  static constexpr std::string_view AssetPath = "Police/FollowPlayerAI";

  float startSpeed = 10;
  float maxSpeed = 30;
  float acceleration = 5;
  float additionalSpeed = 100;
  float waitSpeed = 5;
  float looseSpeedCoefficient = 0.3f;
  float maxSteerAngle = 10;
  float minSteerAngle = 3;
  float rotationSmoothSpeed = 10;
  float velocitySmoothness = 5;
  int trafficLayer = 0;
  float raycastDistance = 20;
  float rearSwingMaxAngle = 10;
  float laneChangeCooldown = 0.2f;
  float rearColliderRadius = 25;
  float timeToWin = 15;
  float maxLeanAngleZ = 3;
  float maxLeanAngleY = 20;
  TARN_FIELDS(startSpeed, maxSpeed, acceleration, additionalSpeed, waitSpeed, looseSpeedCoefficient,
              maxSteerAngle, minSteerAngle, rotationSmoothSpeed, velocitySmoothness, trafficLayer,
              raycastDistance, rearSwingMaxAngle, laneChangeCooldown, rearColliderRadius, timeToWin,
              maxLeanAngleZ, maxLeanAngleY)

  bool operator==(const FollowPlayerAI&) const = default;
};

// Kept as authored; nothing drives by it.
struct PoliceNewInterceptAI {
  static constexpr std::string_view AssetPath = "Police/PoliceNewInterceptAI";

  float maxSpeed = 60;
  float acceleration = 10;
  float brakeStrength = 20;
  float minStopDistance = 8;
  float velocitySmoothing = 8;
  float laneChangeCooldown = 2;
  float laneChangeSpeed = 4;
  float laneSmoothness = 2;
  float rotationSmoothness = 5;
  float frontCheckDistance = 15;
  float laneCheckDistance = 15;
  float maxTurnDegreesPerFrame = 15;
  float zOffsetBehindPlayer = 5;
  TARN_FIELDS(maxSpeed, acceleration, brakeStrength, minStopDistance, velocitySmoothing, laneChangeCooldown,
              laneChangeSpeed, laneSmoothness, rotationSmoothness, frontCheckDistance, laneCheckDistance,
              maxTurnDegreesPerFrame, zOffsetBehindPlayer)

  bool operator==(const PoliceNewInterceptAI&) const = default;
};

// Marks a bot's configuration object; it holds nothing.
class BotConfigData : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
