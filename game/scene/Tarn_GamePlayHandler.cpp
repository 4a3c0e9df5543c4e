/*
 * Gives access to the run's static events and builds the list of car views in the scene. The
 * events sit together in one engine::Statics struct, so listeners can subscribe without holding a
 * handler. AddPlayer fills the list and, for some views, also writes the room's loaded flag. Awake
 * enters the handler in its Linker slot, which is how other code finds it.
 */
#include "game/scene/Tarn_GamePlayHandler.h"

#include "engine/core/Application.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/Linker.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

// Skeleton: the run's spawn, ends and exits are written with the gameplay scene.
namespace tarn {

namespace {
struct GamePlayHandlerEvents {
  engine::Event<> onRaceStarted, onPaused, onResumed;
  Tarn_GamePlayHandler::PlayerEvent onPlayerSpawned;
  Tarn_GamePlayHandler::ScoresEvent onPlayerDied, onPlayerExitOnline;
  Tarn_GamePlayHandler::RoomPlayerEvent onEnteredPlayer, onExitPlayer;
};
// Each accessor below returns a reference into this one shared struct, so subscribers and raisers
// meet on the same event object.
GamePlayHandlerEvents& Events() { return engine::Statics<GamePlayHandlerEvents>(); }
}  // namespace

engine::Event<>& Tarn_GamePlayHandler::OnRaceStarted() { return Events().onRaceStarted; }
Tarn_GamePlayHandler::PlayerEvent& Tarn_GamePlayHandler::OnPlayerSpawned() {
  return Events().onPlayerSpawned;
}
Tarn_GamePlayHandler::ScoresEvent& Tarn_GamePlayHandler::OnPlayerDied() { return Events().onPlayerDied; }
Tarn_GamePlayHandler::ScoresEvent& Tarn_GamePlayHandler::OnPlayerExitOnline() {
  return Events().onPlayerExitOnline;
}
engine::Event<>& Tarn_GamePlayHandler::OnPaused() { return Events().onPaused; }
engine::Event<>& Tarn_GamePlayHandler::OnResumed() { return Events().onResumed; }
Tarn_GamePlayHandler::RoomPlayerEvent& Tarn_GamePlayHandler::OnEnteredPlayer() {
  return Events().onEnteredPlayer;
}
Tarn_GamePlayHandler::RoomPlayerEvent& Tarn_GamePlayHandler::OnExitPlayer() { return Events().onExitPlayer; }

tarn::Linker* Tarn_GamePlayHandler::Linker() const { return tarn::Linker::Instance(); }

// Null views are ignored. There is no duplicate check, so adding the same view twice gives two
// entries in _players.
void Tarn_GamePlayHandler::AddPlayer(platform::mp::NetworkView* playerView) {
  if (playerView == nullptr) return;
  _players.emplace_back(playerView);
  // The view is already listed when this test runs, so a low id skips just the room flag: 49999
  // returns here, 50000 goes on.
  if (playerView->ViewID() < MinimumRoomObjectViewId) return;
  // Without a current room there is nowhere to write the flag, so the view is then merely listed.
  if (platform::mp::Room* room = platform::mp::Network::client().CurrentRoom())
    RoomProtocol::WriteIsLoaded(*room, false);
}

void Tarn_GamePlayHandler::Init() {}
void Tarn_GamePlayHandler::Init(const std::string&) {}
void Tarn_GamePlayHandler::ExitPlayer(Tarn_PlayerHandler*) {}
void Tarn_GamePlayHandler::ExitPlayerBtn(bool) {}
void Tarn_GamePlayHandler::PlayerCrashed(Tarn_PlayerHandler*) {}
void Tarn_GamePlayHandler::MainMenu(InterstitialTriggerType) {}
void Tarn_GamePlayHandler::DefaultMainMenu(int) {}
bool Tarn_GamePlayHandler::Restart(bool, bool) { return false; }
void Tarn_GamePlayHandler::AnalyticEventRestart(int) {}
void Tarn_GamePlayHandler::Paused() {}
bool Tarn_GamePlayHandler::IsConnectionLost() const { return false; }

void Tarn_GamePlayHandler::Awake() { tarn::Linker::Register(&tarn::Linker::Tarn_GamePlayHandler, this); }
void Tarn_GamePlayHandler::OnEnable() {}
void Tarn_GamePlayHandler::OnDisable() {}

}  // namespace tarn
