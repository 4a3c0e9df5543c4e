#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

// The on-screen joystick: a drag on it gives the pointer's offset from the
// background's centre in half-widths of the background, at most one long, and moves
// the handle there.
class Kestro_UI_Joystick : public engine::Component,
                           public engine::ui::IDragHandler,
                           public engine::ui::IPointerUpHandler {
 public:
  engine::Ref<engine::ui::RectTransform> backgroundSprite;
  engine::Ref<engine::ui::RectTransform> handleSprite;  // a child of the background, anchored at its centre
  glm::vec2 inputVector{0.0f};                          // -1..1 on both axes
  glm::vec2 joystickPosition{0.0f};  // screen point of the background's centre at the last drag

  float inputHorizontal() const { return inputVector.x; }
  float inputVertical() const { return inputVector.y; }

  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ResetStick();
};

}  // namespace tarn
