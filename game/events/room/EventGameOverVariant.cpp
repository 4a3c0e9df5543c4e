/*
 * Hides the result panel until the run ends, then counts the quest's progress up and offers two
 * ways out. Awake hides the panel and reads the quest's score and goal, so the count-up starts
 * from the values of that moment. Init stores the run's item count, shows the panel and starts the
 * count-up, and both buttons later pass on that same item count. The controller creates the panel
 * ahead of time, so its Init has to finish before CreateGameOverPanel is called.
 */
#include "game/events/room/EventGameOverVariant.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TLEModeController.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/Quest.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"

namespace tarn {

namespace {
constexpr float kRestartCooldown = 3.0f;  // s the restart button rests after a press
}  // namespace

std::string QuestCountText(int count, int goal) { return std::to_string(count) + "/" + std::to_string(goal); }

// From 3 in the save with 4 added and a goal of 5, the steps are "4/5" and then "5/5" with the
// completion; 6 and 7 are never reached. A save already at the goal gives no steps. FinalRoutine
// walks the same values with waits between them.
std::vector<QuestCountStep> QuestCountUpSteps(int inSave, int add, int goal) {
  std::vector<QuestCountStep> steps;
  for (int i = 0; i < add; ++i) {
    const int value = inSave + i + 1;
    if (value < goal) {
      steps.push_back({QuestCountText(value, goal), false});
    } else if (value == goal) {
      steps.push_back({QuestCountText(goal, goal), true});
      break;
    }
  }
  return steps;
}

void EventGameOverVariant::Awake() {
  if (engine::ui::Button* button = _goTomainMenu.Get())
    _menuId = button->onClick.AddListener([this] { OnMainMenuClick(); });
  if (engine::ui::Button* button = _restart.Get())
    _restartId = button->onClick.AddListener([this] { OnRestartClick(); });
  // Alpha alone would leave invisible buttons that still take presses, so raycasts and interaction
  // go off with it.
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(0.0f);
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
  }
  ReadQuest();
  if (Linker* linker = Linker::Instance()) {
    _gameplayHandler = linker->Tarn_GamePlayHandler;
    _tleModeController = linker->EventGameSceneController;
  }
}

Quest* FindRoomQuest(int questId) {
  DailyQuestModel* model = GameContext::DailyQuestModel();
  return model != nullptr ? model->QuestManager().GetQuest(questId) : nullptr;
}

void EventGameOverVariant::ReadQuest() {
  // One template serves every room: without a quest of its own it shows the room's.
  if (MainQuestID < 0) MainQuestID = AdditionalParamsService::OldTLEID();
  // Without a quest both counts keep their values. At their default of 0 the panel shows "0/0" and
  // the count-up shows no step, because each value is past the goal.
  if (const Quest* quest = FindRoomQuest(MainQuestID)) {
    currentCountInSave = quest->Progress().CurrentScore();
    needCollectCount = quest->Progress().Goal();
  }
}

// The listeners capture this panel, so they have to go before it does.
void EventGameOverVariant::OnDestroy() {
  if (engine::ui::Button* button = _goTomainMenu.Get()) button->onClick.RemoveListener(_menuId);
  if (engine::ui::Button* button = _restart.Get()) button->onClick.RemoveListener(_restartId);
  if (_finalRoutine) engine::StopCoroutine(*this, _finalRoutine);
}

void EventGameOverVariant::Init(int collected) {
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(1.0f);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
  }
  // Set before the routine starts: the count-up and both button handlers read it.
  needAddCount = collected;
  if (engine::ui::TextGraphic* text = _itemCountText.Get())
    text->SetText(QuestCountText(currentCountInSave, needCollectCount));
  // A second call while the routine is held refreshes the count and the text but starts no second
  // count-up on the same label.
  if (!_finalRoutine) _finalRoutine = engine::StartCoroutine(*this, FinalRoutine());
}

bool EventGameOverVariant::ButtonsUsable() const {
  const engine::ui::CanvasGroup* group = _canvasGroup.Get();
  return group != nullptr && group->interactable() && group->blocksRaycasts();
}

engine::Task<> EventGameOverVariant::FinalRoutine() {
  // The starting count stays up for a frame before the first step replaces it.
  co_await engine::NextFrame();
  for (int i = 0; i < needAddCount; ++i) {
    const int value = currentCountInSave + i + 1;
    // Values past the goal are skipped without a wait. With 5 of 5 in the save and 2 collected, 6
    // and 7 pass at once and the completion animation does not play.
    if (value > needCollectCount) continue;
    if (engine::ui::TextGraphic* text = _itemCountText.Get())
      text->SetText(QuestCountText(value, needCollectCount));
    if (value == needCollectCount) {
      if (engine::Animator* animation = _animation.Get()) animation->SetBool(_animateCompleteKey, true);
      co_return;
    }
    co_await engine::WaitForSeconds(_countTextAnimationTime);
  }
}

void EventGameOverVariant::OnMainMenuClick() {
  // The full collected count goes to the handler, not the count shown, which stops at the goal.
  if (Tarn_GamePlayHandler* handler = _gameplayHandler.Get()) handler->DefaultMainMenu(needAddCount);
}

engine::Task<> EventGameOverVariant::RestartCooldown() {
  if (engine::ui::Button* button = _restart.Get()) button->SetInteractable(false);
  co_await engine::WaitForSeconds(kRestartCooldown);
  // The button is looked up again because it may have been destroyed during the wait.
  if (engine::ui::Button* button = _restart.Get()) button->SetInteractable(true);
}

void EventGameOverVariant::OnRestartClick() {
  // The rest starts before any check, so a press that leads to no ad still blocks the button for
  // three seconds.
  engine::StartCoroutine(*this, RestartCooldown());
  ConnectioFailService* service = ServiceContext::ConnectioFailService();
  ConnectionFailPanel* panel = service != nullptr ? service->ConnectionFailPanel() : nullptr;
  // When this returns true the press ends here, with neither an ad nor a restart.
  if (panel != nullptr && panel->ShowChekReward()) return;
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) return;
  // The ad may finish after the panel is gone. The callback therefore holds a reference it can
  // test, not a bare pointer.
  engine::Ref<EventGameOverVariant> self = this;
  ads->ShowRewardedAd(
      [self] {
        if (EventGameOverVariant* panel = self.Get())
          if (TLEModeController* controller = panel->_tleModeController.Get())
            controller->EventRestartGame(panel->needAddCount);
      },
      {});
}

engine::Task<> EventGameOverPanelController::Init(std::string gameoverVariantPath) {
  const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(gameoverVariantPath);
  engine::GameObject* go = prefab != nullptr ? engine::Instantiate(*prefab, parent.Get()) : nullptr;
  EventGameOverVariant* variant = go != nullptr ? go->GetComponent<EventGameOverVariant>() : nullptr;
  // A missing template, a failed creation and a template without the component all end here, and
  // the reference below is then set to null.
  if (variant == nullptr)
    engine::Debug::LogError("[EventGameOverPanelController] no result panel at '" + gameoverVariantPath + "'",
                            this);
  gameOverVariant = variant;
}

void EventGameOverPanelController::CreateGameOverPanel(int collected) {
  if (isOn) return;
  // Set before the panel is looked up, so the one permitted call is spent even if there is no
  // panel to show.
  isOn = true;
  if (EventGameOverVariant* variant = gameOverVariant.Get()) variant->Init(collected);
}

}  // namespace tarn
