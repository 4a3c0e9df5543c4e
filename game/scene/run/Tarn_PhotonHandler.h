#pragma once

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn {

class Tarn_GamePlayHandler;

// Lives from its first scene to the end of the app and keeps a room playable when this
// device stops: losing focus or pausing hands the master role (and with it the traffic)
// to the next player. Only the first instance survives.
class Tarn_PhotonHandler : public engine::Component, public platform::mp::CallbackTarget {
 public:
  static Tarn_PhotonHandler* Instance();
  bool connected = false;  // not used by the game

  // The registry's gameplay controller of the current scene, or null.
  Tarn_GamePlayHandler* GameplayHandler() const;

  // Leaves the service as the master and ends the local run; no caller in the game.
  void DisconectPlayer();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

 private:
  // Makes the player after the current master (in the room's order) the master.
  static void HandOffMasterRole();
};

}  // namespace tarn
