#pragma once

// The city scene's relay of the room service's callbacks: four of them become events
// of its own, raised only while someone listens. Part of the unfinished city map,
// which no scene carries.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/CallbackTarget.h"

namespace tarn {

class PhotonEventsController : public engine::Component, public platform::mp::CallbackTarget {
 public:
  engine::Event<const platform::mp::Player&> PlayerEnteredRoom;
  engine::Event<> PlayerJoinedRoom;
  engine::Event<const platform::mp::Player&> PlayerLeftRoom;
  engine::Event<platform::mp::DisconnectCause> Disconnected;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

  void OnDisconnected(platform::mp::DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const platform::mp::Player& player) override;
  void OnPlayerLeftRoom(const platform::mp::Player& player) override;

 private:
  bool _callbacksAdded = false;
};

}  // namespace tarn
