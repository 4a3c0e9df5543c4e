#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Toggle.h"

namespace tarn {

class ShowableElement;

// The look of a toggle, kept apart from its value so screens can pick their visual.
class ToggleVisualStateController : public engine::Component {
 public:
  // Jumps to the look.
  virtual void SetState(bool isOn) = 0;
  // Animates to the look.
  virtual void ChangeState(bool isOn) = 0;

  bool WantsFrameCallbacks() const override { return false; }
};

// Shows "on" by showing a showable element and "off" by hiding it.
class RetractableToggleVisualController : public ToggleVisualStateController {
 public:
  engine::Ref<ShowableElement> _retractable;

  void SetState(bool isOn) override;
  void ChangeState(bool isOn) override;
};

// A toggle with a pluggable visual; reports the controller with each new value.
class ToggleController : public engine::Component {
 public:
  engine::Event<ToggleController*, bool> OnValueChanged;
  engine::Ref<engine::ui::Toggle> _toggle;
  engine::Ref<ToggleVisualStateController> _visualStateController;  // may be absent

  void SetState(bool isOn);
  void SetStateWithoutNotify(bool isOn);
  void CallChangeState(bool isOn);
  // Animates to the look only when the toggle already holds the value.
  void ChangeState(bool isOn);
  void SetVisualState(bool isOn);
  void ChangeVisualState(bool isOn);

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnToggleChanged(bool isOn);

  engine::Ref<engine::ui::Toggle> _listenedToggle;
  std::uint64_t _listener = 0;
};

}  // namespace tarn
