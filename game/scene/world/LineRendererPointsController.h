#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/LineRenderer.h"
#include "game/scene/world/PositionProvider.h"

namespace tarn {

// Draws a line through a list of moving points: after every frame's updates the line
// takes the providers' positions, in order.
class LineRendererPointsController : public engine::Component {
 public:
  void LateUpdate() override;

  engine::Ref<engine::LineRenderer> _renderer;
  std::vector<engine::Ref<PositionProvider>> _positionProviders;

  // The points handed over last frame; reused while the provider count holds, so a
  // steady line allocates nothing per frame.
  const std::vector<glm::vec3>& positionsArray() const { return _positionsArray; }

 private:
  std::vector<glm::vec3> _positionsArray;
  bool _hasPositionsArray = false;
};

}  // namespace tarn
