#include "game/ui/input/NavigableClickTarget.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

namespace tarn {

void NavigableClickTarget::Ensure(engine::GameObject* object) {
  if (object == nullptr || object->GetComponent<engine::ui::Selectable>() != nullptr) return;
  // A plain hit area: it draws nothing, and a click reaches the object's own handler.
  auto* selectable = object->AddComponent<engine::ui::Selectable>();
  selectable->SetTransition(engine::ui::Selectable::Transition::None);
}

}  // namespace tarn
