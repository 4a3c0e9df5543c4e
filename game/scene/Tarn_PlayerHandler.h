#pragma once

#include "engine/core/Object.h"

namespace tarn {

class CarRoot;

// The road-mode score and crash state of a driving car. Only the distance the
// vehicle canvas shows for now; scoring arrives with the gameplay scene.
class Tarn_PlayerHandler : public engine::Component {
 public:
  float distance = 0.0f;  // km driven in the current run
  engine::Ref<tarn::CarRoot> carRoot;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
