#pragma once

// The interceptors' shared driving values (one asset for every police car of a
// spawner): how far they look for traffic and dodge it, how they turn back when
// blocked, and their places beside the hunted car.

#include <string_view>

#include "engine/json/Fields.h"

namespace tarn {

struct PoliceInterceptAI {
  static constexpr std::string_view AssetPath = "Police/PoliceInterceptAI";

  float maxTurnDegreesPerFrame = 5;  // degrees of yaw per fixed step at most
  float minSpeedForSharpTurn = 5;    // km/h below which the yaw rate is held to 1 rad/s
  int trafficLayer = 0;              // layer mask of the traffic to dodge
  float rayHeight = 0.5f;            // m
  float rayDistance = 10;            // m
  float sideAvoidOffset = 2.5f;      // m
  float avoidanceDuration = 1.5f;    // s a chosen dodge is kept
  float rotationSmoothSpeed = 5;     // per second, turning back towards the target
  float reverseSpeed = 15;           // m/s backing away while turning back
  float velocitySmoothness = 0.5f;   // per second, towards the backing speed
  float waitDistance = 10;           // m; kept as authored, no step reads it
  float formationSpacing = 4;        // m between neighbours of the formation
  float minPoliceSpacing = 6;        // m within which interceptors push apart
  float repulsionStrength = 3;       // kept as authored; the preset's strength is the one applied
  TARN_FIELDS(maxTurnDegreesPerFrame, minSpeedForSharpTurn, trafficLayer, rayHeight, rayDistance,
              sideAvoidOffset, avoidanceDuration, rotationSmoothSpeed, reverseSpeed, velocitySmoothness,
              waitDistance, formationSpacing, minPoliceSpacing, repulsionStrength)

  bool operator==(const PoliceInterceptAI&) const = default;
};

}  // namespace tarn
