#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class ModeButtonCustomBehaviour;

// One mode button of the mode selection screen. A custom behaviour, when set, takes
// over its click and calls Select itself to go on with the selection.
class ModeSelectionButton : public engine::Component {
 public:
  engine::Event<ModeSelectionButton*> OnSelected;
  ModeType _targetMode = ModeType::None;
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<ModeButtonCustomBehaviour> _customBehaviour;

  ModeType TargetMode() const { return _targetMode; }
  engine::ui::Button* Button() const;
  void SetCustomBehaviour(ModeButtonCustomBehaviour* behaviour);
  // Raises OnSelected with this button.
  void Select() { OnSelected(this); }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnClick();

  engine::Ref<engine::ui::Button> _bound;
  std::uint64_t _listener = 0;
};

// The panel of mode buttons: it offers the modes it is given, in their order, and
// reports the mode of the button pressed or its close.
class ModeSelectionPanel : public engine::Component {
 public:
  engine::Event<ModeType> OnModeSelected;
  engine::Event<> OnClose;
  engine::Ref<engine::ui::Button> _closeButton;
  std::vector<engine::Ref<ModeSelectionButton>> _buttons;  // at most one per mode

  // Shows the buttons of `modes` in that order at the front of their row and hides the
  // rest; modes without a button are skipped. False, filling nothing, when two buttons
  // stand for the same mode.
  bool Initialize(const std::vector<ModeType>& modes);
  void Show();
  void Hide();

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Unbind();

  engine::Ref<engine::ui::Button> _boundClose;
  std::uint64_t _closeListener = 0;
  std::vector<engine::Subscription> _buttonSubscriptions;
};

}  // namespace tarn
