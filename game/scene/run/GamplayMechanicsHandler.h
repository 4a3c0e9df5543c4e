#pragma once

#include "engine/core/Object.h"

namespace tarn {

// An empty scene component, kept for the scenes that carry it.
class GamplayMechanicsHandler : public engine::Component {
 public:
  void Start() override {}
  void Update() override {}
};

}  // namespace tarn
