/*
 * Sets the run controller up when its scene loads, ties it to the network client and takes those
 * ties down again. Awake reads the mode flags and resets the run state, OnEnable subscribes to
 * client events, Start registers the remote call that names the map's owner, and OnDisable ends
 * the spawn and the subscriptions. The static events live outside the controller, in one shared
 * holder. The connection helpers at the end decide when a wait should be given up and lead back to
 * the main menu.
 */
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

// Preference key: the value 1 means multiplayer, and a missing entry reads as 0.
constexpr const char* kMultiplayerKey = "Multiplayer";

// Holds the events apart from any controller, so listeners can subscribe without having an
// instance, and their subscriptions are not tied to one controller's lifetime.
struct GamePlayHandlerEvents {
  engine::Event<> onRaceStarted, onPaused, onResumed;
  Tarn_GamePlayHandler::PlayerEvent onPlayerSpawned;
  Tarn_GamePlayHandler::ScoresEvent onPlayerDied, onPlayerExitOnline;
  Tarn_GamePlayHandler::RoomPlayerEvent onEnteredPlayer, onExitPlayer;
};
GamePlayHandlerEvents& HandlerEvents() { return engine::Statics<GamePlayHandlerEvents>(); }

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
  // A live handle is returned at once; an empty one is looked up again on each call, so callers
  // may still get null and have to check.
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
  // The time scale is a global setting, so a value left by an earlier scene would otherwise carry
  // over into this run.
  engine::Time::SetTimeScale(1.0f);
  _isGameStarted = false;
  // The interface starts fully transparent; the groups stay active and only their alpha changes.
  SetUIAlpha(0.0f);

  // Searched for directly instead of through the registry, so it does not matter whether the game
  // controller has filled its slot yet.
  gameController = engine::FindObjectOfType<GameController>();

  // This test follows the stored preference, not onlineMode. Being connected is not enough: a
  // ready client outside a room is sent back too.
  if (isMultiplayer && (!mp::Network::IsConnectedAndReady() || !mp::Network::InRoom())) {
    engine::Debug::LogError(
        "Not connected to the server, or not in a room yet. Returning to the main menu...", this);
    LeaveAfterLostConnection();
  }
}

void Tarn_GamePlayHandler::OnEnable() {
  mp::Client& client = mp::Network::client();
  // The handlers capture this controller directly, so each subscription is kept in a member and
  // must be reset in OnDisable.
  _eventSubscription =
      client.EventReceived.Subscribe([this](const mp::EventData& data) { OnEventReceived(data); });
  _stateSubscription = client.StateChanged.Subscribe(
      [this](mp::ClientState previous, mp::ClientState state) { OnClientStateChanged(previous, state); });
  // The finish is heard only when a distance handler already exists at this moment; there is no
  // later attempt in this method.
  if (DistanceHandler* distance = DistanceHandler::Instance())
    _finishSubscription = distance->OnComplete.Subscribe([this] { OnFinished(); });
}

void Tarn_GamePlayHandler::Start() {
  // "SetOwner" travels through this controller's own scene view. The handler holds a
  // handle, so a call reaching the view after this scene is gone does nothing, and the
  // next scene's controller replaces it.
  mp::NetworkView* own = OwnView();
  mp::View* view = own != nullptr ? own->view() : nullptr;
  // Without a network view the remote call has nothing to travel through, so it is not registered.
  if (view == nullptr) return;
  view->RegisterRpc(
      std::string(RoomProtocol::SetOwnerRpc), [self = engine::Ref<Tarn_GamePlayHandler>(this)](
                                                  const mp::ObjectArray& args, const mp::MessageInfo& info) {
        Tarn_GamePlayHandler* handler = self.Get();
        if (handler == nullptr) return;
        // The argument comes from another client, so an empty list or a value that is no integer
        // ends up as an empty optional instead of being read blindly.
        const std::optional<std::int64_t> viewId = args.empty() ? std::nullopt : args[0].ToInteger();
        // The 64-bit id is checked before it is narrowed to int: 2147483647 still passes, while
        // 2147483648, 0 and negative ids are dropped.
        if (!viewId || *viewId <= 0 || *viewId > std::numeric_limits<std::int32_t>::max()) {
          handler->DropFromPeer(info.senderActor, "SetOwner", "SetOwner without a view id dropped");
          return;
        }
        // The map's owner is named by that view's owner or by the master, as ownership goes.
        if (!handler->MayNameOwner(static_cast<int>(*viewId), info.senderActor)) {
          // A refused call leaves the current owner as it was.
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
  // The spawn is stopped before the subscriptions go, so a car cannot be spawned by a controller
  // that is already switched off.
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
  // Groups that were destroyed or never assigned are skipped.
  for (const engine::Ref<engine::ui::CanvasGroup>& group : _allUI)
    if (engine::ui::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

// ---- connection ----

bool Tarn_GamePlayHandler::IsConnectionLost() const {
  // Only online and competitive runs can lose a connection. Any other run answers false even with
  // the client disconnected.
  if (!onlineMode && !IsCompetitiveMode) return false;
  // In offline mode the client plays in its local room, so the state of the server connection says
  // nothing about the run.
  if (mp::Network::OfflineMode()) return false;
  return !mp::Network::IsConnected();
}

void Tarn_GamePlayHandler::LeaveAfterLostConnection() {
  // Several checks may notice the same loss; the flag lets only the first one start the scene
  // switch, and nothing here clears it.
  if (_leavingAfterLostConnection) return;
  _leavingAfterLostConnection = true;
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] Connection lost before the player car was spawned, returning to the main menu",
      this);
  // The load screen is hidden first, so it does not stay up from the load that was cut short.
  if (LoadScreen* screen = LoadScreen::Instance()) screen->Hide();
  // Without the scene service the switch falls back to scene index 0.
  const MainSceneService* scenes = ServiceContext::MainSceneService();
  Loading::SwitchScene(scenes != nullptr ? scenes->MainMenuSceneIndex() : 0);
}

engine::Task<> Tarn_GamePlayHandler::WaitForSceneReady() {
  // Only the Online mode waits for a room here; the other modes go straight to the scene wait. A
  // client that is connected but still joining keeps waiting.
  if (AdditionalParamsService::CurrentMode() == ModeType::Online) {
    co_await engine::WaitUntil([this] {
      return (mp::Network::IsConnectedAndReady() && mp::Network::InRoom()) || IsConnectionLost();
    });
  }
  // Both waits also end when the connection is lost, so returning does not prove that the scene is
  // ready. A caller has to ask IsConnectionLost before it goes on.
  co_await engine::WaitUntil(
      [this] { return engine::SceneManager::GetActiveScene().isLoaded() || IsConnectionLost(); });
}

}  // namespace tarn
