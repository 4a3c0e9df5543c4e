#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A trigger volume along a road-side barrier: every physics step a car spends inside
// it is pushed back towards the road and loses its sideways speed and its yaw and roll
// spin, so it cannot climb or ride the barrier.
class Tarn_BarrierCollisionProtector : public engine::Component {
 public:
  enum class CollisionSide { Left = 0, Right = 1 };
  static constexpr float PushAcceleration = 50.0f;  // m/s² along world x, away from the barrier

  CollisionSide collisionSide = CollisionSide::Left;

  void OnTriggerStay(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
