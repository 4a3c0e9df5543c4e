#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn {

// The touch panel behind the on-screen controls that orbits the player camera. It
// exists only with on-screen controls, and keeps still while a keyboard or gamepad
// is in use.
class Kestro_UI_Drag : public engine::Component,
                       public engine::ui::IDragHandler,
                       public engine::ui::IEndDragHandler {
 public:
  bool isPressing = false;

  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

  void Awake() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
