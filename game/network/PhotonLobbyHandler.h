#pragma once

// The menu's one callback target of the room client: it re-publishes the client's
// callbacks as static events, which outlive scenes and are never cleared, so every
// subscriber unsubscribes itself. Scene components that want the callbacks derive
// from PhotonEventListener, which subscribes its virtual handlers while it is
// active. Room lists go straight to the lobby manager, and only in the online mode.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/multiplayer/Client.h"

namespace tarn {

class PhotonLobbyHandler : public engine::Component, public platform::mp::CallbackTarget {
 public:
  using FailureEvent = engine::Event<short, const std::string&>;  // the service's code and message

  // The hub of the loaded scenes; logs an error and gives null while there is none.
  static PhotonLobbyHandler* Instance();

  static engine::Event<>& OnConnectedToMaster_();
  static engine::Event<>& OnConnected_();
  static engine::Event<>& OnJoinedLobby_();
  static engine::Event<>& OnLeftLobby_();
  static engine::Event<>& OnJoinedRoom_();
  static FailureEvent& OnJoinRandomFailed_();
  static FailureEvent& OnJoinRoomFailed_();
  static engine::Event<>& OnLeftRoom_();
  static engine::Event<>& OnPlayerEnteredRoom_();
  static engine::Event<>& OnPlayerLeftRoom_();
  static engine::Event<const platform::mp::EventData&>& OnEvent_();
  static engine::Event<platform::mp::DisconnectCause>& OnDisconnected_();
  // A creation the service refused: without it the lobby would wait for a room forever.
  static FailureEvent& OnCreateRoomFailed_();

  std::vector<ModeType> _offlineModes{ModeType::Offline, ModeType::Career, ModeType::Chase, ModeType::Patrol,
                                      ModeType::TLE};

  // Whether the mode being started is played in the client's offline mode.
  bool IsCurrentModeOffline() const;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

  void OnConnected() override;
  void OnLeftRoom() override;
  void OnJoinRoomFailed(short returnCode, const std::string& message) override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnDisconnected(platform::mp::DisconnectCause cause) override;
  void OnRoomListUpdate(const std::vector<platform::mp::RoomInfo>& rooms) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const platform::mp::Player& player) override;
  void OnPlayerLeftRoom(const platform::mp::Player& player) override;
  void OnJoinRandomFailed(short returnCode, const std::string& message) override;
  void OnConnectedToMaster() override;
  void OnEvent(const platform::mp::EventData& data) override;
  void OnCreateRoomFailed(short returnCode, const std::string& message) override;
};

// Base of the hub's listeners: subscribes its handlers to the hub's events while it
// is active. The handlers are virtual, so a subclass only overrides what it wants.
class PhotonEventListener : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  virtual void OnEvent(const platform::mp::EventData& data) {}
  virtual void OnConnectedToMaster() {}
  virtual void OnConnected() {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(short returnCode, const std::string& message) {}
  virtual void OnJoinRoomFailed(short returnCode, const std::string& message) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom() {}
  virtual void OnPlayerLeftRoom() {}
  virtual void OnDisconnected(platform::mp::DisconnectCause cause) {}
  virtual void OnCreateRoomFailed(short returnCode, const std::string& message) {}

 private:
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
