#pragma once

#include <string>

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

class PhotonLobbyManager;
struct TraceSettings;

// One row of the lobby's room list: the room's name, count and map, a lock for a room
// with a password. Its first click joins the room or opens the password prompt; a
// room-list update refills the row in place and makes it clickable again.
class RoomItem : public engine::Component {
 public:
  static constexpr float LockedNameShift = 70.0F;       // units the name moves right beside the lock
  static constexpr const char* ObjectPrefix = "Room:";  // the row's object is "Room:<room name>"

  engine::Ref<engine::ui::TextGraphic> roomName;
  engine::Ref<engine::ui::TextGraphic> playerCount;
  engine::Ref<engine::ui::TextGraphic> mapName;
  engine::Ref<engine::GameObject> lockIcon;
  const TraceSettings* traceSettings = nullptr;
  bool InDelay = false;
  platform::mp::RoomInfo _info;
  engine::Ref<PhotonLobbyManager> photonLobby;

  const platform::mp::RoomInfo& info() const { return _info; }
  bool HasPassword() const;

  void SetUp(const platform::mp::RoomInfo& room, PhotonLobbyManager* lobby);
  void OnClick();
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
