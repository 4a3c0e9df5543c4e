/*
 * Takes an element through its show and hide states and moves a rectangle between two reference
 * layouts. Show and Hide raise the in-between state, then hand the subclass a callback that raises
 * the final state and calls the caller back. The retractable subclass gives that callback to a
 * tween sequence; the immediate variants raise the final state and copy the layout without a
 * tween.
 */
#include "game/ui/widgets/ShowableElement.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/tween/UiTweens.h"

namespace tarn {

// An initial state other than Shown or Hidden raises nothing and leaves the state at None.
void ShowableElement::Awake() {
  if (_initialState == ShowableState::Hidden) {
    Raise(ShowableState::Hidden);
    HiddenImmediately();
  } else if (_initialState == ShowableState::Shown) {
    Raise(ShowableState::Shown);
    ShownImmediately();
  }
}

void ShowableElement::OnValidate() {
  if (_initialState != ShowableState::Shown && _initialState != ShowableState::Hidden)
    _initialState = ShowableState::Hidden;
}

void ShowableElement::Raise(ShowableState state) {
  // Stored before the event, so a listener that asks for State() gets the new value.
  _state = state;
  OnStateChanged.Invoke(state);
}

void ShowableElement::Show(Callback onComplete) {
  if (_state == ShowableState::Showing || _state == ShowableState::Shown) {
    // Already on its way: the caller hears "done" although the motion may still run.
    if (onComplete) onComplete();
    return;
  }
  // Raised before the motion begins, so a subclass that completes at once still ends in Shown and
  // not in Showing.
  Raise(ShowableState::Showing);
  BeginShowing([this, onComplete = std::move(onComplete)] {
    Raise(ShowableState::Shown);
    if (onComplete) onComplete();
  });
}

void ShowableElement::Hide(Callback onComplete) {
  if (_state == ShowableState::Hiding || _state == ShowableState::Hidden) {
    if (onComplete) onComplete();
    return;
  }
  Raise(ShowableState::Hiding);
  BeginHiding([this, onComplete = std::move(onComplete)] {
    Raise(ShowableState::Hidden);
    if (onComplete) onComplete();
  });
}

void ShowableElement::SwitchState() {
  // None, Hiding and Hidden all lead to Show, so a switch in the middle of hiding turns the
  // element back.
  if (_state != ShowableState::Showing && _state != ShowableState::Shown) {
    Show();
  } else {
    Hide();
  }
}

void ShowableElement::ShowImmediate() {
  Raise(ShowableState::Shown);
  ShownImmediately();
}

void ShowableElement::HideImmediate() {
  Raise(ShowableState::Hidden);
  HiddenImmediately();
}

void ShowableElement::SetState(ShowableState state) { Raise(state); }

// ---- retractable ----

void RetractableUIElement::BeginShowing(Callback onComplete) { MoveTo(_showOptions, std::move(onComplete)); }
void RetractableUIElement::BeginHiding(Callback onComplete) { MoveTo(_hideOptions, std::move(onComplete)); }
void RetractableUIElement::ShownImmediately() { CopyLayout(_showOptions); }
void RetractableUIElement::HiddenImmediately() { CopyLayout(_hideOptions); }

// The completion callback captures this element, so the tween must not outlive it.
void RetractableUIElement::OnDestroy() { _moveTween.Kill(false); }

void RetractableUIElement::MoveTo(const RetractableUIOptions& options, Callback onComplete) {
  // The interrupted move never reports completion: its caller was overtaken.
  _moveTween.Kill(false);
  engine::ui::RectTransform* rect = _rectTransform.Get();
  engine::ui::RectTransform* target = options.position.Get();
  if (rect == nullptr || target == nullptr) {
    engine::Debug::LogError("RetractableUIElement needs its own and the target rectangle", this);
    return;
  }
  const float d = options.duration;
  const engine::Ease ease = options.ease;
  // The four joined tweens run side by side for the same time, and the callback sits on the
  // sequence, so it reports once for all of them.
  _moveTween = engine::Tweens::Sequence();
  _moveTween.SetTarget(this)
      .Join(engine::TweenAnchorMax(*rect, target->anchorMax(), d).SetEase(ease))
      .Join(engine::TweenAnchorMin(*rect, target->anchorMin(), d).SetEase(ease))
      .Join(engine::TweenSizeDelta(*rect, target->sizeDelta(), d).SetEase(ease))
      .Join(engine::TweenAnchorPos(*rect, target->anchoredPosition(), d).SetEase(ease))
      .OnComplete(std::move(onComplete));
}

void RetractableUIElement::CopyLayout(const RetractableUIOptions& options) {
  engine::ui::RectTransform* rect = _rectTransform.Get();
  const engine::ui::RectTransform* from = options.position.Get();
  if (rect == nullptr || from == nullptr) return;
  // Anchors go first, because offsets, size and position are measured from them.
  rect->SetAnchorMin(from->anchorMin());
  rect->SetAnchorMax(from->anchorMax());
  rect->SetOffsetMin(from->offsetMin());
  rect->SetOffsetMax(from->offsetMax());
  rect->SetSizeDelta(from->sizeDelta());
  rect->SetAnchoredPosition(from->anchoredPosition());
}

}  // namespace tarn
