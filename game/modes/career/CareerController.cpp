/*
 * Runs a career race from the loaded scene to the next level. PrepareMode listens to the bot
 * spawner, StartMode sets up road, traffic, HUD and player, and the player's spawn leads to the
 * bot's, whose ready event starts the timed intro. Init then builds the position model from the
 * racers gathered in playerTransforms and enables LateUpdate, which feeds their z positions to the
 * model and the view. The finish event reads the result from that model, records a won stage and
 * opens the panel, from which GoToNextLevel loads the next map.
 */
#include "game/modes/career/CareerController.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/base/TraceData.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerBotSpawner.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerFinishSpawner.h"
#include "game/modes/career/CareerFinishTrigger.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/career/MarkerController.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

constexpr float kNextLevelPanelTime = 2.0f;  // s the loading panel shows before the next level

const CareerManagerService* CareerService() { return ServiceContext::CareerManagerService(); }

// Every collider of the player's car carries the tag the finish looks for.
void TagPlayerColliders(engine::GameObject* car) { TagCarColliders(car, CareerFinishTrigger::PlayerTag); }

}  // namespace

bool CareerController::IsAvailable(ModeType mode) { return mode == ModeType::Career; }

void CareerController::Awake() {
  if (engine::Transform* root = _mainUIRoot.Get()) root->gameObject()->SetActive(false);
  // LateUpdate stays off until Init has racers and a model to work on.
  SetEnabled(false);
  if (CareerFinishSpawner* finish = careerFinishSpawner.Get()) finish->SetEnabled(false);
}

void CareerController::PrepareMode() {
  CareerBotSpawner* spawner = botSpawner.Get();
  if (spawner == nullptr) {
    engine::Debug::LogError("[CareerController] no bot spawner: no bot races", this);
    return;
  }
  // Subscribed before Prepare, and well before the spawner raises its events, which happens only
  // once the player's car is known.
  _botSpawn = spawner->BotSpawn.Subscribe(
      [this](engine::Transform* bot, const std::string& name) { SetBot(bot, name); });
  _raceReady = spawner->OnRaceReady.Subscribe([this] { StartRace(); });
  spawner->Prepare();
}

void CareerController::StartMode() {
  Linker* linker = Linker::Instance();
  if (linker != nullptr) {
    _gameplayPanel = linker->Tarn_UIGameplayPanel;
    _lineTrafficManager = linker->LineTrafficManager;
  }

  // The subscriptions are made before the gameplay handler's Init below, so a car spawned during
  // that call is not missed.
  _playerSpawned =
      Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([this](Tarn_PlayerHandler* p) { PlayerSpawned(p); });
  _mainMenu = MainUIController::OnMainMenu().Subscribe([this] { LogOut(); });
  _finish = CareerFinishTrigger::Finished().Subscribe([this] { FinishRace(); });
  _nextLevel = CareerFinishPanelView::OnNextLevel().Subscribe([this] { GoToNextLevel(); });

  if (Tarn_UIGamePlayPanel* hud = _gameplayPanel.Get()) hud->SetStatsPanelState(false);

  if (linker != nullptr) {
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) roads->Init();
    if (GameController* game = linker->GameController.Get()) game->Init();
    if (Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get()) {
      gameplay->Init();
    } else {
      engine::Debug::LogError("[CareerController] no gameplay controller: no car is spawned", this);
    }
  }

  if (LineTrafficManager* traffic = _lineTrafficManager.Get()) {
    traffic->CanDisableTraffic = true;
    traffic->SetMinDistanceBetweenCars(static_cast<float>(mindistanceBetweenCars));
    traffic->SetTrafficSatte(TrafficSpawnState::Half);
  }

  if (engine::Transform* root = _mainUIRoot.Get()) {
    root->gameObject()->SetActive(true);
    if (const engine::Template* hud = engine::Resources::LoadTemplate(_mainViewPrefabPath)) {
      engine::GameObject* view = engine::Instantiate(*hud, root);
      careerView = view->GetComponent<CareerView>();
    }
    // Later code checks for the view at each use, so the race still runs without a HUD.
    if (!careerView)
      engine::Debug::LogError("[CareerController] no career HUD at '" + _mainViewPrefabPath + "'", this);
  }
  if (CareerView* view = careerView.Get())
    if (CareerFinishPanel* panel = view->CareerFinishPanel()) panel->Init();

  if (CareerBotSpawner* spawner = botSpawner.Get()) spawner->Initialize();
}

// Also drops the two bot spawner subscriptions made in PrepareMode, so a new StartMode needs
// PrepareMode first to hear of the bot again.
void CareerController::StopMode() {
  _botSpawn.Reset();
  _raceReady.Reset();
  _playerSpawned.Reset();
  _mainMenu.Reset();
  _finish.Reset();
  _nextLevel.Reset();
}

// The handlers capture `this`, so they must be gone before the component is.
void CareerController::OnDestroy() { StopMode(); }

void CareerController::PlayerSpawned(Tarn_PlayerHandler* player) {
  if (player == nullptr) return;
  playerTransform = player->transform();
  TagPlayerColliders(player->gameObject());
  SetPlayer(playerTransform.Get(), CareerModel::PlayerId);
  // Comes after the player is stored: this call spawns the bot and raises its events, and
  // StartRace, run from them, reads playerTransform for the finish.
  if (CareerBotSpawner* spawner = botSpawner.Get()) spawner->SetPlayer(playerTransform.Get());
  if (Tarn_UIGamePlayPanel* hud = _gameplayPanel.Get()) hud->Activate(player);
}

void CareerController::SetPlayer(engine::Transform* transform, const std::string& id) {
  if (transform == nullptr) return;
  // A second car under the same id replaces the first. Before the race begins only the map is
  // filled, since Init builds the model from it; afterwards a newcomer must be added to the model
  // as well.
  playerTransforms[id] = transform;
  if (!isInit || !model) return;
  PlayerPosition entry;
  entry.playerName = id;
  entry.isPlayer = id == CareerModel::PlayerId;
  entry.distance = transform->position().z;
  model->AddPlayer(entry);
}

void CareerController::SetBot(engine::Transform* transform, const std::string& name) {
  if (LineTrafficManager* traffic = _lineTrafficManager.Get()) traffic->AddBot(transform);
  // The bot's name doubles as its racer id, so it must differ from PlayerId or the bot would take
  // the player's entry.
  SetPlayer(transform, name);
}

float CareerController::RaceDistance() const {
  const CareerManagerService* career = CareerService();
  // No progress counts as level 0. A level outside the list, or no list at all, gives the default
  // of 1000 m.
  const int level = career != nullptr && career->ProgressModel ? career->ProgressModel->CurrentLevel() : 0;
  if (career != nullptr && career->CareerBotSettingsData())
    return career->CareerBotSettingsData()->GetDistance(level);
  return tarn::CareerBotSettingsData::DefaultDistance;
}

void CareerController::StartRace() {
  // Two flags are needed: _started covers the intro, while isInit is still false, so a second
  // ready event cannot start a second intro.
  if (_started || isInit) return;
  _started = true;
  if (CareerFinishSpawner* finish = careerFinishSpawner.Get())
    finish->Init(playerTransform.Get(), RaceDistance());
  engine::StartCoroutine(*this, StartGame());
}

engine::Task<> CareerController::StartGame() {
  co_await engine::WaitForSeconds(IntroDelay);
  // The view is fetched again after each wait, because it may have been destroyed in the meantime.
  if (CareerView* view = careerView.Get())
    view->SetFinishPanel(ObjectiveKey, ObjectivePositionKey, ObjectiveFadeIn);
  co_await engine::WaitForSeconds(ObjectiveFadeIn);
  if (CareerView* view = careerView.Get()) view->HideFinishPanel(ObjectiveFadeOut);
  co_await engine::WaitForSeconds(ObjectiveFadeOut);
  if (CareerView* view = careerView.Get()) view->SetSliderValue(BarStartValue, BarFadeIn);

  // Entries whose transform is gone are not counted. With only the player left the race gets no
  // model, so LateUpdate stays off and FinishRace returns at once.
  int present = 0;
  for (const auto& [id, transform] : playerTransforms)
    if (transform) ++present;
  if (present < 2) {
    engine::Debug::LogWarning("[CareerController] fewer than two racers: the race does not begin", this);
    co_return;
  }
  Init();
}

void CareerController::Init() {
  if (isInit) return;
  isInit = true;
  // The view and the model both get this one value, so they cannot disagree on the length.
  const float distance = RaceDistance();
  CareerView* view = careerView.Get();
  if (view != nullptr) view->Init(playerTransforms, CareerModel::PlayerId, distance);

  std::vector<PlayerPosition> initial;
  for (const auto& [id, transform] : playerTransforms) {
    if (!transform) continue;
    PlayerPosition entry;
    entry.playerName = id;
    entry.isPlayer = id == CareerModel::PlayerId;
    entry.distance = transform->position().z;
    initial.push_back(entry);
  }
  if (view != nullptr)
    if (tarn::MarkerController* markers = view->MarkerController())
      markers->SetTargets(playerTransforms, CareerModel::PlayerId);

  model = std::make_unique<CareerModel>(std::move(initial));
  model->SetFinalPosition(distance);
  model->SetPlayerNickname(AdditionalParamsService::Nickname());
  if (view != nullptr)
    if (CareerFinishPanel* panel = view->CareerFinishPanel()) panel->Init();

  // Enabled last, so the first LateUpdate finds the model, its final position and the view set up.
  SetEnabled(true);
  if (CareerFinishSpawner* finish = careerFinishSpawner.Get()) finish->SetEnabled(true);
}

void CareerController::LateUpdate() {
  if (!isInit || !model) return;
  // The model is updated even without a view, because FinishRace takes the result from it.
  for (const auto& [id, transform] : playerTransforms)
    if (const engine::Transform* t = transform.Get()) model->UpdatePlayerPosition(id, t->position().z);
  CareerView* view = careerView.Get();
  if (view == nullptr) return;
  engine::Transform* player = nullptr;
  if (auto it = playerTransforms.find(CareerModel::PlayerId); it != playerTransforms.end())
    player = it->second.Get();
  view->SetSliderValue(model->GetProgress(player), BarFadeIn);
  view->SetPlayersPositionList(model->Positions, BarFadeIn);
}

void CareerController::HideUIAfterFinish() {
  if (CareerView* view = careerView.Get())
    if (engine::GameObject* content = view->Content()) content->SetActive(false);
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUI = linker->MainUIController.Get()) mainUI->HideMainUI();
}

void CareerController::DeactivatePlayerCar() {
  if (Linker* linker = Linker::Instance())
    if (Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get())
      if (Tarn_PlayerHandler* player = gameplay->Player()) player->Deactivate();
}

void CareerController::FinishRace() {
  // Every collider of the car may cross the line: one stage per race at most.
  if (_finished || !isInit || !model) return;
  _finished = true;
  HideUIAfterFinish();
  DeactivatePlayerCar();
  // The result comes from the positions the model was last given; the finish event itself does not
  // say who crossed.
  _won = model->IsPlayerIsFirst();
  if (_won) {
    // A missing progress model costs only the record: the win is still reported and the panel
    // still shows it.
    if (const CareerManagerService* career = CareerService(); career != nullptr && career->ProgressModel) {
      career->ProgressModel->CompleteStage();
    } else {
      engine::Debug::LogError("[CareerController] no career progress: the won stage is not recorded", this);
    }
    if (Linker* linker = Linker::Instance())
      if (GameController* game = linker->GameController.Get())
        game->SendFinishAnalytic(FinishedType::Completed, 0, platform::mp::DisconnectCause::None, -1);
  }
  // Reached after a loss too, which records no stage and sends no finish analytics here.
  if (CareerView* view = careerView.Get())
    if (CareerFinishPanel* panel = view->CareerFinishPanel()) panel->Finished(_won);
}

// Leaving through the menu records no stage, so the career stands where it was. The UI is hidden
// even when there is no linker to carry out the rest.
void CareerController::LogOut() {
  HideUIAfterFinish();
  Linker* linker = Linker::Instance();
  if (linker == nullptr) return;
  if (GameController* game = linker->GameController.Get())
    game->SendFinishAnalytic(FinishedType::Home, 0, platform::mp::DisconnectCause::None, -1);
  if (Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get())
    gameplay->MainMenu(InterstitialTriggerType::home_from_pause_career_chase_patrol);
}

void CareerController::GoToNextLevel() {
  const CareerManagerService* career = CareerService();
  // The map is looked up when the next level is asked for, not when the race ends; a level past
  // the end of the list gives the last one's map.
  const TraceName map = career != nullptr && career->CareerBotSettingsData()
                            ? career->CareerBotSettingsData()->GetCurrentTrace()
                            : TraceName::None;
  const TracesManagerService* traces = ServiceContext::TracesManagerService();
  const std::shared_ptr<TraceData> catalogue = traces != nullptr ? traces->TraceData() : nullptr;
  const TraceSettings* next = catalogue != nullptr ? catalogue->Find(map) : nullptr;
  // Without the map's settings there is no scene to go to: the panel stays.
  if (next == nullptr || next->SceneIndex < 0) {
    engine::Debug::LogError("[CareerController] no map settings for " + ToString(map) + ": no next level",
                            this);
    return;
  }
  // The checks are done before this point, so a failed lookup shows no loading panel and no ad.
  if (Linker* linker = Linker::Instance())
    if (GameController* game = linker->GameController.Get()) game->ShowLoadPanel();
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::next_career_level);
  Loading::PhotonLoadLevelWhitLoadingScreen(next->SceneIndex, kNextLevelPanelTime);
  // The pause is set on the listener class, not on an object of this scene, so it is lifted here
  // for the next one.
  engine::AudioListener::SetPause(false);
}

}  // namespace tarn
