/*
 * Derives a spawn row's frame, depth and random points from its two border transforms, with the
 * left one as the reference for everything but the row's width.
 */
#include "game/events/room/ItemSpawnPointInfo.h"

#include "engine/core/Transform.h"
#include "engine/device/Random.h"

namespace tarn {

engine::Transform* ItemSpawnPointInfo::GetHolder() const {
  const engine::Transform* left = _leftBorder.Get();
  return left != nullptr ? left->parent() : nullptr;
}

float ItemSpawnPointInfo::RowZ() const {
  const engine::Transform* left = _leftBorder.Get();
  return left != nullptr ? left->localPosition().z : 0.0f;
}

glm::vec3 ItemSpawnPointInfo::GetRandomLocalPosition() const {
  const engine::Transform* left = _leftBorder.Get();
  const engine::Transform* right = _rightBorder.Get();
  if (left == nullptr) return glm::vec3(0.0f);
  const glm::vec3 l = left->localPosition();
  // Without a right border the row shrinks to the left border's x.
  const float r = right != nullptr ? right->localPosition().x : l.x;
  const float t = engine::Random::Range(0.0f, 1.0f);
  // With borders at x = -3 and 3, a draw of 0.25 gives -1.5.
  return {l.x + (r - l.x) * t, l.y, l.z};
}

}  // namespace tarn
