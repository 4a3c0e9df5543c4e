/*
 * Keeps one object alive across scenes and passes the room's master role on when the app loses
 * focus or is paused. Awake claims a shared slot for the first instance, and OnDisable gives it up
 * again. Focus and pause lead to the same hand-off, which does nothing unless this device is the
 * master of a joined room. The gameplay controller is looked up through the Linker on each call,
 * because this object outlives the scene the controller belongs to.
 */
#include "game/scene/run/Tarn_PhotonHandler.h"

#include <algorithm>
#include <vector>

#include "engine/core/Application.h"
#include "game/core/boot/Loading.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

struct PhotonHandlerState {
  engine::Ref<Tarn_PhotonHandler> instance;
};
PhotonHandlerState& State() { return engine::Statics<PhotonHandlerState>(); }

bool IsRoomMaster() {
  return mp::Network::IsConnected() && mp::Network::InRoom() && mp::Network::IsMasterClient();
}

}  // namespace

Tarn_PhotonHandler* Tarn_PhotonHandler::Instance() { return State().instance.Get(); }

Tarn_GamePlayHandler* Tarn_PhotonHandler::GameplayHandler() const {
  const tarn::Linker* linker = tarn::Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}

void Tarn_PhotonHandler::Awake() {
  if (Tarn_PhotonHandler* live = Instance(); live != nullptr && live != this) {
    engine::Destroy(gameObject());
    // Without this return the duplicate would go on to take the slot from the live instance.
    return;
  }
  State().instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void Tarn_PhotonHandler::OnEnable() { mp::Network::AddCallbackTarget(this); }

void Tarn_PhotonHandler::OnDisable() {
  // Only the holder may empty the slot; a duplicate that is disabled on its way out must leave it
  // alone.
  if (Instance() == this) State().instance.Reset();
  mp::Network::RemoveCallbackTarget(this);
}

void Tarn_PhotonHandler::OnApplicationFocus(bool hasFocus) {
  if (hasFocus || Loading::IsMainMenu()) return;
  HandOffMasterRole();
}

void Tarn_PhotonHandler::OnApplicationPause(bool paused) {
  if (Loading::IsMainMenu() || mp::Network::OfflineMode()) return;
  if (paused) {
    if (IsRoomMaster()) HandOffMasterRole();
    return;
  }
  if (mp::Network::IsConnected()) return;
  // Back after the connection dropped while away: the drift results are what is left.
  const tarn::Linker* linker = tarn::Linker::Instance();
  if (DriftGameOverPanel* panel = linker != nullptr ? linker->DriftGameOverPanel.Get() : nullptr)
    panel->Show();
}

void Tarn_PhotonHandler::HandOffMasterRole() {
  if (!IsRoomMaster()) return;
  const std::vector<mp::Player> players = mp::Network::PlayerList();
  // With fewer than two players there is nobody to take over.
  if (players.size() < 2) return;
  const mp::Player* master = mp::Network::MasterClient();
  if (master == nullptr) return;
  const int masterActor = master->actorNumber;
  const auto at = std::find_if(players.begin(), players.end(),
                               [masterActor](const mp::Player& p) { return p.actorNumber == masterActor; });
  // The remainder wraps the end of the list to its start: with actors 2, 5 and 7 and master 7, (2
  // + 1) % 3 = 0 selects actor 2. A master missing from the list also gives the first player.
  const std::size_t next =
      at == players.end() ? 0 : (static_cast<std::size_t>(at - players.begin()) + 1) % players.size();
  mp::Network::SetMasterClient(players[next].actorNumber);
}

void Tarn_PhotonHandler::DisconectPlayer() {
  if (IsRoomMaster()) mp::Network::Disconnect();
  Tarn_GamePlayHandler* gameplay = GameplayHandler();
  if (gameplay != nullptr && gameplay->onlineMode) gameplay->ExitPlayer(gameplay->Player());
}

}  // namespace tarn
