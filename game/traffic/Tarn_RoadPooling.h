#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn {

class Linker;
class PhysicRoadReseter;
class RoadPathLinker;

// The road pieces of a driving scene: laid out when a mode starts, their loose props
// put back when an event mode asks.
class Tarn_RoadPooling : public engine::Component {
 public:
  struct RoadObjects {
    engine::Ref<RoadPathLinker> roadObject;
  };

  float manualRoadLength = 60.0f;  // m, one road piece
  RoadObjects roadObjects;

  float RoadLength() const { return manualRoadLength; }
  const std::vector<engine::Ref<RoadPathLinker>>& Roads() const { return _roads; }
  tarn::Linker* Linker() const;

  // Lays the pieces out on the road's centre line and resets their props.
  void Init();
  // Next frame: every piece's props back in place, the pieces where they are.
  void ResetPhysicObjects();

  void Awake() override;

 private:
  void CreateRoads();
  engine::Task<> ResetPhysicObjectsNextFrame();

  std::vector<engine::Ref<RoadPathLinker>> _roads;
  std::vector<engine::Ref<PhysicRoadReseter>> _physicRoadReseters;
};

}  // namespace tarn
