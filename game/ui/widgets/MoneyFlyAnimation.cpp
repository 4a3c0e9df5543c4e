/*
 * Flies bursts of icons from one point to another. Create takes a burst from the pool, lists it as
 * active and starts Play; Play runs a two-phase tween, hides the burst and calls back into Finish,
 * which returns it to the pool and tells the caller. MoneyFlyAnimation::OnDisable takes back the
 * bursts still in the air. Awake must run before Create, which does nothing without a pool, not
 * even call onComplete.
 */
#include "game/ui/widgets/MoneyFlyAnimation.h"

#include <algorithm>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

// ---- one burst ----

void MoneyFlyElement::Initialize() {
  _localPositions.clear();
  for (const auto& icon : _elements) {
    const engine::ui::RectTransform* rect = icon.Get();
    // An empty icon still gets an entry, so that index i means the same icon in both lists.
    _localPositions.push_back(rect != nullptr ? rect->transform()->localPosition() : glm::vec3(0.0F));
  }
  _isInitialized = true;
}

void MoneyFlyElement::Play(const glm::vec3& from, const glm::vec3& to, float moveDuration,
                           std::function<void()> onComplete) {
  // The designed places must be read before the icons are gathered at the centre below; a reused
  // burst keeps those from its first play.
  if (!_isInitialized) Initialize();
  // Ends an earlier flight first, so that it cannot go on moving the icons being reset here.
  _animationTween.Kill();
  transform()->SetPosition(from);
  for (const auto& icon : _elements)
    if (engine::ui::RectTransform* rect = icon.Get()) rect->transform()->SetLocalPosition(glm::vec3(0.0F));
  gameObject()->SetActive(true);

  engine::Sequence sequence = engine::Tweens::Sequence();
  // Phase one: every icon from the centre to its designed place, all at once.
  bool first = true;
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    engine::ui::RectTransform* rect = _elements[i].Get();
    if (rect == nullptr) continue;
    engine::Tweener spring = engine::TweenLocalMove(*rect->transform(), _localPositions[i], _explodeDuration);
    if (first) {
      // Append starts a new phase and Join runs beside it. Three icons give one append and two
      // joins per phase, so the whole lasts _explodeDuration plus moveDuration. Empty icons are
      // skipped, hence a flag instead of testing for index 0.
      sequence.Append(spring);
    } else {
      sequence.Join(spring);
    }
    first = false;
  }
  // Phase two, after it: every icon to the target, all at once.
  first = true;
  for (const auto& icon : _elements) {
    engine::ui::RectTransform* rect = icon.Get();
    if (rect == nullptr) continue;
    // The target is a world position, like the start given to SetPosition, whereas the spring in
    // phase one moves in the burst's local space.
    engine::Tweener flight = engine::TweenMove(*rect->transform(), to, moveDuration);
    if (first) {
      sequence.Append(flight);
    } else {
      sequence.Join(flight);
    }
    first = false;
  }
  // A weak handle instead of a bare this: if the burst is destroyed before the tween completes,
  // the callback finds it empty and returns.
  engine::Ref<MoneyFlyElement> self(this);
  sequence.SetTarget(this).OnComplete([self, done = std::move(onComplete)] {
    MoneyFlyElement* element = self.Get();
    if (element == nullptr) return;
    element->gameObject()->SetActive(false);
    if (done) done();
  });
  _animationTween = sequence;
}

void MoneyFlyElement::StopAnimation() { _animationTween.Kill(); }

void MoneyFlyElement::OnDisable() { StopAnimation(); }

// ---- the bursts ----

void MoneyFlyAnimation::Awake() {
  // No get, release or destroy actions: a burst shows itself when it plays and hides
  // itself when it lands.
  _itemsPool = std::make_unique<ObjectPool<MoneyFlyElement>>(
      [this] { return MakeElement(); }, nullptr, nullptr, nullptr, true, PoolCapacity, PoolMaxSize);
}

MoneyFlyElement* MoneyFlyAnimation::MakeElement() {
  if (_elementTemplate == nullptr) return nullptr;
  engine::Transform* root = _elementsRoot ? _elementsRoot.Get() : transform();
  engine::GameObject* made = engine::Instantiate(*_elementTemplate, root);
  MoneyFlyElement* element = made != nullptr ? made->GetComponent<MoneyFlyElement>() : nullptr;
  // A copy without the component could not be played or pooled, so it is removed and Create
  // reports the null.
  if (element == nullptr && made != nullptr) engine::Destroy(made);
  return element;
}

void MoneyFlyAnimation::Create(const glm::vec3& startPosition, const glm::vec3& targetPosition,
                               std::function<void()> onComplete) {
  if (_itemsPool == nullptr) return;
  MoneyFlyElement* element = _itemsPool->Get();
  if (element == nullptr) {
    engine::Debug::LogError("[MoneyFlyAnimation] The burst template holds no MoneyFlyElement; no coins fly",
                            this);
    return;
  }
  _activeElements.emplace_back(element);
  engine::Ref<MoneyFlyAnimation> self(this);
  engine::Ref<MoneyFlyElement> flying(element);
  element->Play(startPosition, targetPosition, _animationDuration,
                [self, flying, done = std::move(onComplete)] {
                  MoneyFlyAnimation* owner = self.Get();
                  MoneyFlyElement* landed = flying.Get();
                  if (owner != nullptr && landed != nullptr) owner->Finish(landed, done);
                });
}

void MoneyFlyAnimation::Finish(MoneyFlyElement* element, const std::function<void()>& onComplete) {
  // The burst is back in the pool and off the active list before the caller is told, so onComplete
  // may start another burst and reuse this one.
  _itemsPool->Release(element);
  std::erase_if(_activeElements, [element](const engine::Ref<MoneyFlyElement>& active) {
    // Entries whose burst was destroyed are dropped on the same pass.
    return active.Get() == element || !active;
  });
  if (onComplete) onComplete();
}

void MoneyFlyAnimation::OnDisable() {
  if (_itemsPool == nullptr) return;
  for (const auto& active : _activeElements) {
    MoneyFlyElement* element = active.Get();
    if (element == nullptr) continue;
    // Landed bursts have already left the list through Finish, so none is released twice. Hiding
    // the burst kills its tween, so the caller's onComplete is not called for it.
    _itemsPool->Release(element);
    element->gameObject()->SetActive(false);  // its flight ends uncompleted
  }
  _activeElements.clear();
}

}  // namespace tarn
