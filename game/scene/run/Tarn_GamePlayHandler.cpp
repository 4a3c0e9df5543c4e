#include "game/scene/run/Tarn_GamePlayHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/FinishRaceData.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

constexpr const char* kMultiplayerKey = "Multiplayer";

struct GamePlayHandlerEvents {
  engine::Event<> onRaceStarted, onPaused, onResumed;
  Tarn_GamePlayHandler::PlayerEvent onPlayerSpawned;
  Tarn_GamePlayHandler::ScoresEvent onPlayerDied, onPlayerExitOnline;
  Tarn_GamePlayHandler::RoomPlayerEvent onEnteredPlayer, onExitPlayer;
};
GamePlayHandlerEvents& HandlerEvents() { return engine::Statics<GamePlayHandlerEvents>(); }

std::string Seconds(float seconds) { return engine::ToStringShortest(seconds); }

}  // namespace

engine::Event<>& Tarn_GamePlayHandler::OnRaceStarted() { return HandlerEvents().onRaceStarted; }
Tarn_GamePlayHandler::PlayerEvent& Tarn_GamePlayHandler::OnPlayerSpawned() {
  return HandlerEvents().onPlayerSpawned;
}
Tarn_GamePlayHandler::ScoresEvent& Tarn_GamePlayHandler::OnPlayerDied() {
  return HandlerEvents().onPlayerDied;
}
Tarn_GamePlayHandler::ScoresEvent& Tarn_GamePlayHandler::OnPlayerExitOnline() {
  return HandlerEvents().onPlayerExitOnline;
}
engine::Event<>& Tarn_GamePlayHandler::OnPaused() { return HandlerEvents().onPaused; }
engine::Event<>& Tarn_GamePlayHandler::OnResumed() { return HandlerEvents().onResumed; }
Tarn_GamePlayHandler::RoomPlayerEvent& Tarn_GamePlayHandler::OnEnteredPlayer() {
  return HandlerEvents().onEnteredPlayer;
}
Tarn_GamePlayHandler::RoomPlayerEvent& Tarn_GamePlayHandler::OnExitPlayer() {
  return HandlerEvents().onExitPlayer;
}

tarn::Linker* Tarn_GamePlayHandler::Linker() const { return tarn::Linker::Instance(); }

Tarn_FixFloatingOrigin* Tarn_GamePlayHandler::FloatingOrigin() {
  if (Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get()) return origin;
  // The authority may have woken after this controller and filled its slot since.
  if (tarn::Linker* linker = Linker()) _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin.Get();
  return _fixFloatingOrigin.Get();
}

// ---- life cycle ----

void Tarn_GamePlayHandler::Awake() {
  tarn::Linker::Register(&tarn::Linker::Tarn_GamePlayHandler, this);
  if (tarn::Linker* linker = Linker()) _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin.Get();

  onlineMode = AdditionalParamsService::ItsOnline();
  isMultiplayer = engine::PlayerPrefs::GetInt(kMultiplayerKey, 0) == 1;
  isMainMenuClick = false;
  engine::Time::SetTimeScale(1.0f);
  _isGameStarted = false;
  SetUIAlpha(0.0f);

  gameController = engine::FindObjectOfType<GameController>();

  if (isMultiplayer && (!mp::Network::IsConnectedAndReady() || !mp::Network::InRoom())) {
    engine::Debug::LogError(
        "Not connected to the server, or not in a room yet. Returning to the main menu...", this);
    LeaveAfterLostConnection();
  }
}

void Tarn_GamePlayHandler::OnEnable() {
  mp::Client& client = mp::Network::client();
  _eventSubscription =
      client.EventReceived.Subscribe([this](const mp::EventData& data) { OnEventReceived(data); });
  _stateSubscription = client.StateChanged.Subscribe(
      [this](mp::ClientState previous, mp::ClientState state) { OnClientStateChanged(previous, state); });
  if (DistanceHandler* distance = DistanceHandler::Instance())
    _finishSubscription = distance->OnComplete.Subscribe([this] { OnFinished(); });
}

void Tarn_GamePlayHandler::Start() {
  // "SetOwner" travels through this controller's own scene view. The handler holds a
  // handle, so a call reaching the view after this scene is gone does nothing, and the
  // next scene's controller replaces it.
  mp::NetworkView* own = OwnView();
  mp::View* view = own != nullptr ? own->view() : nullptr;
  if (view == nullptr) return;
  view->RegisterRpc(
      std::string(RoomProtocol::SetOwnerRpc), [self = engine::Ref<Tarn_GamePlayHandler>(this)](
                                                  const mp::ObjectArray& args, const mp::MessageInfo& info) {
        Tarn_GamePlayHandler* handler = self.Get();
        if (handler == nullptr) return;
        const std::optional<std::int64_t> viewId = args.empty() ? std::nullopt : args[0].ToInteger();
        if (!viewId || *viewId <= 0 || *viewId > std::numeric_limits<std::int32_t>::max()) {
          handler->DropFromPeer(info.senderActor, "SetOwner", "SetOwner without a view id dropped");
          return;
        }
        // The map's owner is named by that view's owner or by the master, as ownership goes.
        if (!handler->MayNameOwner(static_cast<int>(*viewId), info.senderActor)) {
          handler->DropFromPeer(info.senderActor, "SetOwner",
                                "SetOwner from actor " + std::to_string(info.senderActor) + " naming view " +
                                    std::to_string(*viewId) +
                                    " dropped: it neither owns the view nor is the master");
          return;
        }
        handler->SetOwner(static_cast<int>(*viewId));
      });
}

void Tarn_GamePlayHandler::OnDisable() {
  if (spawnRoutine) engine::StopCoroutine(*this, spawnRoutine);
  spawnRoutine = engine::Coroutine();
  _eventSubscription.Reset();
  _stateSubscription.Reset();
  _finishSubscription.Reset();
  _countdownSubscription.Reset();
  // Never registered by this controller itself; harmless when it was not.
  mp::Network::RemoveCallbackTarget(this);
}

mp::NetworkView* Tarn_GamePlayHandler::OwnView() const { return GetComponent<mp::NetworkView>(); }

void Tarn_GamePlayHandler::SetUIAlpha(float alpha) {
  for (const engine::Ref<engine::ui::CanvasGroup>& group : _allUI)
    if (engine::ui::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

// ---- connection ----

bool Tarn_GamePlayHandler::IsConnectionLost() const {
  if (!onlineMode && !IsCompetitiveMode) return false;
  if (mp::Network::OfflineMode()) return false;
  return !mp::Network::IsConnected();
}

void Tarn_GamePlayHandler::LeaveAfterLostConnection() {
  if (_leavingAfterLostConnection) return;
  _leavingAfterLostConnection = true;
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] Connection lost before the player car was spawned, returning to the main menu",
      this);
  if (LoadScreen* screen = LoadScreen::Instance()) screen->Hide();
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  Loading::SwitchScene(scenes != nullptr ? scenes->MainMenuSceneIndex() : 0);
}

engine::Task<> Tarn_GamePlayHandler::WaitForSceneReady() {
  if (AdditionalParamsService::CurrentMode() == ModeType::Online) {
    co_await engine::WaitUntil([this] {
      return (mp::Network::IsConnectedAndReady() && mp::Network::InRoom()) || IsConnectionLost();
    });
  }
  co_await engine::WaitUntil(
      [this] { return engine::SceneManager::GetActiveScene().isLoaded() || IsConnectionLost(); });
}

// ---- starting a run ----

void Tarn_GamePlayHandler::Init() {
  std::string key;
  if (const CarSelectedHandlerService* cars = ServiceContext::CarSelectedHandlerService())
    key = cars->SelectedCarKey().value_or(std::string());
  Init(key);
}

void Tarn_GamePlayHandler::Init(const std::string& targetPlayerCarKey) {
  OnRaceStarted().Invoke();
  if (IfIsCompetitiveMode()) {
    hasFinished = false;
    spawnRoutine = engine::StartCoroutine(*this, CompetitiveRace(targetPlayerCarKey));
  } else {
    spawnRoutine = engine::StartCoroutine(*this, SpawnCar(targetPlayerCarKey));
  }
}

bool Tarn_GamePlayHandler::IfIsCompetitiveMode() {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) {
    engine::Debug::LogError("Some Problem whit room", this);
    return false;
  }
  const mp::Value* flag = room->CustomProperties().Find(RoomProtocol::IsCompetitiveKey);
  const bool* competitive = flag != nullptr ? flag->As<bool>() : nullptr;
  IsCompetitiveMode = competitive != nullptr && *competitive;
  return IsCompetitiveMode;
}

engine::Task<> Tarn_GamePlayHandler::SpawnCar(std::string key) {
  co_await WaitForSceneReady();
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }

  if (const mp::Room* room = mp::Network::CurrentRoom(); room != nullptr && room->PlayerCount() >= 2) {
    float clock = 0.0f;
    while (_players.empty() && !IsConnectionLost() && clock < PlayersWaitTimeout) {
      co_await engine::NextFrame();
      clock += engine::Time::unscaledDeltaTime();
    }
    if (_players.empty()) {
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] No other player car in " +
                                    Seconds(PlayersWaitTimeout) + "s, spawning at the default point",
                                this);
    }
    // Behind the rearmost car, so nobody spawns into a car that is already driving.
    const engine::Transform* rearmost = nullptr;
    for (const engine::Ref<mp::NetworkView>& entry : _players) {
      const mp::NetworkView* view = entry.Get();
      if (view == nullptr) continue;
      if (rearmost == nullptr || view->transform()->position().z < rearmost->position().z)
        rearmost = view->transform();
    }
    engine::Transform* spawn = spawnLocation.Get();
    const mp::Room* now = mp::Network::CurrentRoom();
    if (rearmost != nullptr && spawn != nullptr && now != nullptr) {
      const glm::vec3 own = spawn->position();
      spawn->SetPosition(
          {own.x, own.y + SpawnLift,
           rearmost->position().z - SpawnGapPerPlayer * static_cast<float>(now->PlayerCount())});
    }
  }

  if (mp::Network::IsMasterClient()) {
    co_await engine::NextFrame();
  } else if (FloatingOrigin() != nullptr) {
    // Traffic positions are in the master's frame: wait a little for its chunk number.
    float clock = 0.0f;
    float nextRequest = MasterChunkRequestInterval;
    bool received = false;
    for (;;) {
      clock += engine::Time::unscaledDeltaTime();
      Tarn_FixFloatingOrigin* origin = FloatingOrigin();
      if (origin == nullptr) break;
      if (clock >= nextRequest) {
        nextRequest += MasterChunkRequestInterval;
        ++_masterChunkRequests;
        origin->RequestMasterChunkIdAgain();
      }
      received = origin->MasterChunkReceived;
      if (received || IsConnectionLost() || clock >= MasterChunkWaitTimeout) break;
      co_await engine::NextFrame();
    }
    if (!received) {
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] No master chunk in " +
                                    Seconds(MasterChunkWaitTimeout) + "s, spawning without it",
                                this);
    }
  }

  co_await engine::NextFrame();
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }
  const engine::Transform* spawn = spawnLocation.Get();
  if (spawn == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No spawn location set, spawning at the origin", this);
    SpawnPlayerCar(key, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), minimumSpeed, false);
    co_return;
  }
  SpawnPlayerCar(key, spawn->position(), spawn->rotation(), minimumSpeed, false);
}

void Tarn_GamePlayHandler::SpawnPlayerCar(const std::string& key, const glm::vec3& position,
                                          const glm::quat& rotation, float velocityZ, bool warmUp) {
  const CarDataChecker* checker = CarDataChecker::instance();
  std::shared_ptr<CarData> catalogue = checker != nullptr ? checker->AllCars : nullptr;
  if (!catalogue) catalogue = CarData::Load();
  if (!catalogue || catalogue->AllCars().empty()) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No car catalogue, the player car cannot be spawned",
                            this);
    return;
  }
  CarInfo* info = nullptr;
  if (!catalogue->TryGetCarInfoByKey(key, info)) {
    info = &catalogue->GetDefaultCarInfo();
    // A new player has selected nothing yet: the default car is simply theirs.
    if (!key.empty())
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] Car \"" + key +
                                    "\" is not in the catalogue, spawning the default car " +
                                    info->CarRootKey(),
                                this);
  }

  engine::GameObject* car = mp::Network::Instantiate(info->path, position, rotation, 0);
  if (car == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] The player car " + info->path + " could not be created",
                            this);
    return;
  }
  _player = car->GetComponent<Tarn_PlayerHandler>();
  curentPlayer = car->GetComponent<mp::NetworkView>();
  if (mp::Network::IsMasterClient()) _ownerMap = curentPlayer.Get();

  Tarn_PlayerHandler* player = Player();
  if (player != nullptr && NeedLinePath) player->roadPath = RoadPath.Get();

  kestro_Car = car->GetComponent<Kestro_CarController>();
  engine::Rigidbody* body = kestro_Car ? kestro_Car->Rigid() : car->GetComponent<engine::Rigidbody>();
  if (body != nullptr) body->SetVelocity({0.0f, 0.0f, velocityZ});

  // The flag reads true when collisions damage the car.
  if (player != nullptr) player->canCrash = AdditionalParamsService::NoDamage();

  SetUIAlpha(1.0f);
  if (LoadScreen* screen = LoadScreen::Instance()) screen->Hide();

  if (Kestro_CarController* controller = kestro_Car.Get()) {
    Kestro::RegisterPlayerVehicle(controller, true, true);
    controller->OverrideControl = warmUp;
  }

  if (onlineMode && mp::Network::IsMasterClient() && mp::Network::IsConnected()) {
    if (mp::Room* room = mp::Network::CurrentRoom()) RoomProtocol::WriteIsLoaded(*room, true);
  }

  _isGameStarted = true;
  if (player == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] The player car " + info->path + " has no player handler",
                            this);
    return;
  }
  OnPlayerSpawned().Invoke(player);
}

void Tarn_GamePlayHandler::AddPlayer(mp::NetworkView* playerView) {
  if (playerView == nullptr) return;
  _players.emplace_back(playerView);
  if (playerView->ViewID() < MinimumRoomObjectViewId) return;
  if (!mp::Network::IsConnected()) return;
  if (mp::Room* room = mp::Network::CurrentRoom()) RoomProtocol::WriteIsLoaded(*room, false);
}

void Tarn_GamePlayHandler::RemoveDestroyedPlayers() {
  std::erase_if(_players, [](const engine::Ref<mp::NetworkView>& view) { return !view; });
}

// ---- ending a run ----

void Tarn_GamePlayHandler::PlayerCrashed(Tarn_PlayerHandler* player) {
  RunScores scores{};
  if (player != nullptr) player->ApplyScore(scores);
  _isGameStarted = false;
  OnPlayerDied().Invoke(player, scores);
}

void Tarn_GamePlayHandler::ExitPlayer(Tarn_PlayerHandler* player) {
  if (player == nullptr) return;
  RunScores scores{};
  player->ApplyScore(scores);
  // A handle reads empty once the car has been destroyed; a car whose destruction is
  // only pending (a lost room takes its cars at the end of the frame) still ends its run.
  if (!engine::Ref<Tarn_PlayerHandler>(player)) return;
  player->Deactivate();
  OnPlayerExitOnline().Invoke(player, scores);
}

void Tarn_GamePlayHandler::OnClientStateChanged(mp::ClientState, mp::ClientState state) {
  if (state != mp::ClientState::Disconnected || _isLeaving || !onlineMode) return;
  Tarn_PlayerHandler* player = Player();
  if (player == nullptr) return;
  const tarn::Linker* linker = Linker();
  const Tarn_UIGameOverPanel* panel = linker != nullptr ? linker->Tarn_UIGameOver.Get() : nullptr;
  if (panel == nullptr || panel->IsActive()) return;
  engine::Debug::LogWarning("[Tarn_GamePlayHandler] Connection lost in the race, showing the results", this);
  ExitPlayer(player);
}

bool Tarn_GamePlayHandler::GameOverPanelShown() const {
  const tarn::Linker* linker = Linker();
  const Tarn_UIGameOverPanel* panel = linker != nullptr ? linker->Tarn_UIGameOver.Get() : nullptr;
  return panel != nullptr && panel->IsActive();
}

// ---- exits ----

void Tarn_GamePlayHandler::ExitPlayerBtn(bool) {
  _isLeaving = true;
  if (Tarn_PlayerHandler* player = Player()) {
    // The result panel offers the way out.
    ExitPlayer(player);
    return;
  }
  if (GameController* game = gameController.Get())
    game->SendFinishAnalytic(FinishedType::Disconect, 0, mp::DisconnectCause::None, -1);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  if (onlineMode && mp::Network::InRoom()) {
    mp::Network::Disconnect();
  } else {
    mp::Network::LeaveRoom();
  }
  Loading::PhotonLoadMainMenuLevel();
  engine::Time::SetTimeScale(1.0f);
  engine::AudioListener::SetPause(false);
}

void Tarn_GamePlayHandler::MainMenu(InterstitialTriggerType trigger) {
  _isLeaving = true;
  if (AdsManagerService* ads = ServiceContext::AdsManagerService()) ads->ShowInterstitial(trigger);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  if (onlineMode || IsCompetitiveMode) {
    if (mp::Network::InRoom()) mp::Network::Disconnect();
  } else if (mp::Network::IsConnected() && mp::Network::InRoom()) {
    mp::Network::LeaveRoom();
  }
  mp::Network::SetAutomaticallySyncScene(false);
  isMainMenuClick = false;
  Loading::PhotonLoadMainMenuLevel();
  engine::Time::SetTimeScale(1.0f);
  engine::AudioListener::SetPause(false);
}

FinishedType Tarn_GamePlayHandler::MainMenuFinishType() const {
  const Tarn_PlayerHandler* player = Player();
  if (player != nullptr && player->canCrash && player->IsCrashed()) return FinishedType::CrashCar;
  if (IsCompetitiveMode) return FinishedType::RaceMode;
  return FinishedType::Home;
}

void Tarn_GamePlayHandler::DefaultMainMenu(int tleItem) {
  // MainMenu clears the flag again, so a scene change already under way guards a second
  // press, which would report the run's end twice and load the menu again.
  if (isMainMenuClick || Loading::IsSceneLoading()) return;
  isMainMenuClick = true;
  Tarn_PlayerHandler* player = Player();
  if (GameController* game = gameController.Get()) {
    game->SendFinishAnalytic(MainMenuFinishType(), player != nullptr ? player->GetTotalMoney() : 0,
                             mp::DisconnectCause::None, tleItem);
  }
  MainMenu(InterstitialTriggerType::home_from_result_screen);
}

bool Tarn_GamePlayHandler::Restart(bool allowAds, bool sendAnalytics) {
  // The check shows its own warning when a connection is needed and missing.
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return false;
  if (sendAnalytics) AnalyticEventRestart(-1);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  if (allowAds) {
    if (AdsManagerService* ads = ServiceContext::AdsManagerService())
      ads->ShowInterstitial(InterstitialTriggerType::restart_from_result_screen);
  }
  Loading::PhotonRestartLevel();
  return true;
}

int Tarn_GamePlayHandler::RestartAnalyticMoney() const {
  const ModeType mode = AdditionalParamsService::CurrentMode();
  if (mode == ModeType::TLE || mode == ModeType::Career) return 0;
  Tarn_PlayerHandler* player = Player();
  return player != nullptr ? player->GetTotalMoney() : 0;
}

void Tarn_GamePlayHandler::AnalyticEventRestart(int tleItems) {
  if (GameController* game = gameController.Get())
    game->SendFinishAnalytic(FinishedType::Restart, RestartAnalyticMoney(), mp::DisconnectCause::None,
                             tleItems);
}

void Tarn_GamePlayHandler::Paused() {
  const bool wasPaused = paused;
  paused = !paused;
  if (wasPaused) {
    OnResumed().Invoke();
  } else {
    OnPaused().Invoke();
  }
}

// ---- room callbacks ----

void Tarn_GamePlayHandler::OnPlayerEnteredRoom(const mp::Player& newPlayer) {
  RemoveDestroyedPlayers();
  OnEnteredPlayer().Invoke(newPlayer);
}

void Tarn_GamePlayHandler::OnPlayerLeftRoom(const mp::Player& player) {
  RemoveDestroyedPlayers();
  if (const mp::NetworkView* owner = _ownerMap.Get();
      owner != nullptr && owner->OwnerActorNr() == player.actorNumber) {
    OnExitPlayer().Invoke(player);
    if (isActiveAndEnabled()) engine::StartCoroutine(*this, DelayCheckLeft());
  }
  if (player.actorNumber == mp::Network::LocalPlayer().actorNumber && !GameOverPanelShown()) {
    if (Tarn_PlayerHandler* local = Player()) {
      local->Deactivate();
      ExitPlayer(local);
    }
  }
}

engine::Task<> Tarn_GamePlayHandler::DelayCheckLeft() {
  co_await engine::WaitForSeconds(OwnerCheckDelay);
  mp::NetworkView* mine = curentPlayer.Get();
  const mp::Player* master = mp::Network::MasterClient();
  if (mine == nullptr || master == nullptr || mine->OwnerActorNr() != master->actorNumber) co_return;
  _ownerMap = mine;
  if (mp::NetworkView* own = OwnView()) {
    if (mp::View* view = own->view()) {
      view->RPC(std::string(RoomProtocol::SetOwnerRpc), mp::RpcTarget::All,
                {mp::Value(static_cast<std::int32_t>(mine->ViewID()))});
    }
  }
}

bool Tarn_GamePlayHandler::MayNameOwner(int viewId, int sender) const {
  const mp::Player* master = mp::Network::MasterClient();
  if (master != nullptr && master->actorNumber == sender) return true;
  // A player's view id carries its owner's actor number; a scene view's owner is the master.
  return viewId >= mp::kViewIdsPerActor && viewId / mp::kViewIdsPerActor == sender;
}

void Tarn_GamePlayHandler::DropFromPeer(int sender, const std::string& kind, const std::string& line) {
  std::uint64_t heldBack = 0;
  if (!_dropLog.Allow(kind + " " + std::to_string(sender), engine::Time::realtimeSinceStartupAsDouble(),
                      &heldBack)) {
    return;
  }
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] " + line +
          (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""),
      this);
}

void Tarn_GamePlayHandler::SetOwner(int viewId) {
  for (const engine::Ref<mp::NetworkView>& entry : _players) {
    if (mp::NetworkView* view = entry.Get(); view != nullptr && view->ViewID() == viewId) {
      _ownerMap = view;
      return;
    }
  }
  for (mp::NetworkView* view : engine::FindObjectsOfType<mp::NetworkView>(true)) {
    if (view->ViewID() == viewId) {
      _ownerMap = view;
      return;
    }
  }
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] SetOwner names view " + std::to_string(viewId) + ", which is not in the scene",
      this);
}

void Tarn_GamePlayHandler::OnDisconnected(mp::DisconnectCause) {
  if (!GameOverPanelShown()) ExitPlayer(Player());
  RemoveDestroyedPlayers();
}

// ---- competitive race ----

bool Tarn_GamePlayHandler::AllPlayersReady() const {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) return false;
  for (const mp::Player& player : room->Players()) {
    const mp::Value* loaded = player.customProperties.Find(RoomProtocol::PlayerLoadedKey);
    const bool* flag = loaded != nullptr ? loaded->As<bool>() : nullptr;
    if (flag == nullptr || !*flag) return false;
  }
  return true;
}

engine::Task<> Tarn_GamePlayHandler::CompetitiveRace(std::string key) {
  co_await WaitForSceneReady();
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }
  mp::Hashtable loaded;
  loaded.Set(mp::Value(std::string(RoomProtocol::PlayerLoadedKey)), mp::Value(true));
  mp::Network::client().SetLocalPlayerCustomProperties(loaded);
  co_await engine::WaitUntil([this] { return AllPlayersReady() || IsConnectionLost(); });
  mp::Room* room = mp::Network::CurrentRoom();
  if (IsConnectionLost() || room == nullptr) {
    LeaveAfterLostConnection();
    co_return;
  }
  room->SetIsOpen(false);
  room->SetIsVisible(false);

  // The grid in actor order.
  const std::vector<mp::Player>& players = room->Players();
  const int local = mp::Network::LocalPlayer().actorNumber;
  const auto at = std::find_if(players.begin(), players.end(),
                               [local](const mp::Player& p) { return p.actorNumber == local; });
  const std::size_t index = static_cast<std::size_t>(at - players.begin());
  const engine::Transform* place = index < spawnLocations.size() ? spawnLocations[index].Get() : nullptr;
  if (place == nullptr) place = spawnLocation.Get();
  if (place == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No grid place " + std::to_string(index) +
                                " and no spawn location, spawning at the origin",
                            this);
  }
  SpawnPlayerCar(key, place != nullptr ? place->position() : glm::vec3(0.0f),
                 place != nullptr ? place->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, true);

  // Event 1 is the master's alone: the clients drop it from anyone else.
  if (mp::Network::IsMasterClient()) {
    mp::Network::RaiseEvent(RoomProtocol::CompetitiveStartEvent,
                            mp::Value(mp::Network::Time() + CompetitiveStartDelay),
                            mp::RaiseEventOptions(mp::ReceiverGroup::All), mp::SendOptions::Reliable());
  }
  if (DistanceHandler* distance = DistanceHandler::Instance()) distance->Init();
}

void Tarn_GamePlayHandler::OnEventReceived(const mp::EventData& data) {
  if (data.code != RoomProtocol::CompetitiveStartEvent || countdownStarted) return;
  const double* start = data.content.As<double>();
  if (start == nullptr) {
    return DropFromPeer(data.sender, "race start content",
                        "Race start from actor " + std::to_string(data.sender) +
                            " dropped: its content is not a server time");
  }
  // A start this far ahead would hold every countdown; one that is no number never
  // ends; one long past is no start the master made for this race.
  const double serverTime = mp::Network::Time();
  if (!std::isfinite(*start) || *start - serverTime > MaxCompetitiveStartAhead ||
      serverTime - *start > MaxCompetitiveStartBehind) {
    return DropFromPeer(data.sender, "race start time",
                        "Race start at " + engine::ToStringShortest(*start) + " dropped: not within " +
                            engine::ToStringShortest(MaxCompetitiveStartBehind) + " s before and " +
                            engine::ToStringShortest(MaxCompetitiveStartAhead) + " s after the server time " +
                            engine::ToStringShortest(serverTime));
  }
  countdownStarted = true;
  UITimeBlocker* blocker = uITimeBlocker.Get();
  if (blocker == nullptr) {
    engine::Debug::LogWarning("[Tarn_GamePlayHandler] No countdown overlay, the car is released at once",
                              this);
    UnblockCar();
    return;
  }
  _countdownSubscription = blocker->OnCountdownFinished.Subscribe([this] { UnblockCar(); });
  blocker->StartCountdownAt(*start);
}

void Tarn_GamePlayHandler::UnblockCar() {
  if (Kestro_CarController* car = kestro_Car.Get()) car->OverrideControl = false;
  _countdownSubscription.Reset();
}

void Tarn_GamePlayHandler::OnFinished() {
  if (hasFinished) return;
  hasFinished = true;
  if (isActiveAndEnabled()) engine::StartCoroutine(*this, RegisterFinish());
}

engine::Task<> Tarn_GamePlayHandler::RegisterFinish() {
  const std::string nickName = mp::Network::NickName();
  mp::Client& client = mp::Network::client();
  for (;;) {
    mp::Room* room = client.CurrentRoom();
    if (room == nullptr) co_return;
    RoomProtocol::FinishOrderAppend append =
        RoomProtocol::AppendFinishOrder(room->CustomProperties(), nickName);
    if (append.alreadyListed) co_return;

    // The outcome arrives later: our name in the room's order, or a refusal.
    bool refused = false;
    engine::Subscription failed =
        client.PropertiesSetFailed.Subscribe([&refused](const std::string&) { refused = true; });
    const auto listed = [&client, &nickName] {
      const mp::Room* current = client.CurrentRoom();
      return current != nullptr &&
             RoomProtocol::AppendFinishOrder(current->CustomProperties(), nickName).alreadyListed;
    };
    if (room->SetCustomProperties(append.properties, &append.expected))
      co_await engine::WaitUntil([&] { return refused || listed() || client.CurrentRoom() == nullptr; });
    failed.Reset();
    if (listed()) {
      FinalizeFinish(nickName, append.order);
      co_return;
    }
    if (client.CurrentRoom() == nullptr) co_return;
    engine::Debug::LogWarning("Conflict while writing finish order. Retrying...", this);
    co_await engine::WaitForSeconds(FinishOrderRetryDelay);
  }
}

void Tarn_GamePlayHandler::FinalizeFinish(const std::string& nickName,
                                          const std::vector<std::string>& order) {
  if (nickName != mp::Network::NickName() || hasReceivedReward) return;
  hasReceivedReward = true;
  const int position = static_cast<int>(order.size());
  CurrencyAfterFinish = _finishRaceData ? _finishRaceData->GetCurrencyByPosition(position - 1) : 0;
  CompetitiveIndex = position;
  ExitPlayerBtn(false);
}

}  // namespace tarn
