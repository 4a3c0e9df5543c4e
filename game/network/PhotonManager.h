#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine::ui {
class InputFieldBase;
}

namespace tarn {

class Linker;

// A developer's quick way into a room: connect with a typed nickname, join any room or
// make one named "Test". No scene of normal play carries it.
class PhotonManager : public engine::Component, public platform::mp::CallbackTarget {
 public:
  static constexpr const char* TestRoomName = "Test";

  engine::Ref<engine::Transform> spawnPOs;
  engine::Ref<engine::ui::InputFieldBase> nicknameInput;
  engine::Ref<tarn::Linker> linker;
  std::vector<engine::Ref<engine::Transform>> players;

  void ConnectGame();

  void OnEnable() override;
  void OnDisable() override;
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(short returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
