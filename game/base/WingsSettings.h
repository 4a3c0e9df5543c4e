#pragma once

#include <glm/glm.hpp>

#include "engine/json/Fields.h"

namespace tarn {

// How a car's sliding wings move, set per car or part: the players' winged spoilers and
// the duel's bot cars share the record.
struct WingsSettings {
  // Factors of a wing's local scale x giving its local x: x while on (a bot's: closed),
  // y while off (open).
  glm::vec2 Positions{0.1F, 1.2F};
  float Time = 0.5F;  // s of one slide
  TARN_FIELDS(Positions, Time)
};

}  // namespace tarn
