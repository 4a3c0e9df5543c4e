/*
 * Wires the menu hub to the garage, career and event objects, switches its panels and times the
 * preview ride. Listeners have two lifetimes: Awake's garage subscription lasts until OnDestroy,
 * while those made in OnEnable are undone in OnDisable, so turning the hub off and on does not
 * double them. ScriptStart activates the garage, and a car it spawns comes back through
 * OnCarReady, which refreshes the buttons. The preview is a coroutine whose handle is kept in
 * _previewRoutine, so that a restart or a skip can cancel the pending stop.
 */
#include "game/ui/menu/MenuController.h"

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
#include "game/ui/menu/MenuControllerShared.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

using namespace menu_detail;

void menu_detail::Send(Step step) { FirebaseAnalytic::FirstSessionEvent(step); }

// ---- life cycle ----

bool MenuController::SelectModeActive() { return engine::Statics<State>().selectModeActive; }

tarn::Linker* MenuController::Linker() const { return tarn::Linker::Instance(); }

void MenuController::Awake() {
  tarn::Linker::Register(&tarn::Linker::MenuController, this);
  RateUsHandler::ShowRateUsAfterSessionNumber();
  // Other players see nicknames: what a player typed is shown as typed, never as markup.
  if (engine::ui::RichText* shown = nicknameText.Get()) {
    // Markup is turned off before the text is set, so a name such as <b>Ann</b> appears with its
    // tags visible.
    shown->SetRichText(false);
    shown->SetText(AdditionalParamsService::Nickname());
  }
  if (engine::ui::TextInputField* input = nicknameInput.Get()) {
    if (engine::ui::TextGraphic* typed = input->textComponent()) typed->SetRichText(false);
  }
  FirebaseAnalytic::NewFirstEvent(FirstSession::MainMenuOpen);
  Send(Step::MainMenuOpen);
  if (RateUsViewService::MustShowenAfter())
    if (RateUsViewService* rateUs = ServiceContext::RateUsViewService()) rateUs->ShowRateUs();
  // The flag lives in shared static state, not in this object, so it would otherwise carry over
  // from an earlier menu scene.
  engine::Statics<State>().selectModeActive = false;
  // Subscribed here, ahead of the activation in ScriptStart, so that a car spawned during
  // activation finds its listener. The subscription stays while the hub is disabled.
  if (GarageMenuController* garage = _garageController.Get())
    _carSpawned = garage->OnCarSpawned.Subscribe([this] { OnCarReady(); });
}

void MenuController::OnEnable() {
  if (engine::ui::Button* button = CareerButton.Get()) {
    // The button is remembered beside its listener id because CareerButton is a public reference
    // that may be changed. OnDisable has to remove the id from the button that issued it.
    _boundCareerButton = button;
    _careerButtonListener = button->onClick.AddListener([this] { CreateCareerPopUp(); });
  }
  if (CareerMenuController* career = careerMenuController.Get()) {
    _raceStart = career->OnRaceStart.Subscribe([this] { CareerStart(); });
    _careerBack = career->OnBack.Subscribe([] {});
  }
  if (CareerPopUp* popUp = careerPopUp.Get()) {
    // The callback captures a reference to the career menu and resolves it when called, so a menu
    // destroyed in the meantime makes it do nothing.
    engine::Ref<CareerMenuController> menu = careerMenuController;
    _showCareer = popUp->ShowCareer.Subscribe([menu] {
      if (CareerMenuController* career = menu.Get()) career->ShowCareerMenu();
    });
  }
  // A change in the list of owned cars can alter the buttons of the car on show, for example from
  // its price to Play and Tuning.
  _listCarsChanged = CarsOpenController::OnListCarsChanged().Subscribe([this] { OnCarReady(); });
  // Without the event service the button keeps whatever state it already had.
  if (const TleService* tle = ServiceContext::TleService()) SetActive(additionalEventBtn, tle->IsActive());
  if (engine::ui::Button* button = eventButton.Get()) {
    _boundEventButton = button;
    _eventButtonListener = button->onClick.AddListener([this] { OnEventButton(); });
  }
}

// Undoes OnEnable. A button destroyed earlier resolves to null and is skipped, and the ids are
// zeroed so that none outlives its button.
void MenuController::OnDisable() {
  if (engine::ui::Button* button = _boundCareerButton.Get())
    button->onClick.RemoveListener(_careerButtonListener);
  _boundCareerButton.Reset();
  _careerButtonListener = 0;
  _raceStart.Reset();
  _careerBack.Reset();
  _showCareer.Reset();
  _listCarsChanged.Reset();
  if (engine::ui::Button* button = _boundEventButton.Get())
    button->onClick.RemoveListener(_eventButtonListener);
  _boundEventButton.Reset();
  _eventButtonListener = 0;
}

void MenuController::OnDestroy() {
  _carSpawned.Reset();
  _modeSelected.Reset();
  _modeScreenClosed.Reset();
}

void MenuController::ScriptStart() {
  if (GarageMenuController* garage = _garageController.Get()) {
    // The garage may already have been activated by something else; the test avoids a second
    // activation.
    if (!garage->IsActivated()) garage->Activate();
  } else {
    engine::Debug::LogError("[MenuController] No garage to show the cars", this);
  }
  Kestro_Settings::CheckPlatform();
}

// ---- panels ----

void MenuController::OpenSettings() {
  SetActive(settingsPanel, true);
  Send(Step::SettingsOpen);
}

void MenuController::CloseSettings() {
  SetActive(settingsPanel, false);
  Send(Step::SettingsClose);
}

// These three switch the main panel alone; the tuning screen and the connection are not touched
// here.
void MenuController::OpenTuning() { SetActive(mainPanel, false); }
void MenuController::CloseTuning() { SetActive(mainPanel, true); }
void MenuController::Disconnect() { SetActive(mainPanel, true); }

// ---- preview ride ----

void MenuController::Preview(float seconds) {
  // An earlier wait must go first, or it would cut the new ride short: with 15-second previews
  // started at 0 s and 10 s, the first wait would stop the second ride after 5 s.
  StopPreviewWait();
  _previewRoutine = engine::StartCoroutine(*this, PreviewWait(CurrentCarKey(), seconds));
  Send(Step::GaragePreview);
}

// The key is taken by value because the coroutine needs its own copy that outlives the caller's
// temporary.
engine::Task<> MenuController::PreviewWait(std::string carKey, float seconds) {
  if (DollyCamera* ride = virtualCamera.Get()) ride->Init(carKey);
  co_await engine::WaitForSeconds(seconds);
  // The camera is resolved again after the wait, since it may have been destroyed while the
  // coroutine slept.
  if (DollyCamera* ride = virtualCamera.Get()) ride->Stop();
  // Clears the handle of the finished routine, so that StopPreviewWait has nothing left to stop.
  _previewRoutine = {};
}

// Cancels the timer only. The ride itself goes on until its Stop is called, which OffPreview does
// in addition.
void MenuController::StopPreviewWait() {
  if (_previewRoutine) engine::StopCoroutine(*this, _previewRoutine);
  _previewRoutine = {};
}

void MenuController::OffPreview() {
  StopPreviewWait();
  if (DollyCamera* ride = virtualCamera.Get()) ride->Stop();
}

void MenuController::SkipPopUp() {
  Send(Step::GaragePreviewSkip);
  StopPreviewWait();
}

}  // namespace tarn
