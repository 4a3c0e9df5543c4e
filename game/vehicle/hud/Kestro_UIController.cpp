/*
 * Turns presses on an on-screen control into an input value. Pointer events only set a flag;
 * LateUpdate then derives the input from it, and enabling or disabling clears both.
 */
#include "game/vehicle/hud/Kestro_UIController.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace tarn {

void Kestro_UIController::Awake() {
  button = GetComponent<engine::ui::Button>();
  slider = GetComponent<engine::ui::Slider>();
}

void Kestro_UIController::OnPointerDown(engine::ui::PointerEventData&) { isPressing = true; }
void Kestro_UIController::OnPointerUp(engine::ui::PointerEventData&) { isPressing = false; }

void Kestro_UIController::ResetInput() {
  input = 0.0f;
  isPressing = false;
  if (engine::ui::Slider* s = slider.Get()) s->SetValue(0.0f);
}

void Kestro_UIController::OnEnable() { ResetInput(); }
void Kestro_UIController::OnDisable() { ResetInput(); }

void Kestro_UIController::LateUpdate() {
  const engine::ui::Button* b = button.Get();
  engine::ui::Slider* s = slider.Get();
  // Also drops the press, so a control that becomes interactable again waits for a new one.
  if ((b != nullptr && !b->interactable()) || (s != nullptr && !s->interactable())) {
    ResetInput();
    return;
  }
  if (s != nullptr) {
    input = isPressing ? s->value() : 0.0f;
    // Writing the value back returns a released slider to zero.
    s->SetValue(input);
  } else {
    const float dt = engine::Time::deltaTime();
    // At sensitivity 5, a 0.02 s frame adds 0.1.
    input += isPressing ? dt * sensitivity : -dt * gravity;
  }
  input = engine::Clamp01(input);
}

}  // namespace tarn
