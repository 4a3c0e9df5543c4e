#pragma once

// Small static helpers the racing template ships; the game itself calls none of them.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

#include "engine/physics/Collision.h"

namespace tarn::engine {
class GameObject;
class Renderer;
class Transform;
}  // namespace tarn::engine

namespace tarn {

class Tarn_SetLightmapsManually {
 public:
  Tarn_SetLightmapsManually() = delete;
  // Renderer i of the target's tree takes the light-map index and scale-offset of
  // renderer i of the source's tree (as far as both trees have renderers; a count that
  // differs is logged); with a mask, only renderers whose object is on one of its layers.
  static void AlignLightmaps(engine::GameObject* source, engine::GameObject* target);
  static void AlignLightmaps(engine::GameObject* source, engine::GameObject* target, engine::LayerMask mask);
  // Source and target pairs, each logged as "from <source> to <target>".
  static void AlignLightmaps(const std::vector<std::pair<engine::Renderer*, engine::Renderer*>>& pairs);
};

class Tarn_GetBounds {
 public:
  Tarn_GetBounds() = delete;
  // The centre of the world box around every renderer of the tree but trails; the
  // origin without one.
  static glm::vec3 GetBoundsCenter(const engine::GameObject* object);
};

class Tarn_CalculateAngle {
 public:
  Tarn_CalculateAngle() = delete;
  // The yaw of b's forward minus a's, in degrees within (-180, 180].
  static float CalculateAngle(const glm::quat& a, const glm::quat& b);
};

class Tarn_BoundsExtension {
 public:
  Tarn_BoundsExtension() = delete;
  // Whether `bounds` holds the point of `target` nearest to the transform.
  static bool ContainBounds(const engine::Transform& transform, const engine::Bounds& bounds,
                            const engine::Bounds& target);
};

}  // namespace tarn
