/*
 * Lets a component decide what a click on a mode button does. Awake hands the component to its
 * button, which from then on passes clicks to OnButtonClick instead of selecting directly. The
 * career version blocks its button once the career is complete, and checks again on each click.
 */
#include "game/ui/menu/ModeButtonCustomBehaviour.h"

#include "engine/ui/Button.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/CareerManagerService.h"
#include "game/ui/menu/ModeSelectionPanel.h"

namespace tarn {

void ModeButtonCustomBehaviour::Awake() {
  if (ModeSelectionButton* target = Target()) target->SetCustomBehaviour(this);
  OnCreated();
}

bool CareerModeButtonBehaviour::IsCareerComplete(bool& known) {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  known = career != nullptr && career->ProgressModel != nullptr;
  return known && career->ProgressModel->isComplete;
}

void CareerModeButtonBehaviour::OnEnable() {
  bool known = false;
  const bool complete = IsCareerComplete(known);
  engine::GameObject* blocker = _blocker.Get();
  // While the progress is unknown the button's interactable state is left as it was.
  if (!known) {
    if (blocker != nullptr) blocker->SetActive(false);
    return;
  }
  if (blocker != nullptr) blocker->SetActive(complete);
  if (ModeSelectionButton* target = Target())
    if (engine::ui::Button* button = target->Button()) button->SetInteractable(!complete);
}

void CareerModeButtonBehaviour::OnButtonClick() {
  bool known = false;
  if (IsCareerComplete(known)) return;
  if (ModeSelectionButton* target = Target()) target->Select();
}

}  // namespace tarn
