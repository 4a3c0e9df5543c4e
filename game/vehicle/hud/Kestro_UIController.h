#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn::engine::ui {
class Button;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

// An on-screen pressure button or slider, read by the mobile input stage. A button
// ramps its input up while held (sensitivity per second) and down when let go
// (gravity per second); a slider gives its value while held. A control that is not
// interactable gives nothing.
class Kestro_UIController : public engine::Component,
                            public engine::ui::IPointerDownHandler,
                            public engine::ui::IPointerUpHandler {
 public:
  engine::Ref<engine::ui::Button> button;  // taken from the same object
  engine::Ref<engine::ui::Slider> slider;  // taken from the same object
  float input = 0.0f;                      // 0..1
  float sensitivity = 5.0f;                // input per second while held
  float gravity = 5.0f;                    // input per second after release
  bool isPressing = false;

  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void ResetInput();
};

}  // namespace tarn
