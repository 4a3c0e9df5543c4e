#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A road piece's spawner of event pick-ups and the record of one of its spawn points.
// Declared for the road pieces and their spawn-point helper that point to them.
// pending: the weekly events, which bring the pick-ups
class EventItemSpawner : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class EventItemSpawnPoint : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
