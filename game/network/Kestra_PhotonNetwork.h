#pragma once

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

// A callback target of the room client while it is active, with no handlers of its own.
class Kestra_PhotonNetwork : public engine::Component, public platform::mp::CallbackTarget {
 public:
  void OnEnable() override { platform::mp::Network::AddCallbackTarget(this); }
  void OnDisable() override { platform::mp::Network::RemoveCallbackTarget(this); }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
