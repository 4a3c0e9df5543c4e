#pragma once

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The race HUD's police-signal button. Its click state is announced through a static
// event that every police signal on the road listens to.
class PoliceSignalButton : public engine::Component {
 public:
  using PressEvent = engine::Event<bool>;

  // Raised with the button's new on/off state on every click and when it shows itself.
  static PressEvent& Press() { return engine::Statics<State>().press; }
  static void RaisePress(bool isOn) {
    PressEvent& press = Press();
    if (press.HasSubscribers()) press.Invoke(isOn);
  }

 private:
  struct State {
    PressEvent press;
  };
};

}  // namespace tarn
