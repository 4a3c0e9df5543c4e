/*
 * Samples the providers into one buffer, index by index, and hands the whole buffer to the line
 * renderer.
 */
#include "game/scene/world/LineRendererPointsController.h"

namespace tarn {

void LineRendererPointsController::LateUpdate() {
  const std::size_t count = _positionProviders.size();
  if (!_hasPositionsArray || _positionsArray.size() != count) {
    _positionsArray = std::vector<glm::vec3>(count, glm::vec3(0.0F));
    _hasPositionsArray = true;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // A provider destroyed since it was listed leaves its point at the origin.
    const PositionProvider* provider = _positionProviders[i].Get();
    _positionsArray[i] = provider != nullptr ? provider->Position() : glm::vec3(0.0F);
  }
  engine::LineRenderer* line = _renderer.Get();
  if (line == nullptr) return;
  // The count is matched before the positions go in, and only when it differs, so a steady line is
  // not resized each frame.
  if (line->positionCount() != static_cast<int>(count)) line->SetPositionCount(static_cast<int>(count));
  line->SetPositions(_positionsArray);
}

}  // namespace tarn
