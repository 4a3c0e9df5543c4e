#pragma once

// One spawn row across a road piece, between two border points that share a holder.
// The spawner asks each row once for its holder, its z and a random point on it.

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

struct ItemSpawnPointInfo {
  engine::Ref<engine::Transform> _leftBorder;
  engine::Ref<engine::Transform> _rightBorder;

  // The left border's parent: the frame the row is given in.
  engine::Transform* GetHolder() const;
  // The left border's local z (m).
  float RowZ() const;
  // A fresh point between the borders at each call: x drawn along the row, the left
  // border's y and z.
  glm::vec3 GetRandomLocalPosition() const;
};

}  // namespace tarn
