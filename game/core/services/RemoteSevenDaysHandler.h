#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Kept for scenes that carry it: it does nothing.
class RemoteSevenDaysHandler : public engine::Component {
 public:
  void Start() override {}
  void Update() override {}
};

}  // namespace tarn
