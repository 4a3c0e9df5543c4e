/*
 * Decides whether the mouse is orbiting the camera, remembering between calls whether the current
 * left press began away from controls.
 */
#include "game/ui/input/MouseOrbitInput.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace tarn {

namespace {

struct MouseOrbitInputState {
  bool leftDragging = false;
  std::vector<engine::ui::RaycastResult> raycastResults;  // reused every ask
};

}  // namespace

bool MouseOrbitInput::IsOrbiting() {
  using engine::Input;
  bool& dragging = engine::Statics<MouseOrbitInputState>().leftDragging;
  if (Input::GetMouseButtonDown(0)) {
    // Decided only at the press: a drag begun on empty space goes on when it crosses a button, and
    // one begun on a button never starts an orbit.
    dragging = !IsPointerOverControl();
    // Pressed and released within the frame: no drag to follow.
    if (!Input::GetMouseButton(0)) dragging = false;
  } else if (!Input::GetMouseButton(0)) {
    dragging = false;
  }
  return dragging || Input::GetMouseButton(1);
}

bool MouseOrbitInput::IsPointerOverControl() {
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  // With no event system there are no controls to hit, so a left press may start a drag.
  if (events == nullptr) return false;
  auto& hits = engine::Statics<MouseOrbitInputState>().raycastResults;
  hits.clear();
  engine::ui::PointerEventData pointer(events);
  pointer.position = glm::vec2(engine::Input::mousePosition());
  events->RaycastAll(pointer, hits);
  bool over = false;
  for (const engine::ui::RaycastResult& hit : hits) {
    const engine::GameObject* go = hit.gameObject.Get();
    if (go != nullptr && go->GetComponentInParent<engine::ui::Selectable>() != nullptr) {
      over = true;
      break;
    }
  }
  // Drops the hits but leaves the vector's storage for the next call.
  hits.clear();
  return over;
}

}  // namespace tarn
