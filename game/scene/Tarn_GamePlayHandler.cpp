#include "game/scene/Tarn_GamePlayHandler.h"

#include "engine/core/Application.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/Linker.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {
struct GamePlayHandlerEvents {
  engine::Event<Tarn_PlayerHandler*> onPlayerSpawned;
};
}  // namespace

engine::Event<Tarn_PlayerHandler*>& Tarn_GamePlayHandler::OnPlayerSpawned() {
  return engine::Statics<GamePlayHandlerEvents>().onPlayerSpawned;
}

void Tarn_GamePlayHandler::AddPlayer(platform::mp::NetworkView* playerView) {
  if (playerView == nullptr) return;
  Players.emplace_back(playerView);
  if (playerView->ViewID() < MinimumRoomObjectViewId) return;
  if (platform::mp::Room* room = platform::mp::Network::client().CurrentRoom())
    RoomProtocol::WriteIsLoaded(*room, false);
}

void Tarn_GamePlayHandler::Awake() { Linker::Register(&Linker::Tarn_GamePlayHandler, this); }

}  // namespace tarn
