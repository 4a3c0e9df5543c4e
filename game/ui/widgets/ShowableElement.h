#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

enum class ShowableState { None = 0, Showing = 1, Shown = 2, Hiding = 3, Hidden = 4 };

// An interface element that shows and hides, animated or at once. Subclasses do the
// motion and report its end through the callback they are handed.
class ShowableElement : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::Event<ShowableState> OnStateChanged;
  // Editor-set: only Shown and Hidden are meaningful.
  ShowableState _initialState = ShowableState::Hidden;

  ShowableState State() const { return _state; }

  void Show(Callback onComplete = {});
  void Hide(Callback onComplete = {});
  void SwitchState();
  void ShowImmediate();
  void HideImmediate();
  // Announces a state without any visual change.
  void SetState(ShowableState state);

  // The editor's check of the authored initial state.
  void OnValidate();

  void Awake() override;

 protected:
  virtual void BeginShowing(Callback onComplete) = 0;
  virtual void BeginHiding(Callback onComplete) = 0;
  virtual void ShownImmediately() = 0;
  virtual void HiddenImmediately() = 0;

 private:
  void Raise(ShowableState state);
  ShowableState _state = ShowableState::None;
};

// Where a retractable element goes, and how it gets there.
struct RetractableUIOptions {
  // The reference rectangle whose layout is the target.
  engine::Ref<engine::ui::RectTransform> position;
  engine::Ease ease = engine::Ease::Linear;
  float duration = 0.4F;  // s
};

// A panel that slides between a shown and a hidden layout.
class RetractableUIElement : public ShowableElement {
 public:
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  RetractableUIOptions _showOptions;
  RetractableUIOptions _hideOptions;
  engine::Sequence _moveTween;

  RetractableUIElement() { _initialState = ShowableState::Hidden; }

  void OnDestroy() override;

 protected:
  void BeginShowing(Callback onComplete) override;
  void BeginHiding(Callback onComplete) override;
  void ShownImmediately() override;
  void HiddenImmediately() override;

 private:
  void MoveTo(const RetractableUIOptions& options, Callback onComplete);
  void CopyLayout(const RetractableUIOptions& options);
};

}  // namespace tarn
