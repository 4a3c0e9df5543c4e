#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The finish line's trigger: a collider tagged "Player" entering it finishes the race.
// Every collider of the player's car carries the tag, so one car may raise it more than
// once; the race handles only the first.
class CareerFinishTrigger : public engine::Component {
 public:
  static constexpr const char* PlayerTag = "Player";

  static engine::Event<>& Finished();

  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
