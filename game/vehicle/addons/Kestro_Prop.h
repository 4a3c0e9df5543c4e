#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A loose prop (a cone, a barrier): its body rests until something knocks it.
class Kestro_Prop : public engine::Component {
 public:
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
