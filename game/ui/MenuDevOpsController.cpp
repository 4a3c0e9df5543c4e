/*
 * Listens for quest rebuilds while enabled. Each rebuild resets the event button and then runs
 * Init, which passes on the IDs of quests that are active now.
 */
#include "game/ui/MenuDevOpsController.h"

#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/ui/DevOpsEventButtonPosition.h"

namespace tarn {

void MenuDevOpsController::OnEnable() {
  _reinit = GameContext::OnReinitQuests().Subscribe([this] { Rebuild(); });
}

void MenuDevOpsController::OnDisable() { _reinit.Reset(); }

void MenuDevOpsController::Rebuild() {
  // The reset comes first because Init returns early when no quest is active, and the old
  // placement would then stay.
  if (DevOpsEventButtonPosition* position = _devOpsEventButtonPosition.Get()) position->SetReset();
  Init();
}

void MenuDevOpsController::Init() {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr || !model->IsAnyQuestActiveNow()) return;
  DevOpsEventButtonPosition* position = _devOpsEventButtonPosition.Get();
  if (position == nullptr) return;
  for (const auto& quest : model->Quests())
    if (model->IsQuestActiveNow(quest->Type())) position->Init(quest->Quest().ID());
}

}  // namespace tarn
