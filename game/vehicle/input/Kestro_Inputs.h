#pragma once

#include <glm/glm.hpp>

#include "engine/json/Fields.h"

namespace tarn {

// One frame of driver input. Holders share it by pointer: the input manager replaces
// the record (never clears it), so an old holder sees stale values for one frame.
struct Kestro_Inputs {
  float throttleInput = 0.0f;   // 0..1
  float brakeInput = 0.0f;      // 0..1
  float steerInput = 0.0f;      // -1..1, positive to the right
  float handbrakeInput = 0.0f;  // 0..1
  float clutchInput = 0.0f;     // 0..1, 1 open
  float nosInput = 0.0f;        // 0..1
  glm::vec2 mouseInput{0.0f};   // camera orbit of this frame
  TARN_FIELDS(throttleInput, brakeInput, steerInput, handbrakeInput, clutchInput, nosInput, mouseInput)
};

}  // namespace tarn
