/*
 * Passes pointer-down and pointer-up events to two assignable callbacks, handing each the caller's
 * own event object by reference.
 */
#pragma once

#include <functional>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn {

// Turns pointer down and up on an interface element into calls.
class PressReceiver : public engine::ui::UIBehaviour,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler {
 public:
  std::function<void(engine::ui::PointerEventData&)> OnPressDown;
  std::function<void(engine::ui::PointerEventData&)> OnPressUp;

  void OnPointerDown(engine::ui::PointerEventData& eventData) override {
    // An empty std::function throws when called, so an unassigned callback is skipped.
    if (OnPressDown) OnPressDown(eventData);
  }
  void OnPointerUp(engine::ui::PointerEventData& eventData) override {
    if (OnPressUp) OnPressUp(eventData);
  }
};

}  // namespace tarn
