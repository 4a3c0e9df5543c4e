#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn {

// The in-room player panel: its entry points, keeping what it was given.
// pending: online rooms, which bring the panel's screen
class OnlineRoomInfoPanel : public engine::Component {
 public:
  void Init(const std::string& roomName, const std::vector<platform::mp::Player>& players) {
    ++inits;
    this->roomName = roomName;
    this->players = players;
  }
  void AddPlayer(const platform::mp::Player& player, const std::string& room = {}) {
    players.push_back(player);
    if (!room.empty()) roomName = room;
  }
  void RemovePlayer(const platform::mp::Player& player) {
    std::erase_if(players,
                  [&](const platform::mp::Player& p) { return p.actorNumber == player.actorNumber; });
  }
  // Closes the panel.
  // pending: online rooms, which bring the panel's screen
  void Hide() {}
  int inits = 0;
  std::string roomName;
  std::vector<platform::mp::Player> players;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
