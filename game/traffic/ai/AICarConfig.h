#pragma once

// The patrol racer's driving values: what AICarController drives by, replaceable per
// racer, and the light form the patrol mode's override record carries.

#include "engine/json/Fields.h"

namespace tarn {

enum class StuckBeahaviourType : int { None = 0, MoveBackwards = 1 };

struct AICarConfig {
  float maxMotorTorque = 500;  // N·m on each driven wheel at most
  float maxSpeedKmh = 150;     // km/h
  float startSpeed = 30;       // km/h; carried with the record, the controller launches at startDesiredSpeed
  float mass = 500;            // kg of the racer's body
  StuckBeahaviourType stuckBehaviour = StuckBeahaviourType::None;
  TARN_FIELDS(maxMotorTorque, maxSpeedKmh, startSpeed, mass, stuckBehaviour)

  bool operator==(const AICarConfig&) const = default;
};

// The same four numbers without a stall behaviour: the patrol mode turns each into an
// AICarConfig that reverses out of a stall.
struct AICarConfigLight {
  float maxMotorTorque = 500;  // N·m
  float maxSpeedKmh = 150;     // km/h
  float startSpeed = 30;       // km/h
  float mass = 500;            // kg
  TARN_FIELDS(maxMotorTorque, maxSpeedKmh, startSpeed, mass)

  bool operator==(const AICarConfigLight&) const = default;
  AICarConfig ToConfig(StuckBeahaviourType stuck = StuckBeahaviourType::MoveBackwards) const {
    return {maxMotorTorque, maxSpeedKmh, startSpeed, mass, stuck};
  }
};

}  // namespace tarn
