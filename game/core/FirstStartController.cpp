/*
 * Starts a career race from the menu when the session type is Career; for other types Awake stops
 * after the platform check. The race setup runs in order: game parameters, car selection, an
 * offline room, then a lookup of the career's current map, whose scene index goes to the loading
 * screen.
 */
#include "game/core/FirstStartController.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/core/AdditionalParamsService.h"
#include "game/core/Loading.h"
#include "game/core/MenuScene.h"
#include "game/core/ServiceContext.h"
#include "game/core/TracesManagerService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/CarSelectedHandlerService.h"
#include "game/remote/FirebaseAnalytic.h"
#include "game/vehicle/Kestro_Settings.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

void FirstStartController::InstallMenuObject() {
  MenuScene::AddBuilder(
      [] { engine::GameObject::Create("FirstStartController")->AddComponent<FirstStartController>(); });
}

void FirstStartController::Awake() {
  // Without the service, firstSessionType keeps the value it already had.
  if (const FirstSessionService* session = ServiceContext::FirstSessionService())
    firstSessionType = session->SessionType();
  Kestro_Settings::CheckPlatform();
  if (firstSessionType != FirstSessionType::Career) return;
  StartCareerSession();
}

void FirstStartController::StartCareerSession() {
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::CareerStartRace);
  AdditionalParamsService::SetMode(ModeType::Career);
  AdditionalParamsService::SetItsTrafficMode(true);
  AdditionalParamsService::SetNoDamage(false);
  AdditionalParamsService::SetDamageFactor(1.0F);
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectLastCar();

  // These settings precede JoinRandomRoom so that the join is requested with offline mode and both
  // rates in force.
  mp::Network::SetOfflineMode(true);
  mp::Network::SetAutomaticallySyncScene(true);
  mp::Network::SetGameVersion("1");
  mp::Network::SetSendRate(NetworkRate);
  mp::Network::SetSerializationRate(NetworkRate);
  mp::Network::SetNickName(AdditionalParamsService::Nickname());
  mp::Network::JoinRandomRoom();

  // Without the career service the lookup runs for None, which ends in the error below unless a
  // list holds such an entry.
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  const TraceName trace =
      career != nullptr ? career->CareerBotSettingsData()->GetCurrentTrace() : TraceName::None;
  const TraceSettings* map = nullptr;
  // Iterates by reference because the entry's address is used after the loop; the first match
  // wins, and the service's list is consulted only when nothing matches here.
  for (const TraceSettings& entry : traceData)
    if (entry.TraceName == trace) {
      map = &entry;
      break;
    }
  if (map == nullptr)
    if (const TracesManagerService* traces = ServiceContext::TracesManagerService())
      if (const std::shared_ptr<TraceData> list = traces->TraceData()) map = list->Find(trace);
  if (map == nullptr) {
    engine::Debug::LogError("[FirstStartController] The career's map " + ToString(trace) +
                                " is not in the map list; no race is started",
                            this);
    return;
  }
  Loading::PhotonLoadLevelWhitLoadingScreen(map->SceneIndex, LoadPanelSeconds);
}

}  // namespace tarn
