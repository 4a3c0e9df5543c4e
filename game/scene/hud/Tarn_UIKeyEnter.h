#pragma once

#include <string>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

// Presses the button on its object when the named input button goes down.
class Tarn_UIKeyEnter : public engine::Component {
 public:
  std::string inputName = "Submit";

  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::ui::Button> button;
  bool _undefined = false;
};

// Template components of the HUD family that carry no behaviour.
class Tarn_UICountDown : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class Tarn_UIHorn : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

// References nothing reads.
class Tarn_UIOptionsHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> pausedMenu, pausedButtons, optionsMenu, restartButton;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
