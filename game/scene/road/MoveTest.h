#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Drives its object straight along its own forward direction (a test rig for the
// floating origin and the traffic).
class MoveTest : public engine::Component {
 public:
  static constexpr float Speed = 15.0f;  // m/s

  void Update() override;
};

}  // namespace tarn
