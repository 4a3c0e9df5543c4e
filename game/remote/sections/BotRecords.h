#pragma once

// Bot records that remote sections carry. Their subsystems (the career's bots and the
// race event) own them; the sections only need their JSON shape.

#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// The bot tiers.
enum class Difficulty { Story = 0, Casual = 1, Veteran = 2, Elite = 3, Legendary = 4, Mythic = 5 };

// The bot characters; the name is the racer's name in a race.
enum class BotType {
  Angelica = 0,
  Lora = 1,
  Mike = 2,
  Sam = 3,
  Sarah = 4,
  Tom = 5,
  Mona = 6,
  Lucas = 7,
  Sonya = 8,
  Tina = 9,
  Taxi = 100,
  None = 999,
};

// How an AI car drives in traffic.
struct MovementSettings {
  float MaxAllowedSpeed = 0;     // km/h
  float Acceleration = 0;        // m/s per second
  float Deceleration = 0;        // m/s per second
  float MaxRayDistance = 0;      // m, length of the obstacle probe
  float LaneChangeSpeed = 0;     // m/s, largest sideways speed
  float SteeringIntensity = 0;   // wheel degrees per metre of sideways offset
  float VelocityLerpCoef = 0;    // per second
  float LaneChangeCooldown = 0;  // s
  TARN_FIELDS(MaxAllowedSpeed, Acceleration, Deceleration, MaxRayDistance, LaneChangeSpeed, SteeringIntensity,
              VelocityLerpCoef, LaneChangeCooldown)
};

// The catch-up of a bot that falls behind the player.
struct HardBotSettings {
  float DistanceToCatchUp = 1;  // m
  float MaxCatchUpSpeedMultiplier = 2;
  float CatchUpAccelerationMultiplier = 1.5F;
  float MinCatchMultiplierSmoothing = 0.05F;  // per second
  float MaxCatchMultiplierSmoothing = 2;      // per second
  float MaxDistanceToCatchUp = 10;            // m
  TARN_FIELDS(DistanceToCatchUp, MaxCatchUpSpeedMultiplier, CatchUpAccelerationMultiplier,
              MinCatchMultiplierSmoothing, MaxCatchMultiplierSmoothing, MaxDistanceToCatchUp)
};

// A career bot's driving at one stage of its level.
struct ComplexitySettings {
  tarn::Difficulty difficulty = tarn::Difficulty::Story;
  float MaxAllowedSpeed = 0;  // km/h
  float Acceleration = 0;     // m/s per second
  float Deceleration = 0;     // m/s per second
  TARN_FIELDS(difficulty, MaxAllowedSpeed, Acceleration, Deceleration)
};

// One career bot: its driving per stage and its catch-up.
struct HuntingBotSettingsData {
  tarn::BotType BotType = tarn::BotType::None;
  std::vector<tarn::ComplexitySettings> ComplexitySettings;
  tarn::HardBotSettings HardBotSettings;
  TARN_FIELDS(BotType, ComplexitySettings, HardBotSettings)
};

namespace RaceTLE {

// One bot tier of the race event (not the career's remote record of the same name).
struct BotSettings {
  tarn::Difficulty difficulty = tarn::Difficulty::Story;
  bool useHardMode = false;
  MovementSettings movementSettings;
  HardBotSettings hardModeSettings;
  TARN_FIELDS(difficulty, useHardMode, movementSettings, hardModeSettings)
};

}  // namespace RaceTLE

}  // namespace tarn
