/*
 * Guards access to a line's points, so that no call here goes outside the list or resizes it.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"

namespace tarn::engine {

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
  if (index < 0 || index >= positionCount()) {
    Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " is out of bounds.", this);
    return;
  }
  positions_[index] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  // A bad index reads as the origin, without a log entry.
  if (index < 0 || index >= positionCount()) return glm::vec3(0.0F);
  return positions_[index];
}

void LineRenderer::SetPositions(const std::vector<glm::vec3>& positions) {
  // Two positions given to a five-point line leave its last three alone.
  const std::size_t n = std::min(positions.size(), positions_.size());
  std::copy_n(positions.begin(), n, positions_.begin());
}

}  // namespace tarn::engine
