/*
 * Holds the state of a driving scene and reacts to its events. Init records the mode and starts
 * the run clock; a spawn event, from either the gameplay handler or the free-room controller, then
 * sends the start analytics, and SendFinishAnalytic later reports the time, camera view and career
 * level gathered by then. Init has to precede the spawn event, because the start report depends on
 * the recorded mode. OnEnable and OnDisable bracket the subscriptions and room callbacks, and the
 * latter keep the player panel and the car list in step with the room.
 */
#include "game/scene/run/GameController.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TLEModeController.h"
#include "game/modes/CareerManagerService.h"
#include "game/network/RoomProtocol.h"
#include "game/player/ConstValue.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/MoneyFly.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/DroneController.h"
#include "game/scene/world/Tarn_CarCamera.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

struct GameControllerEvents {
  GameController::SetModeEvent setMode;
};

// The hood and chase views share one camera, so each sets its own near plane when chosen. The
// smaller hood value keeps geometry close to the lens from being cut away.
constexpr float kHoodNearClip = 0.1f;   // m
constexpr float kChaseNearClip = 0.5f;  // m
// Added to the car's position without being turned by its rotation, so these are world axes: a car
// at (10, 0, 30) puts the drone at (10, 2, 28).
constexpr glm::vec3 kDroneOffset{0.0f, 2.0f, -2.0f};

void SetShown(engine::GameObject* go, bool shown) {
  if (go != nullptr) go->SetActive(shown);
}
// Switches the whole game object of the component, not just the component; an unset reference is
// passed over, so a scene may leave one out.
template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

// A property that is absent, is not a string or is empty counts as no password.
bool RoomHasPassword(const mp::Room& room) {
  const mp::Value* password = room.CustomProperties().Find(RoomProtocol::PasswordKey);
  const std::string* text = password != nullptr ? password->As<std::string>() : nullptr;
  return text != nullptr && !text->empty();
}

}  // namespace

void RainScript::SetCamera(engine::Camera* camera) { _camera = camera; }
engine::Camera* RainScript::Camera() const { return _camera.Get(); }

GameController::SetModeEvent& GameController::SetMode() {
  return engine::Statics<GameControllerEvents>().setMode;
}

tarn::Linker* GameController::Linker() const { return tarn::Linker::Instance(); }

// The player is copied into the record, so the caller's pointer is not kept. With a null player
// the record has no owner, and OnPlayerLeftRoom will never match it.
void GameController::AddPlayer(tarn::CarRoot* carRoot, const platform::mp::Player* player) {
  PlayerInfo record;
  record.carRoot = carRoot;
  if (player != nullptr) record.player = *player;
  playerInfo.push_back(std::move(record));
}

// ---- life cycle ----

void GameController::Awake() { tarn::Linker::Register(&tarn::Linker::GameController, this); }

void GameController::Start() {
  if (RateUsViewService* rateUs = ServiceContext::RateUsViewService())
    rateUs->ChangeSceneIndex(engine::SceneManager::GetActiveScene().buildIndex());
}

void GameController::OnEnable() {
  // The callbacks capture this, so their subscriptions are stored and reset in OnDisable;
  // otherwise the shared events would go on calling a disabled controller.
  _changedCamera = Kestro_InputManager::OnChangedCamera().Subscribe([this] { ChangeCameraMode(); });
  _freeRoomCarSpawned =
      FreeRoomController::OnCarSpawned().Subscribe([this](CarRoot* car) { OnPlayerCarSpawned(car); });
  _playerSpawned = Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe(
      [this](Tarn_PlayerHandler* p) { OnPlayerSpawned(p); });
  mp::Network::AddCallbackTarget(this);
  _callbacksAdded = true;
}

void GameController::OnDisable() {
  // OnEnable does not set this again: after a disable the clock stands still until the next Init,
  // and the time counted so far is kept.
  _isPlaying = false;
  _changedCamera.Reset();
  _freeRoomCarSpawned.Reset();
  _playerSpawned.Reset();
  if (_callbacksAdded) mp::Network::RemoveCallbackTarget(this);
  _callbacksAdded = false;
}

void GameController::Update() {
  if (_isPlaying) _playtime += engine::Time::deltaTime();
}

// ---- the run ----

void GameController::Init() {
  _currentModeType = AdditionalParamsService::CurrentMode();
  _currentCameraType = 1;
  // Stays off until ActiveMainCamera enables it on the Free map.
  if (engine::Camera* extra = _additionalCamera.Get()) extra->SetEnabled(false);
  InitRoomInfoPanel();
  _isPlaying = true;
}

void GameController::OnPlayerSpawned(Tarn_PlayerHandler* player) {
  std::string key;
  if (player != nullptr) {
    CarRoot* root = player->carRoot.Get();
    // Falls back to a CarRoot on the handler's own object when its reference is unset. If neither
    // exists, the start is still reported, with an empty key.
    if (root == nullptr) root = player->GetComponent<CarRoot>();
    if (root != nullptr) key = root->key();
  }
  SendStartAnalytics(player, key);
}

void GameController::OnPlayerCarSpawned(tarn::CarRoot* car) {
  // This route has no Tarn_PlayerHandler, so SetMode listeners receive a null player and must
  // allow for it.
  SendStartAnalytics(nullptr, car != nullptr ? car->key() : std::string());
}

// Works out how the run was entered, from the mode recorded by Init. In career mode it also
// refreshes _currentCareerLevel, so it is more than a query.
InviteInRoomType GameController::StartSource() {
  switch (_currentModeType) {
    case ModeType::Career: {
      const CareerManagerService* career = ServiceContext::CareerManagerService();
      if (career != nullptr && career->ProgressModel) {
        const CareerProgressModel& progress = *career->ProgressModel;
        // Flattens level and stage into one number that starts at 1, with four stages to a level:
        // level 0, stage 3 gives 4, level 1, stage 0 gives 5, and level 2, stage 1 gives 10.
        _currentCareerLevel = progress.CurrentLevel() * 4 + progress.CurrentStage() + 1;
      } else {
        engine::Debug::LogWarning("[GameController] No career progress: the run reports career level " +
                                      std::to_string(_currentCareerLevel),
                                  this);
      }
      return InviteInRoomType::Career;
    }
    case ModeType::TLE: {
      tarn::Linker* linker = Linker();
      const TLEModeController* events = linker != nullptr ? linker->EventGameSceneController.Get() : nullptr;
      if (events == nullptr) {
        engine::Debug::LogError("Missing tarn::TLEModeController for " + ToString(_traceName) + " trace!",
                                this);
        return InviteInRoomType::Create;
      }
      int id = 0;
      // The event's id travels inside the enum type, so the result need not equal one of its named
      // values. Without an id the run counts as Create.
      return events->TrytGetAnalyticsTLEID(id) ? static_cast<InviteInRoomType>(id) : InviteInRoomType::Create;
    }
    case ModeType::Online: {
      // Tested before the password, so a client that is not the master is reported as Joined
      // whether or not the room is locked.
      if (!mp::Network::IsMasterClient()) return InviteInRoomType::Joined;
      const mp::Room* room = mp::Network::CurrentRoom();
      return room != nullptr && RoomHasPassword(*room) ? InviteInRoomType::CreateLock
                                                       : InviteInRoomType::Create;
    }
    default:
      return InviteInRoomType::Create;
  }
}

void GameController::SendStartAnalytics(Tarn_PlayerHandler* player, const std::string& carKey) {
  // Taken in a statement of its own because it may change _currentCareerLevel, which is passed
  // below; the arguments of a single call have no fixed order of evaluation.
  const InviteInRoomType source = StartSource();
  SetMode().Invoke(AdditionalParamsService::CurrentMode(), player);
  FirebaseAnalytic::MimiGameStart(_traceName, _currentModeType, source, carKey, _currentCareerLevel);
}

// Raises FinishType, then reports the run. The car name comes from the current selection, or from
// a constant in patrol mode, and not from the spawned car. The clock is read here but neither
// stopped nor reset.
void GameController::SendFinishAnalytic(FinishedType type, int money, platform::mp::DisconnectCause cause,
                                        int tleItems) {
  std::string carName;
  if (_currentModeType == ModeType::Patrol) {
    carName = ConstValue::_PoliceCarPremium;
  } else if (const CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService()) {
    carName = selection->SelectedCarKey().value_or(std::string());
  }
  FinishType.Invoke(type);
  FirebaseAnalytic::MiniGameFinish(_traceName, money, type, mp::ToString(cause), _currentModeType, carName,
                                   _currentCameraType, _currentCareerLevel, _playtime, tleItems);
}

void GameController::ShowLoadPanel() { SetShown(loadPanel.Get(), true); }

void GameController::AddMoneyFly(int count) {
  tarn::Linker* linker = Linker();
  Kestro_UIManager* canvas = linker != nullptr ? linker->Kestro_UIManager.Get() : nullptr;
  if (canvas == nullptr) {
    engine::Debug::LogWarning("[GameController] No vehicle canvas for the money pop-up", this);
    return;
  }
  const engine::Template* popUp = moneyFly.empty() ? nullptr : engine::Resources::LoadTemplate(moneyFly);
  if (popUp == nullptr) {
    engine::Debug::LogError("[GameController] No money pop-up template at \"" + moneyFly + "\"", this);
    return;
  }
  // Parented to the vehicle canvas, so the pop-up belongs to that interface.
  engine::GameObject* made = engine::Instantiate(*popUp, canvas->transform());
  MoneyFly* fly = made != nullptr ? made->GetComponentInChildren<MoneyFly>(true) : nullptr;
  if (fly == nullptr) {
    engine::Debug::LogError("[GameController] The money pop-up \"" + moneyFly + "\" has no MoneyFly", this);
    return;
  }
  // Set once Instantiate has returned, so code that runs during instantiation does not see the
  // count yet.
  fly->moneyCount = count;
}

// ---- cameras ----

tarn::CarRoot* GameController::LocalCar() const {
  tarn::Linker* linker = Linker();
  return linker != nullptr ? linker->localPlayer.Get() : nullptr;
}

// Steps to the next view, in the order chase, hood, top, and applies it. The index is settled
// first, since the switch below acts on the new value.
void GameController::ChangeCameraMode() {
  currentCamera += 1;
  if (tarn::Linker* linker = Linker())
    if (Kestro_UIManager* canvas = linker->Kestro_UIManager.Get()) SetShown(canvas->dashboard.Get(), true);
  // With a maximum of 3, view 2 steps to 3 and wraps to 0. A maximum of 2 would leave the top view
  // out of the cycle.
  if (currentCamera >= maxCameraType) currentCamera = 0;

  Tarn_CarCamera* top = topCarCamera.Get();
  Kestro_Camera* mainCamera = mainCarCamera.Get();
  if (top != nullptr) {
    const Kestro_SceneManager* kit = Kestro_SceneManager::Existing();
    if (kit == nullptr || !kit->activePlayerVehicle)
      if (engine::AudioListener* listener = top->AudioListener.Get()) listener->SetEnabled(false);
  }

  switch (currentCamera) {
    case 2:
      if (top != nullptr) {
        if (CarRoot* car = LocalCar()) {
          // The camera is moved to the car and given its handler before it is activated, so it
          // does not start from where it was last left.
          top->transform()->SetPosition(car->transform()->position());
          top->SetupData(car->PlayerHandler());
        }
        top->gameObject()->SetActive(true);
        SetShown(mainCarCamera, false);
      } else {
        // A scene without a top camera gets the chase view instead. The index goes back to 0 with
        // it, so the next change leads to the hood view.
        if (mainCamera != nullptr) mainCamera->ChangeCamera(CameraMode::TPS);
        currentCamera = 0;
      }
      // Analytics tell only outside from hood, so the top view is recorded with the same value as
      // the chase view.
      _currentCameraType = 1;
      break;
    case 1:
      if (mainCamera != nullptr) {
        if (engine::Camera* camera = mainCamera->actualCamera.Get()) camera->SetNearClipPlane(kHoodNearClip);
        mainCamera->ChangeCamera(CameraMode::FPS);
        _currentCameraType = 0;
      }
      break;
    default:
      // This view follows the top one, which switched the main camera's object off; the top camera
      // is hidden and the main one reactivated before the mode is set. The hood case needs none of
      // this, as it is reached from the chase view.
      SetShown(topCarCamera, false);
      if (mainCamera != nullptr) {
        mainCamera->gameObject()->SetActive(true);
        if (engine::Camera* camera = mainCamera->actualCamera.Get()) camera->SetNearClipPlane(kChaseNearClip);
        mainCamera->ChangeCamera(CameraMode::TPS);
        _currentCameraType = 1;
      }
      break;
  }
  OnCameraModeChanged.Invoke();
}

// Swaps the car cameras and car interface for the drone, or back again. The rain is handed the
// camera of the view being entered, so that it falls where the player is looking.
void GameController::StatusDrone(bool status) {
  tarn::Linker* linker = Linker();
  Kestro_UIManager* canvas = linker != nullptr ? linker->Kestro_UIManager.Get() : nullptr;
  RainScript* rain = rainScript.Get();
  DroneController* droneController = drone.Get();
  if (status) {
    if (rain != nullptr && droneController != nullptr)
      rain->SetCamera(droneController->GetComponentInChildren<engine::Camera>(true));
    if (CarRoot* car = LocalCar(); droneController != nullptr && car != nullptr) {
      engine::Transform* carPose = car->transform();
      // The pose is set before activation, so the drone first appears beside the car.
      droneController->transform()->SetPositionAndRotation(carPose->position() + kDroneOffset,
                                                           carPose->rotation());
      droneController->gameObject()->SetActive(true);
    }
    SetShown(topCarCamera, false);
    SetShown(mainCarCamera, false);
    if (canvas != nullptr) canvas->OffUiCar();
    return;
  }
  // Coming back from the drone leads to the main car camera, even if the top view was in use
  // before.
  if (Kestro_Camera* mainCamera = mainCarCamera.Get()) {
    if (rain != nullptr) rain->SetCamera(mainCamera->actualCamera.Get());
    mainCamera->gameObject()->SetActive(true);
  }
  SetShown(topCarCamera, false);
  SetShown(drone, false);
  if (canvas != nullptr) canvas->OnUiCar();
}

void GameController::ActiveMainCamera() {
  // On maps other than Free the drone's object is shown and the main car camera is hidden. On Free
  // neither is touched, and the additional camera is enabled instead.
  if (_traceName != tarn::TraceName::Free) {
    SetShown(drone, true);
    if (Kestro_Camera* mainCamera = mainCarCamera.Get();
        mainCamera != nullptr && mainCamera->gameObject()->activeSelf())
      mainCamera->gameObject()->SetActive(false);
    return;
  }
  if (engine::Camera* extra = _additionalCamera.Get()) extra->SetEnabled(true);
}

// ---- the in-room player panel ----

OnlineRoomInfoPanel* GameController::RoomInfoPanel() const {
  tarn::Linker* linker = Linker();
  MainUIController* mainUI = linker != nullptr ? linker->MainUIController.Get() : nullptr;
  if (mainUI == nullptr) return nullptr;
  OnlineRoomInfoPanel* panel = mainUI->onlineRoomInfoPanel.Get();
  if (panel == nullptr)
    engine::Debug::LogWarning("Missing OnlineRoomInfoPanel for " + ToString(_currentModeType) + " mode.",
                              this);
  return panel;
}

void GameController::InitRoomInfoPanel() {
  OnlineRoomInfoPanel* panel = RoomInfoPanel();
  if (panel == nullptr) return;
  // In any room the panel gets the whole list: a joiner too sees itself and those
  // already there.
  const mp::Room* room = mp::Network::CurrentRoom();
  // Covers a room that was joined before Init; one joined later is handled by OnJoinedRoom, which
  // fills the panel in the same way.
  if (room != nullptr) panel->Initialize(room->Name(), mp::Network::PlayerList());
}

void GameController::OnJoinedRoom() {
  OnlineRoomInfoPanel* panel = RoomInfoPanel();
  const mp::Room* room = mp::Network::CurrentRoom();
  if (panel != nullptr && room != nullptr) panel->Initialize(room->Name(), mp::Network::PlayerList());
}

namespace {
std::string CurrentRoomName() {
  const mp::Room* room = mp::Network::CurrentRoom();
  // An empty name stands for no current room, so a player event that arrives then still reaches
  // the panel.
  return room != nullptr ? room->Name() : std::string();
}
}  // namespace

void GameController::OnPlayerEnteredRoom(const platform::mp::Player& newPlayer) {
  if (OnlineRoomInfoPanel* panel = RoomInfoPanel()) panel->AddPlayer(CurrentRoomName(), newPlayer);
}

void GameController::OnPlayerLeftRoom(const platform::mp::Player& otherPlayer) {
  if (OnlineRoomInfoPanel* panel = RoomInfoPanel()) panel->RemovePlayer(CurrentRoomName(), otherPlayer);
  const auto found = std::find_if(playerInfo.begin(), playerInfo.end(), [&](const PlayerInfo& info) {
    // Matched by actor number, which identifies a player within a room, whereas nicknames may
    // repeat. The has_value test comes first because records without a player have nothing to
    // compare.
    return info.player.has_value() && info.player->actorNumber == otherPlayer.actorNumber;
  });
  if (found != playerInfo.end()) playerInfo.erase(found);
}

// The cause is ignored: any disconnect shows the drift result panel if the scene has one, and
// otherwise nothing happens here.
void GameController::OnDisconnected(platform::mp::DisconnectCause) {
  tarn::Linker* linker = Linker();
  if (DriftGameOverPanel* drift = linker != nullptr ? linker->DriftGameOverPanel.Get() : nullptr)
    drift->Show();
}

}  // namespace tarn
