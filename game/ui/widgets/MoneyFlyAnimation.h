#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/core/data/MultiObjectPool.h"

namespace tarn::engine {
struct Template;
namespace ui {
class RectTransform;
}
}  // namespace tarn::engine

namespace tarn {

// One burst of coin icons: they spring apart from the burst's centre to their
// designed places, then fly together to the target. Hiding the burst ends its flight
// without completing it.
class MoneyFlyElement : public engine::Component {
 public:
  float _explodeDuration = 0.5F;                                  // s of the spring-apart phase
  std::vector<engine::Ref<engine::ui::RectTransform>> _elements;  // the coin icons
  bool _isInitialized = false;
  std::vector<glm::vec3> _localPositions;  // each icon's designed local position
  engine::Sequence _animationTween;

  // Records the icons' designed places; the first Play does it, so a reused burst
  // springs to the same places every time.
  void Initialize();
  // From `from` to `to` (world), the flight taking `moveDuration` seconds after the
  // spring-apart; `onComplete` (may be empty) once the coins have arrived.
  void Play(const glm::vec3& from, const glm::vec3& to, float moveDuration, std::function<void()> onComplete);
  // Ends the flight where it is, without completing it.
  void StopAnimation();

  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

// Plays bursts of coins from where a reward was shown into the money counter. Bursts
// are pooled; several may fly at once. Disabling the owner sends every flying burst
// back to the pool, and their callers are never called back.
class MoneyFlyAnimation : public engine::Component {
 public:
  static constexpr int PoolCapacity = 10;
  static constexpr int PoolMaxSize = 10000;

  engine::Ref<engine::Transform> _elementsRoot;        // parent of the bursts made
  const engine::Template* _elementTemplate = nullptr;  // holds a MoneyFlyElement
  float _animationDuration = 1.0F;                     // s of the flight to the target
  std::unique_ptr<ObjectPool<MoneyFlyElement>> _itemsPool;
  std::vector<engine::Ref<MoneyFlyElement>> _activeElements;

  // Both positions in world space; `onComplete` may be empty.
  void Create(const glm::vec3& startPosition, const glm::vec3& targetPosition,
              std::function<void()> onComplete);

  void Awake() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  MoneyFlyElement* MakeElement();
  void Finish(MoneyFlyElement* element, const std::function<void()>& onComplete);
};

}  // namespace tarn
