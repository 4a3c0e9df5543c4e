/*
 * Routes a named call by the target's run-time type; an object that is neither Component nor
 * GameObject is ignored.
 */
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui::detail {

void SendPersistentMessage(Object& target, std::string_view method) {
  if (auto* component = dynamic_cast<Component*>(&target)) {
    component->HandleMessage(method);
  } else if (auto* go = dynamic_cast<GameObject*>(&target)) {
    go->SendMessage(method);
  }
}

}  // namespace tarn::engine::ui::detail
