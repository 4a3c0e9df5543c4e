#pragma once

#include "engine/core/Object.h"

namespace tarn {

class ModeSelectionButton;

// Takes over the click of a mode button. It registers itself with its button when
// created; a subclass decides in OnButtonClick whether to go on (Target()->Select()).
class ModeButtonCustomBehaviour : public engine::Component {
 public:
  engine::Ref<ModeSelectionButton> _target;

  virtual void OnCreated() {}
  virtual void OnButtonClick() = 0;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 protected:
  ModeSelectionButton* Target() const { return _target.Get(); }
};

// The career button: blocked once the whole career is completed.
class CareerModeButtonBehaviour : public ModeButtonCustomBehaviour {
 public:
  engine::Ref<engine::GameObject> _blocker;  // drawn over the button while the career is complete

  void OnButtonClick() override;
  void OnEnable() override;

 private:
  // The career is known and completed. Without a career service, or before its
  // progress is loaded, the career counts as open.
  static bool IsCareerComplete(bool& known);
};

}  // namespace tarn
