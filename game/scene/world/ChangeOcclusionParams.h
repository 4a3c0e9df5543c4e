#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class OcclusionArea;
}

namespace tarn {

// An authoring tool: collects the occlusion areas under it and gives them one size on
// the axes chosen. Nothing in play calls it.
class ChangeOcclusionParams : public engine::Component {
 public:
  std::vector<engine::Ref<engine::OcclusionArea>> occlusionAreas;
  bool _changeX = false, _changeY = false, _changeZ = false;
  float X = 6.0f, Y = 6.0f, Z = 6.0f;  // m

  // Every occlusion area under the component, inactive ones included.
  void CollectAreas();
  void ChangeSize();

  bool WantsFrameCallbacks() const override { return false; }
};

// Scene markers of the driving maps; they do nothing.
class MapController : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class UIController : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
