/*
 * Runs one timed pick-up drive for a quest and counts what was collected. Initialize must find the
 * quest's settings first; without them OnActivated returns early. OnActivated subscribes to the
 * timer and the road shifts and starts SetUp, which prepares roads, counter, timer and result
 * panel one await at a time. A crash or an exit goes through EndGameplay and then ShowFinalPanel,
 * possibly while SetUp is still suspended. The flags _ended, _panelStarted and _panelReady settle
 * which of SetUp, ShowLatePanel and ShowFinalPanel fills the panel, so that it is filled once.
 */
#include "game/events/modes/OldTLEModeController.h"

#include "engine/audio/AudioClip.h"
#include "engine/text/Format.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/events/modes/EventModeScene.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/player/GameContext.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/EventBus.h"
#include "game/quests/Quest.h"
#include "game/quests/QuestManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/traffic/Tarn_RoadPooling.h"

namespace tarn {

void OldTLEModeController::Awake() {
  if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(false);
}

// Walks the pool anew on each call and skips dead references. Outside a gameplay scene the list is
// empty, so callers can loop without a null check.
std::vector<RoadPathLinker*> OldTLEModeController::Roads() const {
  std::vector<RoadPathLinker*> roads;
  const Linker* linker = Linker::Instance();
  const Tarn_RoadPooling* pool = linker != nullptr ? linker->Tarn_RoadPooling.Get() : nullptr;
  if (pool == nullptr) return roads;
  for (const engine::Ref<RoadPathLinker>& ref : pool->Roads())
    if (RoadPathLinker* road = ref.Get()) roads.push_back(road);
  return roads;
}

void OldTLEModeController::Initialize(const OldTLEModeConfig* config) {
  if (config == nullptr) {
    Logger().Error("Attempt to initialize TLE mode with missing config!", this);
    return;
  }
  // Stored before the lookup, so QuestID() reports the requested quest even when the lookup below
  // fails.
  _questID = config->questID;
  const EventGameSettings* settings =
      _eventDataSettings ? _eventDataSettings->GetSettingsByEventType(_questID) : nullptr;
  if (settings == nullptr) {
    Logger().Error(engine::FormatString("Missing quest type with ID {0}!", _questID), this);
    return;
  }
  _eventSettings = *settings;
  SpecialCarKey = settings->CarKey;
  // The room has no owned-cars controller of its own: the stored list answers there.
  _isCarWasUnlocked = CarsOpenController::IsCarOwned(settings->CarKey);
}

void OldTLEModeController::OnActivated() {
  // Without its quest's settings the room is a plain drive in the selected car; the
  // pause menu leads back to the menu.
  if (!_eventSettings) return;
  if (EventTimer* timer = _timer.Get()) _timeEnd = timer->OnTimeEnd.Subscribe([this] { OnTimeEnd(); });
  _roadReset = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](const glm::vec3& offset) { OnRoadReset(offset); });
  TagPlayerCarForPickUps();
  if (Linker* linker = Linker::Instance())
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) {
      hud->SetStatsPanelState(false);
      if (Tarn_GamePlayHandler* gameplay = EventGamePlayHandler();
          gameplay != nullptr && gameplay->Player() != nullptr)
        hud->Activate(gameplay->Player());
    }
  if (const engine::AudioClipPtr& clip = _eventSettings->BackgroundClip)
    Tarn_CreateAudioSource::NewAudioSource(gameObject(), clip->name, 0, 0, 0.4F, clip, true, true, false);
  if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(true);
  engine::StartCoroutine(*this, SetUp());
}

engine::Task<> OldTLEModeController::SetUp() {
  // Copied into the coroutine's own frame, so the paths and pick-up data passed to the awaited
  // calls stay valid across suspensions.
  const EventGameSettings settings = *_eventSettings;
  std::vector<engine::Ref<EventItemSpawner>> spawners;
  for (RoadPathLinker* road : Roads()) {
    if (_ended) co_return;
    if (EventVisibleObjects* objects = road->VisibleObjects())
      co_await objects->Init(settings.InteractiveObjectsPath, settings.QuestType);
    if (EventItemSpawner* spawner = road->Spawner()) {
      co_await spawner->Init(settings.PickUpItemsData);
      spawners.emplace_back(spawner);
    }
  }
  // The run can end during an await. ShowFinalPanel then finds _panelStarted still false and
  // starts ShowLatePanel, so SetUp has nothing left to do.
  if (_ended) co_return;
  if (EventtemsCollectorManager* counter = _collectItemsViewer.Get())
    co_await counter->Init(std::move(spawners), settings.EventItemCollectViewerPath, settings.CollectItemKey);
  if (_ended) co_return;
  if (EventTimer* timer = _timer.Get()) co_await timer->Init(settings.TimeInRace, settings.TimerViewerPath);
  if (_ended) co_return;
  // No suspension lies between the check above and this line, so a run that ends later sees the
  // flag and does not initialize the panel a second time.
  _panelStarted = true;
  if (EventGameOverPanelController* panel = _gameoverPanelController.Get())
    co_await panel->Init(settings.EventGameOverVariantPath);
  _panelReady = true;
  // The run ended while the panel was being made.
  if (_ended)
    if (EventGameOverPanelController* panel = _gameoverPanelController.Get())
      panel->CreateGameOverPanel(_collectCount);
}

engine::Task<> OldTLEModeController::ShowLatePanel() {
  EventGameOverPanelController* panel = _gameoverPanelController.Get();
  if (panel == nullptr || !_eventSettings) co_return;
  _panelStarted = true;
  co_await panel->Init(_eventSettings->EventGameOverVariantPath);
  _panelReady = true;
  // Looked up again because the component may be gone after the await.
  if (EventGameOverPanelController* ready = _gameoverPanelController.Get())
    ready->CreateGameOverPanel(_collectCount);
}

// Running out of time only asks the gameplay handler to let the player exit; neither _ended nor
// the panel is touched here.
void OldTLEModeController::OnTimeEnd() {
  Tarn_GamePlayHandler* gameplay = EventGamePlayHandler();
  if (gameplay != nullptr && gameplay->Player() != nullptr) gameplay->ExitPlayer(gameplay->Player());
}

void OldTLEModeController::OnPlayerCrashed() {
  EndGameplay();
  ShowFinalPanel();
}

void OldTLEModeController::OnPlayerExit() {
  EndGameplay();
  ShowFinalPanel();
}

void OldTLEModeController::EndGameplay() {
  // Dropped first, so a later origin shift cannot reset an item while the run is being closed.
  _roadReset.Reset();
  if (EventTimer* timer = _timer.Get()) timer->Stop();
  TrySelectEventCar();
  for (RoadPathLinker* road : Roads())
    if (EventItemSpawner* spawner = road->Spawner()) spawner->Deactivate();
}

// Selects the quest's car only if it was not owned at Initialize, the quest is active and its goal
// is reached. A player who already owned it keeps the current selection.
void OldTLEModeController::TrySelectEventCar() {
  if (!_eventSettings || _isCarWasUnlocked) return;
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return;
  const QuestManager& quests = model->QuestManager();
  if (!quests.IsQuestActiveNow(_eventSettings->QuestType)) return;
  const Quest* quest = quests.GetQuest(_questID);
  if (quest == nullptr || !quest->GoalReached()) return;
  if (CarSelectedHandlerService* selected = ServiceContext::CarSelectedHandlerService())
    selected->SelectCar(_eventSettings->CarKey);
}

void OldTLEModeController::ShowFinalPanel() {
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUi = linker->MainUIController.Get()) mainUi->HideMainUI();
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(false);
  // Rebuilt from zero, so a repeated call does not add up: spawners with 3, 0 and 4 items give 7
  // both times.
  _collectCount = 0;
  for (RoadPathLinker* road : Roads())
    if (const EventItemSpawner* spawner = road->Spawner()) _collectCount += spawner->CollectedCount();
  // Read before _ended is set, so a crash followed by an exit opens the panel just once.
  const bool first = !_ended;
  _ended = true;
  EventGameOverPanelController* panel = _gameoverPanelController.Get();
  if (panel == nullptr || !first || !_eventSettings) return;
  // A run that ended before its set-up made the panel makes it now.
  if (!_panelStarted) {
    engine::StartCoroutine(*this, ShowLatePanel());
  } else if (_panelReady) {
    // With the panel started but not ready, neither branch runs: SetUp sees _ended after its await
    // and fills the panel itself.
    panel->CreateGameOverPanel(_collectCount);
  }
}

void OldTLEModeController::OnRoadReset(const glm::vec3& offset) {
  if (!_eventSettings) return;
  const std::vector<RoadPathLinker*> roads = Roads();
  if (!roads.empty())
    if (EventItemSpawner* spawner = roads.front()->Spawner()) spawner->ResetItem();
  if (Linker* linker = Linker::Instance())
    if (Tarn_RoadPooling* pool = linker->Tarn_RoadPooling.Get()) pool->ResetPhysicObjects();
}

void OldTLEModeController::OnDeactivated() {
  _roadReset.Reset();
  _timeEnd.Reset();
}

void OldTLEModeController::DoubleResult() {
  if (!_eventSettings) return;
  BonusEvent bonus;
  bonus.BonusType = _eventSettings->BonusType;
  // One event per item, so 7 items send 7 events. Until a run has ended the count is 0 and nothing
  // is sent.
  for (int i = 0; i < _collectCount; ++i) QuestsContext::EventBus().Invoke(bonus);
}

}  // namespace tarn
