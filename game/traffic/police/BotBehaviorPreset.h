#pragma once

// How one interceptor hunts: how close it follows, when the hunted car counts as
// caught, whether it takes a place in the formation, and how hard it pushes. The
// spawners pick one preset at random per interceptor.

#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

// Kept as authored; no step reads it.
enum class BehaviorType : int { Default = 0, Aggressive = 1, Blocker = 2 };

struct BotBehaviorPreset {
  static constexpr std::string_view AssetPath = "Police/Presets/Default";

  BehaviorType behavior = BehaviorType::Default;
  float followDistance = 20;            // m within which it rams or holds off
  float minTargetSpeedToCatch = 0.5f;   // km/h below which the hunted car is held
  bool useFormation = true;             // takes its place beside the hunted car
  float spacing = 3;                    // m; kept as authored, no step reads it
  float repulsionStrength = 2;          // scale of the push away from close interceptors
  bool aggressivelyIntercept = false;   // kept as authored; no step reads it
  bool alwaysPushForward = false;       // pushes softly in cycles instead of holding off
  float pushCooldownDuration = 0.7f;    // s of soft pushing after a ram
  float minPushAggression = 0.6f;       // share of the motor against a still target
  float floatmaxPushAggression = 0.9f;  // share of the motor against a 200 km/h target
  float floatpushExponent = 1.5f;       // curve between the two
  TARN_FIELDS(behavior, followDistance, minTargetSpeedToCatch, useFormation, spacing, repulsionStrength,
              aggressivelyIntercept, alwaysPushForward, pushCooldownDuration, minPushAggression,
              floatmaxPushAggression, floatpushExponent)

  bool operator==(const BotBehaviorPreset&) const = default;
};

}  // namespace tarn
