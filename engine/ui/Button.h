#pragma once

#include "engine/ui/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace tarn::engine::ui {

// Raises onClick when clicked or submitted while active and interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  PersistentEvent<> onClick;

  // What a click does.
  void Press();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
};

}  // namespace tarn::engine::ui
