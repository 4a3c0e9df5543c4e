/*
 * Places at most one event button under this object. Init finds the quest's record, loads the
 * template it names and keeps the instance only if it carries the button component; SetReset
 * destroys it and frees the place for another Init.
 */
#include "game/ui/DevOpsEventButtonPosition.h"

#include <string>

#include "engine/core/Resources.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleService.h"
#include "game/ui/EventMainMenuButton.h"

namespace tarn {

namespace {

bool WeeklyEventsOn() {
  // A missing service or remote data that has not been set counts as off, so a button can still be
  // placed then.
  const TleService* service = ServiceContext::TleService();
  return service != nullptr && service->TleRemoteData.has_value() && service->TleRemoteData->IsEnable;
}

}  // namespace

void DevOpsEventButtonPosition::Init(int questId) {
  if (_buttonObject || WeeklyEventsOn() || !eventMainMenuData) return;
  // The first record with the quest's id decides: each path after the match returns, so a later
  // duplicate is not tried even when the template fails.
  for (const EventMainMenuData::ButtonData& data : eventMainMenuData->ButtonDatas) {
    if (data.ID != questId) continue;
    const engine::Template* prefab = engine::Resources::LoadTemplate(data.ButtonPath);
    if (prefab == nullptr) {
      engine::Debug::LogWarning("[DevOpsEventButtonPosition] No button template '" + data.ButtonPath + "'");
      return;
    }
    engine::GameObject* made = engine::Instantiate(*prefab, transform());
    if (made == nullptr) return;
    tarn::EventMainMenuButton* button = made->GetComponent<tarn::EventMainMenuButton>();
    if (button == nullptr) {
      // Not a button: nothing to keep, and a later quest may still place one.
      engine::Destroy(made);
      return;
    }
    _buttonObject = button;
    return;
  }
}

void DevOpsEventButtonPosition::SetReset() {
  if (tarn::EventMainMenuButton* button = _buttonObject.Get()) engine::Destroy(button->gameObject());
  _buttonObject = {};
}

}  // namespace tarn
