/*
 * Starts a career race directly from the menu when the first-session service asks for one. Awake
 * reads the session type and, for Career, sets the race options, picks the map, puts the network
 * layer in offline mode and joins a room. The map is then loaded by exactly one side: the menu's
 * lobby if it is present, otherwise this controller.
 */
#include "game/core/boot/FirstStartController.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/modes/CareerManagerService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/vehicle/Kestro_Settings.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

void FirstStartController::InstallMenuObject() {
  // The builder creates a fresh controller whenever the menu scene is built, so its Awake check is
  // repeated on each return to the menu.
  MenuScene::AddBuilder(
      [] { engine::GameObject::Create("FirstStartController")->AddComponent<FirstStartController>(); });
}

void FirstStartController::Awake() {
  // Without the service the field keeps its current value, None by default, and no race starts.
  if (const FirstSessionService* session = ServiceContext::FirstSessionService())
    firstSessionType = session->SessionType();
  // Placed before the early return, so the platform check runs for every session type.
  Kestro_Settings::CheckPlatform();
  if (firstSessionType != FirstSessionType::Career) return;
  StartCareerSession();
}

void FirstStartController::StartCareerSession() {
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::CareerStartRace);
  AdditionalParamsService::SetMode(ModeType::Career);
  AdditionalParamsService::SetItsTrafficMode(true);
  AdditionalParamsService::SetNoDamage(true);  // the flag holds "damage on"
  AdditionalParamsService::SetDamageFactor(1.0F);
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectLastCar();

  TraceSettings* map = FindCareerMap();
  // Offline mode is set before JoinRandomRoom below, so the join is made offline and not against a
  // server.
  mp::Network::SetOfflineMode(true);
  mp::Network::SetAutomaticallySyncScene(true);
  mp::Network::SetGameVersion("1");
  mp::Network::SetSendRate(NetworkRate);
  mp::Network::SetSerializationRate(NetworkRate);
  mp::Network::SetNickName(AdditionalParamsService::Nickname());
  // The menu's lobby leaves a room it has no map for and loads the one it has, so it is
  // handed the career's map and loads it itself.
  CreateRoomHandler* rooms = engine::FindObjectOfType<CreateRoomHandler>();
  // Both objects are required: the room handler carries the chosen map and the lobby manager loads
  // it. With just one of them, this controller does the loading.
  const bool lobbyLoads = rooms != nullptr && engine::FindObjectOfType<PhotonLobbyManager>() != nullptr;
  if (lobbyLoads) rooms->SelectedTraceSettings = map;
  mp::Network::JoinRandomRoom();
  // Returning here when the lobby loads prevents the same map from being loaded twice. A null map
  // has already been logged by FindCareerMap.
  if (map == nullptr || lobbyLoads) return;
  Loading::PhotonLoadLevelWhitLoadingScreen(map->SceneIndex, LoadPanelSeconds);
}

// Searches the controller's own list first and the traces service's list second, and logs an error
// if neither has the map. Without a career service the name searched for is None.
TraceSettings* FirstStartController::FindCareerMap() {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  const TraceName trace =
      career != nullptr ? career->CareerBotSettingsData()->GetCurrentTrace() : TraceName::None;
  for (TraceSettings& entry : traceData)
    if (entry.TraceName == trace) return &entry;
  if (const TracesManagerService* traces = ServiceContext::TracesManagerService())
    if (const std::shared_ptr<TraceData> list = traces->TraceData())
      if (TraceSettings* map = list->Find(trace)) return map;
  engine::Debug::LogError("[FirstStartController] The career's map " + ToString(trace) +
                              " is not in the map list; no race is started",
                          this);
  return nullptr;
}

}  // namespace tarn
