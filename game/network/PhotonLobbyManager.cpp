/*
 * Runs the online lobby screen and takes the player from a chosen mode into a room. Online,
 * SetOnlineSettings connects, OnConnectedToMaster joins the lobby, and incoming room lists are
 * merged into a cache from which the rows are drawn. Offline, the client is put in offline mode
 * and asked for a random room, and one is created if that fails. Both ways meet in OnJoinedRoom,
 * where a player who is alone loads the selected map. Requests are answered later by callbacks, so
 * the failure callbacks put back the loading screen and the create button.
 */
#include "game/network/PhotonLobbyManager.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/RoomItem.h"
#include "game/network/RoomProtocol.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/MenuController.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

namespace mp = platform::mp;
using Step = FirstSessionEventType;

struct LobbyState {
  engine::Ref<PhotonLobbyManager> instance;
};

// Lets the callers below switch optional parts of the screen without checking whether the scene
// has them.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// A missing key or a value of another type counts as false. So a room without the competitive flag
// stays listed, and one without the loaded flag gets no row.
bool HoldsTrue(const mp::Hashtable& props, std::string_view key) {
  const mp::Value* value = props.Find(key);
  const bool* flag = value != nullptr ? value->As<bool>() : nullptr;
  return flag != nullptr && *flag;
}

bool IsFull(const mp::RoomInfo& room) { return room.playerCount == room.maxPlayers; }

// Opens ChangeRegion some time after the master server was reached; until this has run,
// ChangeRegion returns at once. Disconnect closes it again.
engine::Task<> AllowRegionChange(PhotonLobbyManager& lobby) {
  co_await engine::WaitForSeconds(PhotonLobbyManager::RegionChangeDelay);
  lobby._changeRegion = true;
}

// Null when either the service or its panel is absent, so callers test the result once.
ConnectionFailPanel* FailPanel() {
  ConnectioFailService* service = ServiceContext::ConnectioFailService();
  return service != nullptr ? service->ConnectionFailPanel() : nullptr;
}

}  // namespace

// Searches again whenever the cached reference is empty. Finding no lobby is not logged here, so
// callers must expect null.
PhotonLobbyManager* PhotonLobbyManager::Instance() {
  LobbyState& state = engine::Statics<LobbyState>();
  if (!state.instance) state.instance = engine::FindObjectOfType<PhotonLobbyManager>();
  return state.instance.Get();
}

bool PhotonLobbyManager::IsLobbyActive() {
  const PhotonLobbyManager* lobby = Instance();
  return lobby != nullptr && lobby->lobbyPanel && lobby->lobbyPanel->activeSelf();
}

// The service's data wins when it has any; the asset is the fallback for a missing service or one
// without data.
std::shared_ptr<tarn::TraceData> PhotonLobbyManager::TraceData() const {
  if (const TracesManagerService* service = ServiceContext::TracesManagerService())
    if (auto traces = service->TraceData()) return traces;
  return engine::Resources::Load<tarn::TraceData>(tarn::TraceData::AssetPath);
}

// Copied from the client's region table on first use. The position in this list is the meaning of
// the dropdown's value in ChangeRegion, so both must keep the same order.
const std::vector<std::string>& PhotonLobbyManager::regionCodes() {
  static const std::vector<std::string> codes(std::begin(mp::kRegions), std::end(mp::kRegions));
  return codes;
}

// ---- start and the lobby's tick ----

void PhotonLobbyManager::Start() {
  if (createButton) createButton->onClick.AddListener([this] { ClickCreateRoom(); });
  if (close) close->onClick.AddListener([this] { Disconnect(); });
  // Drops a mode left over from an earlier game. None is not among the hub's default offline
  // modes, so reaching the master server in this state still joins the lobby.
  if (!AdditionalParamsService::IsCurrentMode(ModeType::None))
    AdditionalParamsService::SetMode(ModeType::None);
}

void PhotonLobbyManager::Update() {
  if (!lobbyPanel || !lobbyPanel->activeInHierarchy()) return;
  // Time counts only while the panel is visible. The timer restarts from zero, so with an interval
  // of 1 s a tick at 1.02 s drops the extra 0.02 s.
  updateTimer += engine::Time::deltaTime();
  if (updateTimer < updateInterval) return;
  updateTimer = 0.0F;
  LobbyTick();
}

void PhotonLobbyManager::LobbyTick() {
  if (pingText) pingText->SetText("Ping: " + std::to_string(mp::Network::GetPing()));
  const mp::ClientState state = mp::Network::NetworkClientState();
  const bool settled = state == mp::ClientState::JoinedLobby || state == mp::ClientState::Joined;
  const std::string status =
      settled ? std::string() : engine::Localization::GetTranslation("LobbyConnecting", "Connecting...");
  // The status label is touched only when its text changes, unlike the ping, which is written on
  // every tick.
  if (status != lastStatus) {
    if (connectionStatusText) connectionStatusText->SetText(status);
    lastStatus = status;
  }
  // Creating is possible only from the lobby. In Joined neither branch runs, so the button keeps
  // the state it had when the room was entered.
  if (state == mp::ClientState::JoinedLobby) {
    BlockButton(false);
  } else if (state != mp::ClientState::Joined) {
    BlockButton(true);
  }
}

void PhotonLobbyManager::BlockButton(bool block) {
  if (createButton) createButton->SetInteractable(!block);
  SetActive(blick, !block);
}

// ---- settings ----

void PhotonLobbyManager::SellectOnlineMode() {
  // The mode is set before connecting because later callbacks read it: the hub drops room lists
  // outside Online, and OnConnectedToMaster uses it to decide about the lobby.
  AdditionalParamsService::SetMode(ModeType::Online);
  SetOnlineSettings();
}

void PhotonLobbyManager::SetOnlineSettings() {
  // A full timer makes the first Update with the panel visible run LobbyTick at once instead of an
  // interval later.
  updateTimer = updateInterval;
  AdditionalParamsService::SetItsOnline(true);
  // Has to come before the connect below, since an earlier offline game leaves the client in
  // offline mode.
  mp::Network::SetOfflineMode(false);
  mp::Network::SetAutomaticallySyncScene(true);
  mp::Network::settings().fixedRegion.clear();  // connect to the best region
  mp::Network::SetSendRate(OnlineRate);
  mp::Network::SetSerializationRate(OnlineRate);
  mp::Network::SetNickName(AdditionalParamsService::Nickname());
  // A connection that is already usable is kept, so reopening the screen does not start a second
  // one.
  if (!mp::Network::IsConnectedAndReady()) mp::Network::ConnectUsingSettings();
  SetActive(lobbyPanel, true);
  FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerMenuOpen);
}

void PhotonLobbyManager::SetOfflineSettings() {
  AdditionalParamsService::SetItsOnline(false);
  mp::Network::SetOfflineMode(true);
  mp::Network::SetAutomaticallySyncScene(true);
  mp::Network::SetGameVersion(OfflineGameVersion);
  mp::Network::SetSendRate(OfflineRate);
  mp::Network::SetSerializationRate(OfflineRate);
  mp::Network::SetNickName(AdditionalParamsService::Nickname());
}

// ---- the connection and the lobby ----

void PhotonLobbyManager::OnConnectedToMaster() {
  const PhotonLobbyHandler* hub = PhotonLobbyHandler::Instance();
  // Without a hub no callback would reach us; judge the mode as the hub would.
  const bool offline = hub != nullptr ? hub->IsCurrentModeOffline()
                                      : !AdditionalParamsService::IsCurrentMode(ModeType::Online) &&
                                            !AdditionalParamsService::IsCurrentMode(ModeType::Race) &&
                                            !AdditionalParamsService::IsCurrentMode(ModeType::None);
  // These modes go straight to a room through StartOfflineMode or StartRoom and need neither lobby
  // nor region list.
  if (offline) return;
  mp::Network::JoinLobby();
  // Shows the region the client really ended up in, which matters when the service picked it. A
  // region missing from the map leaves the dropdown as it was.
  if (const auto it = regionIndexMap.find(mp::Network::CloudRegion()); it != regionIndexMap.end())
    if (listRegions) listRegions->SetValue(it->second);
  engine::StartCoroutine(*this, AllowRegionChange(*this));
}

void PhotonLobbyManager::ChangeRegion() {
  if (!_changeRegion) return;
  const int index = listRegions ? listRegions->value() : -1;
  const std::vector<std::string>& codes = regionCodes();
  // A missing dropdown gives -1 and is caught here as well. With three codes, 0 to 2 pass and 3 is
  // refused, before the running connection is given up.
  if (index < 0 || index >= static_cast<int>(codes.size())) {
    engine::Debug::LogWarning("[PhotonLobbyManager] No region at index " + std::to_string(index), this);
    return;
  }
  mp::Network::Disconnect();
  mp::Network::ConnectToRegion(codes[static_cast<std::size_t>(index)]);
  FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerChangeRegion);
}

// Rooms known from one lobby mean nothing in the next, so both entering and leaving start from an
// empty list.
void PhotonLobbyManager::OnJoinedLobby() { OnLobbyChange(); }
void PhotonLobbyManager::OnLeftLobby() { OnLobbyChange(); }

void PhotonLobbyManager::OnLobbyChange() {
  // Cache and rows are emptied together; the rows are only a view of the cache.
  cachedRoomList.clear();
  ClearRoomListView();
}

void PhotonLobbyManager::OnRoomListUpdate(const std::vector<mp::RoomInfo>& rooms) {
  // The rows stay and are refilled: a list that came between a tap's press and release
  // would otherwise leave the tap on a row that is gone.
  UpdateCachedRoomList(rooms);
  UpdateRoomListView();
}

void PhotonLobbyManager::ClearRoomListView() {
  // A row's reference may already be empty if its object was destroyed elsewhere.
  for (auto& [name, row] : roomListEntries)
    if (RoomItem* live = row.Get()) engine::Destroy(live->gameObject());
  roomListEntries.clear();
}

// Treats the list as changes: a room it does not mention stays cached, a known name is overwritten
// in place, and a new one is appended.
void PhotonLobbyManager::UpdateCachedRoomList(const std::vector<mp::RoomInfo>& rooms) {
  for (const mp::RoomInfo& room : rooms) {
    const auto cached = std::find_if(cachedRoomList.begin(), cachedRoomList.end(),
                                     [&](const mp::RoomInfo& known) { return known.name == room.name; });
    // A room that has closed, been hidden or turned competitive leaves the cache just like one
    // reported as removed.
    const bool dropped = room.removedFromList || !room.isOpen || !room.isVisible ||
                         HoldsTrue(room.customProperties, RoomProtocol::IsCompetitiveKey);
    if (dropped) {
      if (cached != cachedRoomList.end()) cachedRoomList.erase(cached);
    } else if (cached != cachedRoomList.end()) {
      *cached = room;
    } else {
      cachedRoomList.push_back(room);
    }
  }
  // Puts rooms with free places before full ones and keeps the order within each group: A full, B
  // 1 of 4, C 2 of 4 becomes B, C, A.
  std::stable_partition(cachedRoomList.begin(), cachedRoomList.end(),
                        [](const mp::RoomInfo& room) { return !IsFull(room); });
}

void PhotonLobbyManager::UpdateRoomListView() {
  // The old rows are set aside; each room still listed takes its own back by name, and whatever
  // remains in shown at the end belongs to no listed room and is destroyed.
  std::map<std::string, engine::Ref<RoomItem>> shown = std::move(roomListEntries);
  roomListEntries.clear();
  int index = 0;
  for (const mp::RoomInfo& room : cachedRoomList) {
    // Such a room stays in the cache, so a later update that sets the flag gives it a row.
    if (!HoldsTrue(room.customProperties, RoomProtocol::IsLoadedKey)) continue;
    RoomItem* row = nullptr;
    if (const auto kept = shown.find(room.name); kept != shown.end()) {
      row = kept->second.Get();
      shown.erase(kept);
    }
    // Reached for a new room and also for a kept entry whose object has since been destroyed.
    if (row == nullptr) {
      if (roomListItemTemplate == nullptr) continue;
      engine::GameObject* go = engine::Instantiate(*roomListItemTemplate, roomListContent.Get());
      row = go != nullptr ? go->GetComponent<RoomItem>() : nullptr;
      if (row == nullptr) {
        engine::Debug::LogError("[PhotonLobbyManager] The room row template holds no RoomItem", this);
        if (go != nullptr) engine::Destroy(go);
        continue;
      }
      go->transform()->SetLocalScale(glm::vec3(1.0F));
    }
    row->SetUp(room, this);
    // The index advances only for rows actually shown, so skipped rooms leave no gaps and the rows
    // follow the cache's order.
    row->transform()->SetSiblingIndex(index++);
    roomListEntries[room.name] = row;
  }
  for (auto& [name, row] : shown)
    if (RoomItem* gone = row.Get()) engine::Destroy(gone->gameObject());
  SetActive(noRoomText, cachedRoomList.empty());
}

// ---- rooms ----

bool PhotonLobbyManager::HasSelectedMap() const {
  // True also proves that createRoomHandler is set, which CreateRoomOptions and OnJoinedRoom rely
  // on when they use it unchecked afterwards.
  return createRoomHandler && createRoomHandler->SelectedTraceSettings != nullptr;
}

void PhotonLobbyManager::ShowLoadingPanel() const {
  if (LoadScreen* screen = LoadScreen::Instance()) screen->ShowPanel();
}

void PhotonLobbyManager::HideLoadingPanel() const {
  if (LoadScreen* screen = LoadScreen::Instance()) screen->Hide();
}

void PhotonLobbyManager::EnableRoomPanelCreate() const {
  if (createRoomHandler && createRoomHandler->create) createRoomHandler->create->SetInteractable(true);
}

void PhotonLobbyManager::CreateRoom() {
  if (createRoomHandler) createRoomHandler->SelectRoom();
  // Mode and map are read after SelectRoom, so anything it changes in them counts here.
  const ModeType mode = AdditionalParamsService::CurrentMode();
  // Race, TLE and None create nothing in the switch below, so a missing map is no error for them.
  const bool makesRoom = mode == ModeType::Offline || mode == ModeType::Online || mode == ModeType::Chase ||
                         mode == ModeType::Career || mode == ModeType::Patrol;
  if (makesRoom && !HasSelectedMap()) {
    // Nothing to load in the room: a room made now would strand the player in it.
    engine::Debug::LogError("[PhotonLobbyManager] No map is selected: no room is created", this);
    return;
  }
  switch (mode) {
    case ModeType::Offline:
      StartOfflineMode();
      FirebaseAnalytic::NewFirstEvent(FirstSession::C_CreateOffline);
      break;
    case ModeType::Online:
      FirebaseAnalytic::NewFirstEvent(FirstSession::C_CreateOnline);
      FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerMenuClose);
      CreateRoomOptions();
      break;
    case ModeType::Chase:
    case ModeType::Career:
    case ModeType::Patrol:
      StartOfflineMode();
      break;
    case ModeType::Race:
    case ModeType::TLE:
    case ModeType::None:
      break;
  }
}

void PhotonLobbyManager::CreateRoomOptions() {
  // Checks for itself, since OnJoinRandomFailed also comes here without passing through
  // CreateRoom.
  if (!mp::Network::IsConnected()) return;
  if (!HasSelectedMap()) {
    engine::Debug::LogError("[PhotonLobbyManager] No map is selected: no room is created", this);
    return;
  }
  // The room starts as visible and open but not loaded, so other players' lobbies give it no row
  // until its loaded property becomes true.
  mp::Network::CreateRoom(createRoomHandler->RoomName(), RoomOptions(false, false, true, true));
  // Stops a second request while the first is pending. OnCreateRoomFailed and ClickCreateRoom
  // enable the button again.
  if (createRoomHandler->create) createRoomHandler->create->SetInteractable(false);
}

mp::RoomOptions PhotonLobbyManager::RoomOptions(bool isCompetitive, bool isLoaded, bool isVisible,
                                                bool isOpen) const {
  mp::RoomOptions options;
  const CreateRoomHandler* panel = createRoomHandler.Get();
  int players = panel != nullptr ? panel->PlayersCount() : 1;
  // The count ends between 1 and MaxRoomPlayers: 0 or a negative number becomes 1, and anything
  // above the limit becomes the limit. Without a panel it is 1.
  players = std::min(players, MaxRoomPlayers);
  if (players < 2) players = 1;
  options.maxPlayers = players;
  options.isVisible = isVisible;
  options.isOpen = isOpen;
  const TraceSettings* trace = panel != nullptr ? panel->SelectedTraceSettings : nullptr;
  const std::string password = panel != nullptr ? panel->Password() : std::string();
  mp::Hashtable& props = options.customRoomProperties;
  // Map type and name travel as 32-bit integers, so renumbering those enums would change what
  // other clients read. Without a map both are None.
  props.Set(mp::Value(std::string(RoomProtocol::MapKey)),
            mp::Value(static_cast<std::int32_t>(trace != nullptr ? trace->TraceType : TraceType::None)));
  props.Set(mp::Value(std::string(RoomProtocol::PasswordKey)), mp::Value(password));
  props.Set(mp::Value(std::string(RoomProtocol::MapNameKey)),
            mp::Value(static_cast<std::int32_t>(trace != nullptr ? trace->TraceName : TraceName::None)));
  props.Set(mp::Value(std::string(RoomProtocol::IsLoadedKey)), mp::Value(isLoaded));
  props.Set(mp::Value(std::string(RoomProtocol::IsCompetitiveKey)), mp::Value(isCompetitive));
  // Room lists carry only the properties named here, so the competitive and loaded filters above
  // depend on their keys being in this set.
  for (std::string_view key : RoomProtocol::LobbyVisibleRoomKeys)
    options.customRoomPropertiesForLobby.emplace_back(key);
  // The server checks it; the lobby sees only that there is one.
  options.password = password;
  return options;
}

void PhotonLobbyManager::StartOfflineMode() {
  // Offline mode must be on before the join, or the request would go to the server. If no room can
  // be joined, OnJoinRandomFailed creates one.
  SetOfflineSettings();
  mp::Network::JoinRandomRoom();
}

void PhotonLobbyManager::StartRoom(TraceName trace) {
  // The track is selected on the panel first, because both the room's properties and the scene
  // loaded in OnJoinedRoom come from that selection.
  if (createRoomHandler) createRoomHandler->SelectEventTrace(trace, ModeType::Offline);
  SetOfflineSettings();
  mp::Network::JoinRandomRoom();
}

void PhotonLobbyManager::CreateEventRoom(TraceName trace) { StartRoom(trace); }
void PhotonLobbyManager::CreateCareerRoom(TraceName trace) { StartRoom(trace); }

// Whatever the reason for the failure, the answer is a room of the player's own.
void PhotonLobbyManager::OnJoinRandomFailed(short, const std::string&) { CreateRoomOptions(); }

void PhotonLobbyManager::OnCreateRoomFailed(short returnCode, const std::string& message) {
  engine::Debug::LogWarning(
      "[PhotonLobbyManager] The room was not created (" + std::to_string(returnCode) + "): " + message, this);
  // Undoes what was done while waiting, so the player can try again from the same panel.
  HideLoadingPanel();
  EnableRoomPanelCreate();
}

void PhotonLobbyManager::JoinRoom(const mp::RoomInfo& room) {
  FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerJoinToRoom);
  // The loading screen appears only if the request could be sent; a refusal that comes later takes
  // it down in OnJoinRoomFailed.
  if (mp::Network::JoinRoom(room.name)) ShowLoadingPanel();
}

void PhotonLobbyManager::OpenPasswordPanel(const mp::RoomInfo& room) {
  SetActive(passwordPanel, true);
  // Remembered for EnterRoomPassword, which gets no room passed to it.
  _currentRoom = room;
}

void PhotonLobbyManager::EnterRoomPassword() {
  if (!_currentRoom) {
    ClosePasswordPanel();
    return;
  }
  // The room server compares it: the lobby only learns that the room has one.
  const std::string typed = passwordEnterField ? passwordEnterField->text() : std::string();
  if (mp::Network::JoinRoom(_currentRoom->name, typed)) ShowLoadingPanel();
}

void PhotonLobbyManager::ClosePasswordPanel() {
  SetActive(passwordPanel, false);
  // The message is cleared too, or the prompt for the next room would open with the old error.
  SetActive(wrongPasswordText, false);
}

void PhotonLobbyManager::OnJoinRoomFailed(short returnCode, const std::string& message) {
  engine::Debug::LogWarning(
      "[PhotonLobbyManager] Joining the room failed (" + std::to_string(returnCode) + "): " + message, this);
  HideLoadingPanel();
  // The prompt was not closed when the password was sent, so the message shows in it and another
  // password can be typed.
  if (returnCode == mp::ErrorCode::PasswordMismatch) SetActive(wrongPasswordText, true);
}

void PhotonLobbyManager::OnJoinedRoom() {
  PhotonEventListener::OnJoinedRoom();
  OnJoinedRoomEvent.Invoke();
  const mp::Room* room = mp::Network::CurrentRoom();
  // The only player in the room is the one who has to load the map. Later arrivals stop here and
  // follow through the automatic scene sync switched on in the settings.
  if (room == nullptr || room->PlayerCount() != 1) return;
  // With no map there is no scene to load, so staying would leave the player behind the loading
  // screen.
  if (!HasSelectedMap()) {
    engine::Debug::LogError("[PhotonLobbyManager] Alone in a room without a selected map: the room is left",
                            this);
    HideLoadingPanel();
    mp::Network::LeaveRoom();
    EnableRoomPanelCreate();
    return;
  }
  Loading::PhotonLoadLevelWhitLoadingScreen(createRoomHandler->SelectedTraceSettings->SceneIndex,
                                            LoadingPanelSeconds);
}

void PhotonLobbyManager::ClickCreateRoom() {
  FirebaseAnalytic::FirstSessionEvent(Step::MutiplayerCreateMap);
  if (createRoomHandler) {
    createRoomHandler->RoomPanelEnable(true);
    // The button may still be disabled from an earlier creation.
    if (createRoomHandler->create) createRoomHandler->create->SetInteractable(true);
  }
}

void PhotonLobbyManager::CreateRoomPanelOff() {
  if (createRoomHandler) createRoomHandler->RoomPanelEnable(false);
}

void PhotonLobbyManager::Disconnect() {
  OnLobbyChange();
  mp::Network::Disconnect();
  // Region changes stay shut until the next connection to the master server and its delay.
  _changeRegion = false;
  SetActive(lobbyPanel, false);
  FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerMenuClose);
  if (Linker* linker = Linker::Instance(); linker != nullptr && linker->MenuController)
    linker->MenuController->Disconnect();
  if (ConnectionFailPanel* panel = FailPanel()) panel->Hide();
}

void PhotonLobbyManager::OnDisconnected(mp::DisconnectCause cause) {
  // Disconnect and ChangeRegion cause this themselves; the panels below are for a lost connection.
  if (cause == mp::DisconnectCause::DisconnectByClientLogic) return;
  // During a scene load the screen belongs to that load and is left up; otherwise it would go on
  // covering the failure panel.
  if (LoadScreen* screen = LoadScreen::Instance();
      screen != nullptr && screen->IsVisible() && !Loading::IsSceneLoading())
    screen->Hide();
  if (createRoomHandler) createRoomHandler->RoomPanelEnable(false);
  if (ConnectionFailPanel* panel = FailPanel()) panel->ShowDisconnect();
  SetActive(lobbyPanel, false);
  FirebaseAnalytic::FirstSessionEvent(Step::MultiplayerMenuClose);
}

}  // namespace tarn
