#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn {

// The "Dev" button's receiver: a tap, or F12, shows the hidden menu or hides it.
class HiddenMenuButton : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  static void Toggle();

  void Awake() override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }
};

}  // namespace tarn
