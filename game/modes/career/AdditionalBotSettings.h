#pragma once

// Distances of a bot that drives among traffic, scaled by its speed: slow, it looks,
// follows and changes lane close; fast, far.

#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

class AdditionalBotSettings {
 public:
  static constexpr std::string_view AssetPath = "Career/AdditionalBotSettings";

  float speedScalingMax = 200.0f;  // km/h at which every value is at its maximum
  float brakingFactorMin = 0.5f;
  float brakingFactorMax = 1.0f;
  float laneChangeDistanceMin = 10.0f;  // m
  float laneChangeDistanceMax = 30.0f;  // m
  float safeFollowDistanceMin = 8.0f;   // m
  float safeFollowDistanceMax = 35.0f;  // m
  float lookAheadDistanceMin = 20.0f;   // m
  float lookAheadDistanceMax = 60.0f;   // m
  TARN_FIELDS(speedScalingMax, brakingFactorMin, brakingFactorMax, laneChangeDistanceMin,
              laneChangeDistanceMax, safeFollowDistanceMin, safeFollowDistanceMax, lookAheadDistanceMin,
              lookAheadDistanceMax)

  // Speeds in km/h. A speedScalingMax of 0 or less counts every speed as full scale.
  float NormalizeSpeed(float speed) const;
  float GetBrakingFactor(float speed) const;
  float GetLaneChangeDistance(float speed) const;
  float GetSafeFollowDistance(float speed) const;
  float GetLookAheadDistance(float speed) const;
};

}  // namespace tarn
