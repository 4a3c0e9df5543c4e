/*
 * Builds tweens that read and write a transform through a getter and a setter. Positions and
 * scales go through Launch into the generic value tween, while rotations go through Rotate, which
 * chooses between blending Euler angles per axis and multiplying a growing rotation onto the
 * starting one. The rotation cores read their start in Startup, on the first step, so a tween
 * waiting in a delay or a sequence sets off from the rotation held at that moment. The closures
 * keep a plain pointer to the transform, so each path also sets the transform as target, which the
 * core checks before it steps the tween.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/internal/TweenCore.h"

namespace tarn::engine {

namespace {

// T cannot be deduced from a lambda passed as a std::function, so callers name it. The SetTarget
// call is what ties the raw pointer in the closures to the transform's lifetime.
template <class T>
Tweener Launch(Transform& transform, std::function<T()> getter, std::function<void(T)> setter, T to,
               float duration, bool snapping) {
  Tweener t = Tweens::To<T>(std::move(getter), std::move(setter), to, duration);
  return t.SetTarget(&transform).SetSnapping(snapping);
}

// Euler angles blended per axis, written back as a rotation.
class EulerRotateCore final : public detail::ValueTweenCore<glm::vec3> {
 public:
  RotateMode mode = RotateMode::Fast;

 protected:
  bool Startup() override {
    startValue = getter();
    // A relative tween takes endValue as the amount to turn, not as a destination.
    if (relative) {
      changeValue = endValue;
    } else if (mode == RotateMode::Fast) {
      changeValue = {DeltaAngle(startValue.x, endValue.x), DeltaAngle(startValue.y, endValue.y),
                     DeltaAngle(startValue.z, endValue.z)};
    } else {
      // Keeps the whole numeric difference, so going from 350 to 10 turns by -340 and an end value
      // of 720 gives full turns.
      changeValue = endValue - startValue;
    }
    return true;
  }
};

// A rotation added about fixed world axes or the object's own axes.
class AxisAddRotateCore final : public detail::TweenCore {
 public:
  std::function<glm::quat()> getter;
  std::function<void(glm::quat)> setter;
  glm::vec3 change{0.0F};
  bool local = true;

  void ReleaseCallbacks() override {
    TweenCore::ReleaseCallbacks();
    getter = {};
    setter = {};
  }

 protected:
  bool Startup() override {
    // The start is read once and each Render builds on it instead of on the current rotation, so
    // steps do not accumulate error and a rewind to 0 gives the start back.
    start_ = getter();
    return true;
  }
  void Render(float eased, int loopIndex) override {
    // Incremental loops add the turns already made: with a change of 90 degrees, halfway through
    // loop index 2 the factor is 2.5 and the added angle 225.
    const float turns = eased + (loopType == LoopType::Incremental ? static_cast<float>(loopIndex) : 0.0F);
    const glm::quat add = Euler(change * turns);
    // Multiplying on the right turns about the object's own axes, on the left about the fixed axes
    // of the space the getter reads, which is the parent's for a local rotation.
    setter(local ? start_ * add : add * start_);
  }

 private:
  glm::quat start_{1.0F, 0.0F, 0.0F, 0.0F};
};

Tweener Rotate(Transform& transform, const glm::vec3& toEuler, float duration, RotateMode mode, bool world) {
  Transform* t = &transform;
  if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
    auto core = std::make_shared<AxisAddRotateCore>();
    // The world flag picks which rotation is read and written, while the mode separately picks the
    // axes of the added turn, so all four pairings are valid.
    if (world) {
      core->getter = [t] { return t->rotation(); };
      core->setter = [t](glm::quat q) { t->SetRotation(q); };
    } else {
      core->getter = [t] { return t->localRotation(); };
      core->setter = [t](glm::quat q) { t->SetLocalRotation(q); };
    }
    core->change = toEuler;
    core->local = mode == RotateMode::LocalAxisAdd;
    // These cores do not pass through Tweens::To, so the clamp of a negative duration is repeated
    // here.
    core->duration = std::max(0.0F, duration);
    return TweenAccess::Launch(std::move(core)).SetTarget(t);
  }
  auto core = std::make_shared<EulerRotateCore>();
  if (world) {
    core->getter = [t] { return t->eulerAngles(); };
    core->setter = [t](glm::vec3 e) { t->SetRotation(Euler(e)); };
  } else {
    core->getter = [t] { return t->localEulerAngles(); };
    core->setter = [t](glm::vec3 e) { t->SetLocalRotation(Euler(e)); };
  }
  core->endValue = toEuler;
  core->mode = mode;
  core->duration = std::max(0.0F, duration);
  return TweenAccess::Launch(std::move(core)).SetTarget(t);
}

// Getter and setter of one axis of a position.
template <int Axis, bool World>
Tweener MoveAxis(Transform& transform, float to, float duration, bool snapping) {
  // The closures outlive this call, so they capture the pointer by value.
  Transform* t = &transform;
  return Launch<float>(
      transform, [t] { return (World ? t->position() : t->localPosition())[Axis]; },
      [t](float v) {
        // The full position is read again at each step and one component replaced, so an X and a Y
        // tween with different eases can run on one transform together.
        glm::vec3 p = World ? t->position() : t->localPosition();
        p[Axis] = v;
        if constexpr (World) {
          t->SetPosition(p);
        } else {
          t->SetLocalPosition(p);
        }
      },
      to, duration, snapping);
}

}  // namespace

Tweener TweenMove(Transform& transform, const glm::vec3& to, float duration, bool snapping) {
  Transform* t = &transform;
  return Launch<glm::vec3>(
      transform, [t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, to, duration,
      snapping);
}
Tweener TweenMoveX(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<0, true>(transform, to, duration, snapping);
}
Tweener TweenMoveY(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<1, true>(transform, to, duration, snapping);
}
Tweener TweenMoveZ(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<2, true>(transform, to, duration, snapping);
}

Tweener TweenLocalMove(Transform& transform, const glm::vec3& to, float duration, bool snapping) {
  Transform* t = &transform;
  return Launch<glm::vec3>(
      transform, [t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, to,
      duration, snapping);
}
Tweener TweenLocalMoveX(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<0, false>(transform, to, duration, snapping);
}
Tweener TweenLocalMoveY(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<1, false>(transform, to, duration, snapping);
}
Tweener TweenLocalMoveZ(Transform& transform, float to, float duration, bool snapping) {
  return MoveAxis<2, false>(transform, to, duration, snapping);
}

Tweener TweenRotate(Transform& transform, const glm::vec3& toEuler, float duration, RotateMode mode) {
  return Rotate(transform, toEuler, duration, mode, true);
}
Tweener TweenLocalRotate(Transform& transform, const glm::vec3& toEuler, float duration, RotateMode mode) {
  return Rotate(transform, toEuler, duration, mode, false);
}

Tweener TweenScale(Transform& transform, const glm::vec3& to, float duration) {
  Transform* t = &transform;
  return Launch<glm::vec3>(
      transform, [t] { return t->localScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); }, to, duration,
      false);
}
Tweener TweenScale(Transform& transform, float to, float duration) {
  // One factor is spread over all three axes, so a non-uniform scale blends towards a uniform one.
  return TweenScale(transform, glm::vec3(to), duration);
}

}  // namespace tarn::engine
