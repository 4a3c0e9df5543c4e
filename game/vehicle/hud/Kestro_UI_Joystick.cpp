/*
 * Converts a drag on the joystick into a vector of length one at most and moves the handle to
 * match. Letting go, enabling and disabling all return both to the centre.
 */
#include "game/vehicle/hud/Kestro_UI_Joystick.h"

#include "engine/math/Math.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace tarn {

void Kestro_UI_Joystick::OnDrag(engine::ui::PointerEventData& eventData) {
  const engine::ui::RectTransform* background = backgroundSprite.Get();
  if (background == nullptr) return;
  const engine::Rect area = background->rect();
  const float radius = area.width * 0.5f;
  // A background with no width would otherwise cause a division by zero below.
  if (radius <= 0.0f) return;
  const engine::Camera* camera = eventData.pressEventCamera();
  const glm::vec2 center = area.center();
  joystickPosition = engine::ui::RectTransformUtility::WorldToScreenPoint(
      camera, background->transform()->TransformPoint(glm::vec3(center, 0.0f)));
  // In the background's own units, so the canvas scale does not change the reach.
  glm::vec2 local{0.0f};
  if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*background, eventData.position,
                                                                            camera, local))
    return;
  const glm::vec2 direction = local - center;
  // With a radius of 100, an offset of (50, 0) gives (0.5, 0), while (300, 0) is cut to (1, 0).
  inputVector = engine::Distance(direction, glm::vec2(0.0f)) > radius ? engine::Normalize(direction)
                                                                      : direction / radius;
  if (engine::ui::RectTransform* handle = handleSprite.Get())
    handle->SetAnchoredPosition(inputVector * radius);
}

// Clears the vector even when no handle is set, so readers never keep a stale input.
void Kestro_UI_Joystick::ResetStick() {
  inputVector = glm::vec2(0.0f);
  if (engine::ui::RectTransform* handle = handleSprite.Get()) handle->SetAnchoredPosition(glm::vec2(0.0f));
}

void Kestro_UI_Joystick::OnPointerUp(engine::ui::PointerEventData&) { ResetStick(); }
void Kestro_UI_Joystick::OnEnable() { ResetStick(); }
void Kestro_UI_Joystick::OnDisable() { ResetStick(); }

}  // namespace tarn
