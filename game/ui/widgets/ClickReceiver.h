#pragma once

#include <functional>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn {

// Turns a pointer click on an interface element into a call, for screens that need a
// click without a button.
class ClickReceiver : public engine::ui::UIBehaviour, public engine::ui::IPointerClickHandler {
 public:
  std::function<void(engine::ui::PointerEventData&)> OnClikc;
  bool Interactible = true;

  void OnPointerClick(engine::ui::PointerEventData& eventData) override {
    if (Interactible && OnClikc) OnClikc(eventData);
  }
  // Makes the receiver reachable by the controller navigation.
  void Awake() override;
};

}  // namespace tarn
