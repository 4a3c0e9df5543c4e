#include "game/quests/EventBus.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace tarn {

void EventBus::RemoveFirst(List& list, ListenerKey key) {
  const auto it = std::find_if(list.begin(), list.end(), [key](const Entry& e) { return e.key == key; });
  if (it != list.end()) list.erase(it);
}

// A listener may remove itself while it runs: the next one then moves into its index,
// so the walk stays there and expects one entry fewer. Listeners added meanwhile wait
// for the next event.
void EventBus::InvokeList(List& list, const IEventBusEvent& event) {
  std::size_t count = list.size();
  if (count == 0) return;
  std::size_t index = 0;
  while (true) {
    if (index >= list.size()) return;  // more removed than the walk can account for
    // A copy: the listener may remove its own entry while it runs.
    const std::function<void(const IEventBusEvent&)> call = list[index].call;
    call(event);
    if (index + 1 >= count) return;
    if (list.size() < count)
      --count;
    else
      ++index;
  }
}

tarn::EventBus& QuestsContext::EventBus() { return engine::Statics<tarn::EventBus>(); }

}  // namespace tarn
