#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Toggle;
}

namespace tarn {

class Kestro_UIController;

// An on-screen button that holds the throttle and the brake pedal together while it
// is pressed, or while its toggle is on.
class UIThrottle : public engine::Component,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler {
 public:
  engine::Ref<Kestro_UIController> _throttle;
  engine::Ref<Kestro_UIController> _brake;
  engine::Ref<engine::ui::Toggle> throttleToggle;  // optional

  void OnClick(bool pressed);

  void OnPointerDown(engine::ui::PointerEventData& eventData) override { OnClick(true); }
  void OnPointerUp(engine::ui::PointerEventData& eventData) override { OnClick(false); }

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::ui::PersistentEvent<bool>::ListenerId _toggleListener = 0;
};

}  // namespace tarn
