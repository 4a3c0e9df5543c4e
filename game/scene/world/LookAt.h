#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Keeps its object turned towards the main camera (name plates, signs).
class LookAt : public engine::Component {
 public:
  void Update() override;
};

}  // namespace tarn
