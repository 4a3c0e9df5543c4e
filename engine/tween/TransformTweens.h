#pragma once

// Tween shorthands on transforms. Each tween takes the transform as its target:
// it dies with the transform and Tweens::Kill(transform) finds it.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/Tween.h"

namespace tarn::engine {

class Transform;

Tweener TweenMove(Transform& transform, const glm::vec3& to, float duration, bool snapping = false);
// One axis only; the others keep whatever they hold at each step.
Tweener TweenMoveX(Transform& transform, float to, float duration, bool snapping = false);
Tweener TweenMoveY(Transform& transform, float to, float duration, bool snapping = false);
Tweener TweenMoveZ(Transform& transform, float to, float duration, bool snapping = false);

Tweener TweenLocalMove(Transform& transform, const glm::vec3& to, float duration, bool snapping = false);
Tweener TweenLocalMoveX(Transform& transform, float to, float duration, bool snapping = false);
Tweener TweenLocalMoveY(Transform& transform, float to, float duration, bool snapping = false);
Tweener TweenLocalMoveZ(Transform& transform, float to, float duration, bool snapping = false);

// Euler angles in degrees, read from the transform when the tween starts.
Tweener TweenRotate(Transform& transform, const glm::vec3& toEuler, float duration,
                    RotateMode mode = RotateMode::Fast);
Tweener TweenLocalRotate(Transform& transform, const glm::vec3& toEuler, float duration,
                         RotateMode mode = RotateMode::Fast);

Tweener TweenScale(Transform& transform, const glm::vec3& to, float duration);
Tweener TweenScale(Transform& transform, float to, float duration);

}  // namespace tarn::engine
