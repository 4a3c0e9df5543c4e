/*
 * Carries a limited-time event through a driving scene: PrepareMode picks the mode for the chosen
 * event and has it check its data, StartMode sets up the scene and asks for the car, and
 * WaitForPlayer runs the mode once that car exists. With the event service off, the older quest
 * behaviour takes the mode's place and goes through the same start. A crash or an exit reaches the
 * mode through two subscriptions that live from StartMode until the first of them fires or
 * StopMode drops them. TLEModeBase holds the checks and the run/stop state that the modes share.
 */
#include "game/events/TLEModeController.h"

#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "game/core/boot/Loading.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleService.h"
#include "game/events/modes/OldTLEModeController.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/QuestManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"

namespace tarn {

DebugLogger TLEModeBase::Logger() { return TleService::Logger(); }

// The fields are filled as the checks pass, so a refused call can leave CurrentEventID or
// CurrentData set; IsPrepared, not those fields, tells whether the mode may run.
void TLEModeBase::Prepare(ITLE* data, std::shared_ptr<ITLEModeConfig> config) {
  _prepared = false;
  if (data == nullptr) {
    Logger().Error("TLE Data is null!", this);
    return;
  }
  if (data->Info() == nullptr) {
    Logger().Error("Missing TLE Info from TLE Data!", this);
    return;
  }
  CurrentEventID = data->Info()->EventId;
  if (data->SaveData() == nullptr) {
    Logger().Error("Missing TLE Save from TLE Data!", this);
    return;
  }
  if (!ValidateData(data)) return;
  // A missing config is logged but not refused at this point. ValidateConfig receives the null and
  // decides, so an override must expect it.
  if (!config) Logger().Error("TLE config is null!", this);
  CurrentData = data;
  if (!ValidateConfig(config.get())) return;
  CurrentConfig = std::move(config);
  // Starts from 0 so that a score from an earlier preparation cannot remain if Get writes nothing.
  InitialiScore = 0;
  data->SaveData()->Get(TleService::ScoreKey, InitialiScore);
  // Set before the mode's own Prepare, which runs last and can therefore read the data, config and
  // initial score.
  _prepared = true;
  Prepare();
}

// The flag changes before the hook, so OnActivated runs once until Stop, even if Run is called
// again from inside it.
void TLEModeBase::Run() {
  if (IsActive) return;
  IsActive = true;
  OnActivated();
}

// A mode that was prepared but never run gets no OnDeactivated, which makes this callable at any
// point of the start.
void TLEModeBase::Stop() {
  if (!IsActive) return;
  IsActive = false;
  OnDeactivated();
}

// The first controller to wake takes the linker's slot; a later one does not replace it.
void TLEModeController::Awake() {
  if (Linker* linker = Linker::Instance(); linker != nullptr && !linker->EventGameSceneController)
    linker->EventGameSceneController = this;
}

// Besides stopping the mode this drops the subscriptions, whose handlers capture this object and
// must not outlive it.
void TLEModeController::OnDestroy() { StopMode(); }

void TLEModeController::PrepareMode() {
  _service = ServiceContext::TleService();
  if (Linker* linker = Linker::Instance()) _gameplayHandler = linker->Tarn_GamePlayHandler;
  if (_service == nullptr || !_service->IsActive()) {
    // The weekly events are off: the event room plays the quest the menu chose.
    _currentTLEMode = TLEType::None;
    OldTLEModeController* old = _oldBehaviour.Get();
    _currentMode = old;
    if (old != nullptr) {
      // The config lives on the stack until this block ends, so Initialize must not keep the
      // pointer.
      const OldTLEModeConfig config(AdditionalParamsService::OldTLEID());
      old->Initialize(&config);
    }
    return;
  }
  _currentTLEMode = static_cast<TLEType>(AdditionalParamsService::EventId());
  _tleConfigs = _service->Configs.get();
  TLEModeBase* mode = nullptr;
  // The first entry that lists the event type wins and ends the search, so the order of the list
  // matters when two entries share a type.
  for (const ModeByTLEType& entry : _availableModes) {
    if (std::find(entry._availableTypes.begin(), entry._availableTypes.end(), _currentTLEMode) ==
        entry._availableTypes.end())
      continue;
    mode = entry.Mode();
    break;
  }
  ITLE* data = nullptr;
  if (mode == nullptr || !_service->TryGetTLEData(_currentTLEMode, data)) return;
  std::shared_ptr<TLEModeConfig> config;
  if (_tleConfigs == nullptr ||
      !_tleConfigs->ModeConfigsData().TryGetTLEModeConfig(_currentTLEMode, config)) {
    TleService::Logger().Error(
        engine::FormatString("Missing mode config for event {0}", ToString(_currentTLEMode)));
    return;
  }
  mode->Prepare(data, config);
  // A mode that refused its settings would run unprepared: it counts as no mode.
  if (mode->IsPrepared()) _currentMode = mode;
}

void TLEModeController::StartMode() {
  TLEModeBase* mode = _currentMode.Get();
  if (mode == nullptr) {
    TleService::Logger().Error(
        engine::FormatString("Failed to start {0} TLE Mode.", ToString(_currentTLEMode)));
    return;
  }
  // Both handlers ignore the player and scores they are given and end the run through
  // PlayerCrashed or PlayerExit.
  _died = Tarn_GamePlayHandler::OnPlayerDied().Subscribe(
      [this](Tarn_PlayerHandler*, const RunScores&) { PlayerCrashed(); });
  _exit = Tarn_GamePlayHandler::OnPlayerExitOnline().Subscribe(
      [this](Tarn_PlayerHandler*, const RunScores&) { PlayerExit(); });
  Linker* linker = Linker::Instance();
  if (linker != nullptr) {
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) roads->Init();
    if (GameController* game = linker->GameController.Get()) game->Init();
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) hud->SetStatsPanelState(false);
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get())
      traffic->SetTrafficSatte(TrafficSpawnState::Full);
  }
  PausePanel* pause = nullptr;
  if (MainUIController::TryGetElement(pause) && pause != nullptr) pause->SetRestartButtonState(false);
  // The wait polls for the car, so it may start before Init below, whether the car appears at once
  // or some frames later.
  engine::StartCoroutine(*this, WaitForPlayer());
  if (Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get()) {
    if (mode->SpecialCarKey.empty()) {
      gameplay->Init();
    } else {
      gameplay->Init(mode->SpecialCarKey);
    }
  }
}

// Has no time limit. The linker is read again on each pass and the mode after the wait, since
// either may change while frames go by.
engine::Task<> TLEModeController::WaitForPlayer() {
  for (;;) {
    const Linker* linker = Linker::Instance();
    if (linker != nullptr && linker->localPlayer) break;
    co_await engine::NextFrame();
  }
  if (TLEModeBase* mode = _currentMode.Get()) mode->Run();
}

// The subscriptions go first, so nothing the mode does while stopping can come back as a crash or
// an exit.
void TLEModeController::StopMode() {
  _died.Reset();
  _exit.Reset();
  if (TLEModeBase* mode = _currentMode.Get()) mode->Stop();
}

// Both subscriptions are dropped before the mode is told, so one start reports one ending: a crash
// followed by an exit gives just OnPlayerCrashed.
void TLEModeController::PlayerCrashed() {
  TLEModeBase* mode = _currentMode.Get();
  if (mode == nullptr) return;
  _died.Reset();
  _exit.Reset();
  mode->OnPlayerCrashed();
}

void TLEModeController::PlayerExit() {
  TLEModeBase* mode = _currentMode.Get();
  if (mode == nullptr) return;
  _died.Reset();
  _exit.Reset();
  mode->OnPlayerExit();
}

// Does nothing when the connection check triggers. Otherwise the restart is recorded and the load
// panel shown before the level is restarted.
void TLEModeController::EventRestartGame(int tleItems) {
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return;
  Linker* linker = Linker::Instance();
  if (linker != nullptr) {
    if (Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get())
      gameplay->AnalyticEventRestart(tleItems);
    if (GameController* game = linker->GameController.Get()) game->ShowLoadPanel();
  }
  Loading::PhotonRestartLevel();
}

// With the remote events enabled, the type set by PrepareMode decides and the quests are not
// asked, even for a type without an id. On false, id is 0.
bool TLEModeController::TrytGetAnalyticsTLEID(int& id) const {
  id = 0;
  const TleService* service = ServiceContext::TleService();
  if (service == nullptr) return false;
  if (service->TleRemoteData && service->TleRemoteData->IsEnable) {
    switch (_currentTLEMode) {
      case TLEType::Halloween:
        id = static_cast<int>(InviteInRoomType::EventHalloween);
        return true;
      case TLEType::SakuraSpirit:
        id = static_cast<int>(InviteInRoomType::EventSakuraSpirit);
        return true;
      case TLEType::Christmas:
        id = static_cast<int>(InviteInRoomType::EventChristmas);
        return true;
      case TLEType::RetroWave:
        id = static_cast<int>(InviteInRoomType::RetroWave);
        return true;
      case TLEType::MiamiHeatwave:
        id = static_cast<int>(InviteInRoomType::MiamiHeatwave);
        return true;
      default:
        return false;
    }
  }
  // The events are off: the running quests name the room.
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return false;
  const QuestManager& quests = model->QuestManager();
  // The order is the priority: with SakuraSpirit and Halloween both active, the id is
  // EventSakuraSpirit.
  if (quests.IsQuestActiveNow(QuestType::SakuraSpirit)) {
    id = static_cast<int>(InviteInRoomType::EventSakuraSpirit);
  } else if (quests.IsQuestActiveNow(QuestType::Halloween)) {
    id = static_cast<int>(InviteInRoomType::EventHalloween);
  } else if (quests.IsQuestActiveNow(QuestType::ChristmasMain)) {
    id = static_cast<int>(InviteInRoomType::EventChristmas);
  } else {
    return false;
  }
  return true;
}

}  // namespace tarn
