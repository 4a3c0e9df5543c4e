#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "game/scene/hud/IPanel.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
}  // namespace tarn::engine::ui

namespace tarn {

class MainUIController;

// How a panel shows and hides itself.
class PanelBehaviour : public engine::Component {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

// Shows by activating its panel object; a canvas group, when set, blocks taps only
// while shown.
class BasicPanelBehaviour : public PanelBehaviour {
 public:
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;

  void Show() override;
  void Hide() override;
};

enum class BasicPanelType : std::int32_t { None = 0 };

// A registrable panel that forwards to its behaviour. It never registers itself.
class BasicPanel : public engine::Component, public IPanel {
 public:
  BasicPanelType _type = BasicPanelType::None;
  engine::Ref<PanelBehaviour> _behaviour;

  BasicPanelType Type() const { return _type; }
  void Show();
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }
};

// The pause screen: resume, restart, settings and main menu, each handled by the
// scene's main UI. It is in the main UI's registry for as long as it exists.
class PausePanel : public engine::Component, public IPanel {
 public:
  engine::Ref<PanelBehaviour> _panelBehaviour;
  engine::Ref<engine::ui::Button> _closeButton;
  engine::Ref<engine::ui::Button> _resumeButton;
  engine::Ref<engine::ui::Button> _restartButton;
  engine::Ref<engine::ui::Button> _optionsButton;
  engine::Ref<engine::ui::Button> _mainMenuButton;

  void Show();
  void Hide();
  // The live-event mode and online rooms hide the restart.
  void SetRestartButtonState(bool isActive);

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<tarn::MainUIController> _mainUIController;
};

}  // namespace tarn
