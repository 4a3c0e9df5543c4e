/*
 * Loads the event room settings as a resource and looks them up by quest id.
 */
#include "game/events/room/EventDataSettings.h"

#include "engine/core/Resources.h"

namespace tarn {

const EventGameSettings* EventDataSettings::GetSettingsByEventType(int questID) const {
  // With duplicate ids the first entry wins; the result points into this object's own list.
  for (const EventGameSettings& settings : _eventGameSettings)
    if (settings.QuestID == questID) return &settings;
  return nullptr;
}

std::shared_ptr<EventDataSettings> EventDataSettings::Load(std::string_view path) {
  return engine::Resources::Load<EventDataSettings>(path);
}

}  // namespace tarn
