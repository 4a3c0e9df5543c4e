#pragma once

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

class PhotonLobbyManager;
struct TraceSettings;

// One row of the lobby's room list: it keeps its room and the manager that built it.
// pending: the room list's screen, which brings what a row shows and its click
class RoomItem : public engine::Component {
 public:
  engine::Ref<engine::ui::TextGraphic> roomName;
  engine::Ref<engine::ui::TextGraphic> playerCount;
  engine::Ref<engine::ui::TextGraphic> mapName;
  engine::Ref<engine::GameObject> lockIcon;
  const TraceSettings* traceSettings = nullptr;
  bool InDelay = false;
  platform::mp::RoomInfo _info;
  engine::Ref<PhotonLobbyManager> photonLobby;

  const platform::mp::RoomInfo& info() const { return _info; }

  void SetUp(const platform::mp::RoomInfo& room, PhotonLobbyManager* lobby);
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
