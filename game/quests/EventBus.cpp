#include "game/quests/EventBus.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace tarn {

void EventBus::RemoveFirst(List& list, ListenerKey key) {
  const auto it = std::find_if(list.begin(), list.end(), [key](const Entry& e) { return e.key == key; });
  if (it != list.end()) list.erase(it);
}

// The walk follows the entries present at the start by id, so a listener that removes
// itself (or others) or adds listeners while it runs never makes the walk skip one.
void EventBus::InvokeList(List& list, const IEventBusEvent& event) {
  if (list.empty()) return;
  std::vector<std::uint64_t> ids;
  ids.reserve(list.size());
  for (const Entry& entry : list) ids.push_back(entry.id);
  std::size_t hint = 0;
  for (const std::uint64_t id : ids) {
    if (hint >= list.size() || list[hint].id != id) {
      const auto it = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
      if (it == list.end()) continue;  // removed during this publication
      hint = static_cast<std::size_t>(it - list.begin());
    }
    // A copy: the listener may remove its own entry while it runs.
    const std::function<void(const IEventBusEvent&)> call = list[hint].call;
    ++hint;
    call(event);
  }
}

tarn::EventBus& QuestsContext::EventBus() { return engine::Statics<tarn::EventBus>(); }

}  // namespace tarn
