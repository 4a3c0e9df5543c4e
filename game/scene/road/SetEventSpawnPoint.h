#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class EventItemSpawnPoint;

// Authoring data for laying out a road piece's event spawn points: a span along z, a
// point to copy and the side offsets. Nothing reads it at run time.
class SetEventSpawnPoint : public engine::Component {
 public:
  float StartPosition = 0.0f;  // m along z
  float EndPosition = 0.0f;    // m along z
  engine::Ref<EventItemSpawnPoint> variant;
  float LeftPoinOffset = -5.0f;  // m along x
  float RigthPoinOffset = 5.0f;  // m along x
  float ZOffset = 0.0f;          // m
  std::vector<engine::Ref<EventItemSpawnPoint>> _points;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
