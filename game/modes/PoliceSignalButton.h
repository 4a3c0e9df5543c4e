#pragma once

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
}  // namespace tarn::engine::ui

namespace tarn {

// The driving HUD's siren button: it shows itself when a police car's lights appear, in
// the patrol or with the police car selected, and switches the lights and siren on and
// off. Its state is announced through a static event every police signal listens to.
class PoliceSignalButton : public engine::Component {
 public:
  using PressEvent = engine::Event<bool>;
  static constexpr float FlashAlpha = 0.85f;
  static constexpr float FlashTime = 1.0f;  // s each way

  // Raised with the button's new on/off state on every click and when it shows itself.
  static PressEvent& Press() { return engine::Statics<State>().press; }
  static void RaisePress(bool isOn) {
    PressEvent& press = Press();
    if (press.HasSubscribers()) press.Invoke(isOn);
  }

  bool IsActive = false;
  engine::Ref<engine::ui::Image> signal;
  engine::Ref<engine::ui::Image> fade;
  engine::Color activeColor = engine::Color::white();
  engine::Color defaultColor{0.6f, 0.6f, 0.6f, 1.0f};
  float time = 30.0f;  // s between flashes while on

  bool IsShown() const { return isEnable; }
  void Click();
  void ShowButton();
  // Hidden, it takes no taps.
  void HideButton();
  void SetSettings();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  struct State {
    PressEvent press;
  };
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Button> button;
  bool isEnable = false;
  float currentTime = 0.0f;
  engine::TweenHandle tween;
  engine::ui::PersistentEvent<>::ListenerId _click = 0;
  engine::Subscription _show, _hide;
};

}  // namespace tarn
