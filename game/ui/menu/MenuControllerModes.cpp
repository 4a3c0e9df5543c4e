// Choosing a mode, and the career and event buttons.
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/UrlOpener.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/CareerMenuController.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/CareerPopUp.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/menu/DollyCamera.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/menu/MenuControllerShared.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

using namespace menu_detail;

namespace {

// True when the step needs a connection there is not (the connection-failed panel is up).
bool NoConnectionForModes() {
  // The check shows its own warning, so a caller that gets true simply returns and adds no
  // message.
  return InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChoiceMode);
}

}  // namespace

// ---- modes ----

void MenuController::Play() { StatusSelectMode(true); }

// Opens or closes the mode screen as one switch: the main panel is shown exactly when the screen
// is not, and the shared selectModeActive flag follows open. The screen reports back through two
// subscriptions made here. A chosen mode goes to OnGameModeSelected, and the screen's close event
// comes back to this method with false, so both ways of closing run the same steps.
void MenuController::StatusSelectMode(bool open) {
  ModeSelectionPanelController* screen = _modeSelectionPanel.Get();
  // Both subscriptions are dropped before anything else, on opening as well as on closing. Opening
  // twice in a row therefore leaves one handler per event, and a single choice is not handled
  // twice.
  _modeSelected.Reset();
  _modeScreenClosed.Reset();
  SetActive(mainPanel, !open);
  engine::Statics<State>().selectModeActive = open;
  Send(open ? Step::PlayMenuOpen : Step::PlayMenuClose);
  // Without a screen the main panel, the flag and the step have already changed; just the showing
  // and subscribing are left out.
  if (screen == nullptr) return;
  if (open) {
    screen->Show();
    _modeSelected = screen->OnModeSelected.Subscribe([this](ModeType mode) { OnGameModeSelected(mode); });
    _modeScreenClosed = screen->OnClose.Subscribe([this] { StatusSelectMode(false); });
  } else {
    screen->Hide();
  }
}

// Sends the chosen mode to its own start path. Online and Career ask for the connection here,
// while Chase asks inside SelectChase, so that check must stay there if this switch changes. A
// refused mode returns with the mode screen still open, and the player can choose again.
void MenuController::OnGameModeSelected(ModeType mode) {
  switch (mode) {
    case ModeType::Offline:
      StatusSelectModeOffline(true);
      break;
    case ModeType::Online:
      if (NoConnectionForModes()) return;
      SelectOnline();
      break;
    case ModeType::Chase:
      SelectChase();
      break;
    case ModeType::TLE:
      // This mode cannot be started from the mode screen, so a button set to it leaves an error in
      // the log and nothing else happens. Events are started through OnEventButton.
      engine::Debug::LogError(engine::FormatString(NotSelectableError, ToString(mode)), this);
      break;
    case ModeType::Career:
      if (NoConnectionForModes()) return;
      if (CareerMenuController* career = careerMenuController.Get()) career->ShowCareerMenu();
      break;
    case ModeType::Patrol:
      SelectPoliceChase();
      break;
    case ModeType::Race:
    case ModeType::None:
      break;
  }
}

void MenuController::SelectOnline() {
  Send(Step::PlayMenuOnline);
  if (PhotonLobbyManager* lobby = lobbyManager.Get()) lobby->SellectOnlineMode();
}

void MenuController::SelectChase() {
  // Asked before the mode is stored, so a refusal leaves the earlier mode and the panels as they
  // were.
  if (NoConnectionForModes()) return;
  AdditionalParamsService::SetMode(ModeType::Chase);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(true);
  SetActive(mainPanel, false);
}

void MenuController::SelectPoliceChase() {
  // The mode is stored before the room panel opens, so the panel already finds Patrol if it reads
  // the mode while opening.
  AdditionalParamsService::SetMode(ModeType::Patrol);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(true);
  SetActive(mainPanel, false);
}

void MenuController::StatusSelectModeOffline(bool open) {
  // The mode is written on opening alone. Closing the room panel with false leaves the last chosen
  // mode in place.
  if (open) AdditionalParamsService::SetMode(ModeType::Offline);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(open);
}

void MenuController::CareerStart() {
  // Comes first so that without a connection neither the mode nor the run settings are touched and
  // no start is reported.
  if (NoConnectionForModes()) return;
  AdditionalParamsService::SetMode(ModeType::Career);
  Send(Step::CareerStartRace);
  CreateRoomHandler* rooms = createRoomHandler.Get();
  // The run's settings come from the map chosen before the career's map replaces it.
  if (const TraceSettings* chosen = rooms != nullptr ? rooms->SelectedTraceSettings : nullptr) {
    // These three values are set from the map selected in the room panel. With no room handler or
    // no selected map they keep whatever an earlier run or choice left there.
    AdditionalParamsService::SetItsTrafficMode(chosen->NeedTraffic);
    AdditionalParamsService::SetNoDamage(chosen->NeedDamage);
    AdditionalParamsService::SetDamageFactor(chosen->DamageFactor);
  }
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  // Without a career service the name is None, which then goes through the same lookup in the map
  // list as a real name.
  const TraceName trace =
      career != nullptr ? career->CareerBotSettingsData()->GetCurrentTrace() : TraceName::None;
  const TracesManagerService* traces = ServiceContext::TracesManagerService();
  const std::shared_ptr<TraceData> catalogue = traces != nullptr ? traces->TraceData() : nullptr;
  // A missing traces service, a missing list and an unknown map all end here, before a map is
  // selected or a room is created. The mode and the run settings written above stay as set.
  if (catalogue == nullptr || catalogue->Find(trace) == nullptr) {
    engine::Debug::LogError("[MenuController] The career's map " + ToString(trace) +
                                " is not in the map list; no race is started",
                            this);
    return;
  }
  // The career's map has to be selected before CreateRoom below, so that the room is made with
  // this map as the current selection and not with the one the player picked earlier.
  if (rooms != nullptr) rooms->SelectEventTrace(trace, ModeType::Offline);
  if (PhotonLobbyManager* lobby = lobbyManager.Get()) lobby->CreateRoom();
}

// ---- career and event buttons ----

void MenuController::CreateCareerPopUp() {
  if (CareerPopUp* popUp = careerPopUp.Get()) popUp->ShowPopUp();
}

void MenuController::OnEventButton() {
  const TleService* tle = ServiceContext::TleService();
  // Just a service that reports itself inactive stops the click. With no service at all the
  // request still goes to the schedule, which is given the event type stored in _tleType and the
  // car button as its source.
  if (tle != nullptr && !tle->IsActive()) return;
  if (tarn::TleScheduleUI* schedule = _tleScheduleUI.Get())
    schedule->StartEventById(_tleType, TLESourceType::Car_button);
}

}  // namespace tarn
