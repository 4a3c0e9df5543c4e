#pragma once

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
}  // namespace tarn::engine::ui

namespace tarn {

// The driving HUD's wings button: hidden until the local player's car attaches a part
// with movable wings, then shown for good; a click asks the wings to toggle and the icon
// shows whether they are on.
class WingsHandler : public engine::Component {
 public:
  static constexpr const char* ButtonName = "WingsBtn";

  // Raised on every click of the button.
  static engine::Event<>& WingsEnable() { return engine::Statics<State>().wingsEnable; }
  // The scene's handler, searched for again while none is cached; null when there is none.
  static WingsHandler* Instance() { return GetInstance(); }
  static WingsHandler* GetInstance();

  // ---- editor-set ----
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;  // the button's panel
  engine::Ref<engine::ui::Image> wings;               // the icon
  engine::Ref<engine::ui::Button> _button;
  engine::Color activeColor{0.3F, 0.85F, 1.0F, 1.0F};
  engine::Color defaultColor = engine::Color::white();

  void ShowButton(bool state);
  void HideButton();
  void SetState(bool value);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct State {
    engine::Event<> wingsEnable;
    engine::Ref<WingsHandler> instance;
  };

  void WingsChange();

  engine::ui::PersistentEvent<>::ListenerId _click = 0;
};

}  // namespace tarn
