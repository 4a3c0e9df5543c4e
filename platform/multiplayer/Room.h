#pragma once

// The room the client is in.

#include <string>
#include <vector>

#include "platform/multiplayer/RoomTypes.h"
#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

// The room the client is in, as the client holds it.
class Room {
 public:
  const std::string& Name() const { return name_; }
  int PlayerCount() const { return static_cast<int>(players_.size()); }
  int MaxPlayers() const { return maxPlayers_; }
  bool IsOpen() const { return isOpen_; }
  bool IsVisible() const { return isVisible_; }
  void SetIsOpen(bool open);
  void SetIsVisible(bool visible);
  const Hashtable& CustomProperties() const { return properties_; }
  const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyKeys_; }
  // Merges `props` key by key (a null value removes the key). With `expected`, the
  // server applies it only when every expected key still holds that value (a null
  // expected value means "absent"); refused sets change nothing and raise no update.
  bool SetCustomProperties(const Hashtable& props, const Hashtable* expected = nullptr);
  // Players ordered by actor number.
  const std::vector<Player>& Players() const { return players_; }
  const Player* GetPlayer(int actorNumber) const;
  int MasterClientId() const { return masterActor_; }

 private:
  friend class Client;
  Client* client_ = nullptr;
  std::string name_;
  int maxPlayers_ = kMaxPlayersPerRoom;
  bool isOpen_ = true;
  bool isVisible_ = true;
  Hashtable properties_;
  std::vector<std::string> lobbyKeys_;
  std::vector<Player> players_;
  int masterActor_ = 0;
};

}  // namespace tarn::platform::mp
