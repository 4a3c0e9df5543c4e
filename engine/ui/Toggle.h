#pragma once

#include <vector>

#include "engine/ui/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace tarn::engine::ui {

class ToggleGroup;

// An on/off control; its graphic (the check mark) shows while it is on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };

  PersistentEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* graphic);
  ToggleTransition toggleTransition() const { return toggleTransition_; }
  void SetToggleTransition(ToggleTransition transition) { toggleTransition_ = transition; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool sendCallback);
  void InternalToggle();
  void SetToggleGroup(ToggleGroup* group, bool setMemberValue);
  void PlayEffect();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  Ref<Graphic> graphic_;
  ToggleTransition toggleTransition_ = ToggleTransition::Fade;
};

// Keeps at most one of its toggles on (exactly one unless switching off is allowed).
class ToggleGroup : public UIBehaviour {
 public:
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  // Turns the others off (with or without their events).
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Without switching off allowed, turns the first toggle on when none is.
  void EnsureValidState();

  void Start() override { EnsureValidState(); }
  void OnEnable() override { EnsureValidState(); }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace tarn::engine::ui
