#pragma once

// The main menu's way into a room, online or offline. Online it applies the online
// network settings, connects to the best region or the one the player picks, joins
// the lobby, lists its rooms, creates a room described by the room protocol and joins
// a listed one (with the password the player types when it has one). Offline modes
// switch the client to its offline mode, where a random join makes a local room at
// once. Whoever is alone in the new room starts the networked load of the chosen
// map; later joiners follow the room's scene. Its network handlers come through the
// callback hub.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/network/PhotonLobbyHandler.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::engine::ui {
class Button;
class DropdownBase;
class InputFieldBase;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class CreateRoomHandler;
class RoomItem;
struct TraceData;

class PhotonLobbyManager : public PhotonEventListener {
 public:
  static constexpr float RegionChangeDelay = 1.0F;  // s after a connection before the player may switch
  static constexpr int MaxRoomPlayers = 10;
  static constexpr float LoadingPanelSeconds = 2.0F;
  static constexpr int OnlineRate = 10;   // send and serialisation rates, per second
  static constexpr int OfflineRate = 20;  // the same in an offline room
  static constexpr const char* OfflineGameVersion = "1";

  // The cached manager, else the first active one of the loaded scenes; no log when none.
  static PhotonLobbyManager* Instance();
  // A manager exists and its lobby screen is open.
  static bool IsLobbyActive();

  engine::Event<> OnJoinedRoomEvent;
  engine::Ref<engine::GameObject> lobbyPanel;
  engine::Ref<engine::ui::TextGraphic> _playersCountText;  // not used
  engine::Ref<CreateRoomHandler> createRoomHandler;
  engine::Ref<engine::Transform> roomListContent;
  const engine::Template* roomListItemTemplate = nullptr;  // holds a RoomItem
  engine::Ref<engine::ui::DropdownBase> listRegions;
  engine::Ref<engine::ui::TextGraphic> pingText;
  engine::Ref<engine::ui::TextGraphic> roomCount;  // not used
  engine::Ref<engine::ui::TextGraphic> connectionStatusText;
  engine::Ref<engine::ui::TextGraphic> playerCountText;  // not used
  engine::Ref<engine::GameObject> passwordPanel;
  engine::Ref<engine::ui::InputFieldBase> passwordEnterField;
  engine::Ref<engine::GameObject> wrongPasswordText;
  engine::Ref<engine::GameObject> noRoomText;
  bool _changeRegion = false;
  engine::Ref<engine::ui::Button> createButton;
  engine::Ref<engine::ui::Button> close;
  engine::Ref<engine::GameObject> blick;
  float updateInterval = 0.5F;  // s between two lobby ticks
  float updateTimer = 0.0F;
  std::string lastStatus;
  std::optional<platform::mp::RoomInfo> _currentRoom;
  std::map<std::string, int> regionIndexMap{{"eu", 0},   {"us", 1}, {"ru", 2},
                                            {"asia", 3}, {"in", 4}, {"jp", 5}};
  // The listed rooms after filtering, in display order.
  std::vector<platform::mp::RoomInfo> cachedRoomList;
  std::map<std::string, engine::Ref<RoomItem>> roomListEntries;

  std::shared_ptr<tarn::TraceData> TraceData() const;
  static const std::vector<std::string>& regionCodes();

  void SellectOnlineMode();
  void CreateRoom();
  void CreateEventRoom(TraceName trace);
  void JoinRoom(const platform::mp::RoomInfo& room);
  void OpenPasswordPanel(const platform::mp::RoomInfo& room);
  void OnRoomListUpdate(const std::vector<platform::mp::RoomInfo>& rooms);

  // Bound to controls.
  void ClickCreateRoom();
  void Disconnect();
  void ChangeRegion();
  void EnterRoomPassword();
  void ClosePasswordPanel();
  void CreateRoomPanelOff();

  void Start() override;
  void Update() override;

  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnJoinedRoom() override;
  void OnJoinRandomFailed(short returnCode, const std::string& message) override;
  void OnJoinRoomFailed(short returnCode, const std::string& message) override;
  void OnDisconnected(platform::mp::DisconnectCause cause) override;
  void OnCreateRoomFailed(short returnCode, const std::string& message) override;

  // Internal steps, public for the scene's wiring and tests.
  void SetOnlineSettings();
  void SetOfflineSettings();
  void StartOfflineMode();
  void CreateCareerRoom(TraceName trace);
  void CreateRoomOptions();
  platform::mp::RoomOptions RoomOptions(bool isCompetitive, bool isLoaded, bool isVisible, bool isOpen) const;
  void BlockButton(bool block);
  void OnLobbyChange();
  void ClearRoomListView();
  void UpdateCachedRoomList(const std::vector<platform::mp::RoomInfo>& rooms);
  void UpdateRoomListView();

 private:
  void LobbyTick();
  bool HasSelectedMap() const;
  void ShowLoadingPanel() const;
  void HideLoadingPanel() const;
  void EnableRoomPanelCreate() const;
  void StartRoom(TraceName trace);
};

}  // namespace tarn
