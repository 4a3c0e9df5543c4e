#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The canvas's speedometer needle: it turns about one local axis from the angle it
// rested at when first driven, by multiplierRotation degrees per unit of input.
struct SpeedOMeter {
  enum class TurnAxis { X = 0, Y = 1, Z = 2 };

  engine::Ref<engine::GameObject> needle;
  TurnAxis turnAxis = TurnAxis::Z;
  float multiplierRotation = -0.03f;  // degrees per unit of input (rpm)
  float defRotation = -1.0f;          // degrees, the resting angle; -1 until captured
  float currentRotation = 0.0f;       // degrees, the angle set last
  float input = 0.0f;

  // Turns the needle for the current input; nothing without a needle.
  void Update();
};

}  // namespace tarn
