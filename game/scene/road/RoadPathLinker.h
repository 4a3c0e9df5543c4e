#pragma once

#include "engine/core/Object.h"

namespace tarn {

class EventItemSpawner;
class EventVisibleObjects;
class PhysicRoadReseter;

// One pooled road piece's links to its parts, all set in the piece's template: the
// event modes' objects and pick-up spawner, and the resetter of its loose props.
class RoadPathLinker : public engine::Component {
 public:
  engine::Ref<EventVisibleObjects> _visibleObjects;
  engine::Ref<EventItemSpawner> _spawner;
  engine::Ref<PhysicRoadReseter> _physicResetter;

  EventVisibleObjects* VisibleObjects() const { return _visibleObjects.Get(); }
  EventItemSpawner* Spawner() const { return _spawner.Get(); }
  PhysicRoadReseter* PhysicResetter() const { return _physicResetter.Get(); }

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
