#include "engine/ui/EventTrigger.h"

namespace tarn::engine::ui {

PersistentEvent<BaseEventData&>& EventTrigger::AddEntry(EventTriggerType type) {
  Entry e;
  e.eventID = type;
  triggers.push_back(std::move(e));
  return triggers.back().callback;
}

void EventTrigger::Execute(EventTriggerType type, BaseEventData& data) {
  // Entries may be added by a callback; walk by index over the ones there now.
  const std::size_t count = triggers.size();
  for (std::size_t i = 0; i < count && i < triggers.size(); ++i) {
    if (triggers[i].eventID == type) triggers[i].callback.Invoke(data);
  }
}

}  // namespace tarn::engine::ui
