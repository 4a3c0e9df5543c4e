/*
 * Ties one step of a stepped quest screen to its quest: the step looks the quest up by id, passes
 * score and goal to its view, and picks one of three looks for it. The step's Init has to run
 * before the other queries can find a quest, because it stores the model they go through. The view
 * keeps its own copy of the step data, and later state switches take their backgrounds from that
 * copy.
 */
#include "game/ui/ChristmasSteps.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/ui/LiveQuestModel.h"
#include "game/ui/widgets/ProgressBar.h"

namespace tarn {

// Sets sprites and progress only; the panels and the visibility of the icons stay as they were
// until a state switch follows. An empty widget reference skips just that part.
void UIChristmasStep::Init(const StepData& stepData, int score, int goal) {
  data = stepData;
  if (engine::ui::Image* icon = _itemIconField.Get()) icon->SetSprite(data.ItemIcon);
  if (engine::ui::Image* icon = _selectIcon.Get()) icon->SetSprite(data.SelectItemIcon);
  if (engine::ui::Image* back = _background.Get()) back->SetSprite(data.DefaultBack);
  if (ProgressFiller* filler = _progressFiller.Get())
    filler->UpdateFiller(static_cast<float>(score), static_cast<float>(goal));
}

void UIChristmasStep::ChangeState(ChristmasDayStates state) {
  switch (state) {
    case ChristmasDayStates::Locked:
      SwitchToLockedState();
      break;
    case ChristmasDayStates::Selected:
      SwitchToSelectedState();
      break;
    case ChristmasDayStates::Complete:
      SwitchToCompleteState();
      break;
  }
}

void UIChristmasStep::SwitchToLockedState() { Show(data.DefaultBack, false, false, true); }
void UIChristmasStep::SwitchToSelectedState() { Show(data.SelectBack, true, false, false); }
void UIChristmasStep::SwitchToCompleteState() { Show(data.DefaultBack, false, true, false); }

// Each state sets every part, so nothing of the previous look remains. The two icons exclude each
// other: Selected shows the select icon, while Locked and Complete both show the item icon and
// differ in their panel.
void UIChristmasStep::Show(const engine::SpritePtr& background, bool selected, bool complete, bool locked) {
  if (engine::ui::Image* back = _background.Get()) back->SetSprite(background);
  if (engine::ui::Image* icon = _selectIcon.Get()) icon->SetEnabled(selected);
  if (engine::ui::Image* icon = _itemIconField.Get()) icon->SetEnabled(!selected);
  if (engine::GameObject* panel = _selectPanel.Get()) panel->SetActive(selected);
  if (engine::GameObject* panel = _completePanel.Get()) panel->SetActive(complete);
  if (engine::GameObject* panel = _lockPanel.Get()) panel->SetActive(locked);
}

tarn::Quest* ChristmasStep::Quest() const {
  DailyQuestModel* model = LiveQuestModel(_model);
  return model != nullptr ? model->QuestManager().GetQuest(Data.QuestID) : nullptr;
}

void ChristmasStep::Init() {
  // Stored before Quest() is called, since that reads it.
  _model = GameContext::DailyQuestModel();
  const tarn::Quest* quest = Quest();
  if (quest == nullptr) {
    engine::Debug::LogWarning(engine::FormatString(
        "[ChristmasStep] Quest {0} is not in the quest model: step skipped", Data.QuestID));
    return;
  }
  UIChristmasStep* view = UIStep.Get();
  if (view == nullptr) return;
  // Negative counts from stored records or the catalogue count as 0.
  view->Init(Data, std::max(0, quest->Progress().CurrentScore()), std::max(0, quest->Progress().Goal()));
  // Tested before the active check, so a finished quest shows Complete even while its type is
  // still active.
  if (quest->Progress().IsProgressReached()) {
    view->ChangeState(ChristmasDayStates::Complete);
  } else if (_model->QuestManager().IsQuestActiveNow(Data.QuestType)) {
    view->ChangeState(ChristmasDayStates::Selected);
  } else {
    view->ChangeState(ChristmasDayStates::Locked);
  }
}

bool ChristmasStep::CanFreeStart() const {
  const tarn::Quest* quest = Quest();
  // With 2 free attempts, counts of 0 and 1 pass and 2 does not. With 0 free attempts the clamp
  // matters: a stored -1 reads as 0 and fails, where the raw value would pass.
  return quest != nullptr && std::max(0, quest->AttemptCount()) < Data.FreeAtempts;
}

bool ChristmasStep::IsComplete() const {
  const tarn::Quest* quest = Quest();
  return quest != nullptr && quest->Progress().IsProgressReached();
}

}  // namespace tarn
