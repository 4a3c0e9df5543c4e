/*
 * Lowers an event HUD piece by OffsetY when the component wakes; Attach skips an object that
 * already has one, since two would lower it by 350 units.
 */
#include "game/events/room/EventHudBelowTopPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

void EventHudBelowTopPanel::Attach(engine::Component* view) {
  if (view == nullptr || view->gameObject() == nullptr) return;
  if (view->GetComponent<EventHudBelowTopPanel>() == nullptr)
    view->gameObject()->AddComponent<EventHudBelowTopPanel>();
}

void EventHudBelowTopPanel::Awake() {
  if (auto* rect = GetComponent<engine::ui::RectTransform>())
    rect->SetAnchoredPosition(rect->anchoredPosition() - glm::vec2(0.0f, OffsetY));
}

}  // namespace tarn
