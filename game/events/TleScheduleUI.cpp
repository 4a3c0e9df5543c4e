/*
 * Runs the menu's event schedule: a panel of event cards, and one pop-up at a time for the event
 * picked. Clicks on badges and on cards both arrive at StartEventById, which opens the event's
 * pop-up or, for an event that is not active, the schedule itself. The pop-up's start button leads
 * to StartRaceEvent, which stores the choice for the driving scene and asks the lobby for a room.
 * Initialize must have succeeded first; until then Show and Hide do nothing.
 */
#include "game/events/TleScheduleUI.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleService.h"
#include "game/events/ui/TLEBadgeController.h"
#include "game/events/ui/TleSchedulePanels.h"
#include "game/events/ui/TleUIPopUp.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

void TleScheduleUI::Awake() { Hide(); }

// Badge clicks are heard while the component is enabled, even before Initialize; StartEventById
// logs and drops those early ones.
void TleScheduleUI::OnEnable() {
  _badges = TLEBadgeController::OnBadgeClickedEvent().Subscribe(
      [this](TLEType type, TLESourceType source) { StartEventById(type, source); });
}

void TleScheduleUI::OnDisable() { _badges.Reset(); }

// With the event service missing or off, the whole object is switched off and stays uninitialised,
// so a later call can try again. After a success, further calls return at once and no handler is
// subscribed twice.
void TleScheduleUI::Initialize() {
  if (isInitialize) return;
  TleService* service = ServiceContext::TleService();
  if (service == nullptr || !service->IsActive()) {
    gameObject()->SetActive(false);
    return;
  }
  TleScheduleCenterPanel* center = centerPanel.Get();
  if (center != nullptr) center->Prepare();
  if (TleScheduleTopPanel* top = topPanel.Get()) {
    top->Initialize();
    // Already on screen: it missed its enable while it was not initialised.
    if (top->isActiveAndEnabled()) top->OnEnable();
    _back = top->OnBackButtonClickedEvent.Subscribe([this] { Hide(); });
  }
  if (center != nullptr) {
    std::vector<ITLE*> events;
    for (const TLEType type : service->ActiveEvents) events.push_back(service->FindEvent(type));
    center->Initialize(events);
    _cards = center->OnScheduleItemClickedEvent.Subscribe(
        [this](TLEType type, TLESourceType source) { StartEventById(type, source); });
  }
  // Set last, so Show and Hide stay without effect until the panels are filled and subscribed.
  isInitialize = true;
}

void TleScheduleUI::Show(TLESourceType source) {
  if (!isInitialize || _shown) return;
  _shown = true;
  if (engine::GameObject* body = background.Get()) body->SetActive(true);
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->SetAlpha(1.0F);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
  }
  FirebaseAnalytic::TLEMenuOpen(source);
}

// The guard on _shown pairs the analytics calls: one close is sent for each open, however often
// Hide is called.
void TleScheduleUI::Hide() {
  if (!isInitialize || !_shown) return;
  _shown = false;
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->SetAlpha(0.0F);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  }
  FirebaseAnalytic::TLEMenuClose();
  if (engine::GameObject* body = background.Get()) body->SetActive(false);
}

void TleScheduleUI::StartEventById(TLEType eventType, TLESourceType source) {
  if (!isInitialize) {
    TleService::Logger().Error(engine::FormatString(
        "Attempt to open TLE Popup {0} from source {1} while TLE Schedule is not initialized!",
        ToString(eventType), ToString(source)));
    return;
  }
  if (eventType == TLEType::None) return;
  const TleService* service = ServiceContext::TleService();
  if (service == nullptr || !service->IsEventActive(eventType)) {
    Show(source);
    return;
  }
  // Closed before the search, so at most one pop-up is open; the old one is gone even if no new
  // one is found.
  CloseActivePopUp();
  TleUIPopUp* made = nullptr;
  for (const std::string& path : popUps) {
    const engine::Template* prefab = engine::Resources::LoadTemplate(path);
    if (prefab == nullptr) continue;
    // The event id is read from the component of a live instance, so each candidate is created and
    // destroyed again if it does not match. With three paths and a match on the second, the first
    // instance is destroyed and the third template is not loaded.
    engine::GameObject* go = engine::Instantiate(*prefab);
    TleUIPopUp* popUp = go->GetComponent<TleUIPopUp>();
    if (popUp != nullptr && popUp->EventId() == eventType) {
      made = popUp;
      break;
    }
    engine::Destroy(go);
  }
  if (made == nullptr) {
    TleService::Logger().Error(engine::FormatString(
        "TleScheduleUI: StartEventById - No pop-up found for event ID {0}", ToString(eventType)));
    return;
  }
  activePopUp = made;
  FirebaseAnalytic::TLEPopUpOpen(source);
  _popUpClose = made->OnClosePopUp.Subscribe([this] { CloseActivePopUp(); });
  _popUpStart = made->OnStartRaceEvent.Subscribe([this](TLEType type) { StartRaceEvent(type); });
}

void TleScheduleUI::CloseActivePopUp() {
  TleUIPopUp* popUp = activePopUp.Get();
  if (popUp == nullptr) return;
  // The handlers go before the object does, so a pop-up on its way out can no longer close or
  // start anything here.
  _popUpClose.Reset();
  _popUpStart.Reset();
  // Recorded as Back also when StartEventById closes the pop-up to open another; a start is
  // recorded as Play in StartRaceEvent.
  FirebaseAnalytic::TLEPopUpClose(TLEPopUpCloseType::Back);
  engine::Destroy(popUp->gameObject());
  activePopUp = nullptr;
}

void TleScheduleUI::StartRaceEvent(TLEType eventType) {
  TleService* service = ServiceContext::TleService();
  if (service == nullptr) return;
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChoiceMode)) return;
  TraceName trace = TraceName::None;
  if (!service->Configs || !service->Configs->TleSceneByType().TryGetTargetTrace(eventType, trace)) return;
  // Energy is spent after the connection and map checks, so a start refused by those costs
  // nothing. Without an energy service the start goes on unpaid.
  if (EnergyService* energy = ServiceContext::EnergyService())
    if (!energy->TrySpendEnergyIfRequired(ModeType::TLE, ShownedType::MainMenu)) return;
  // Event and mode are stored before the room is requested, because TLEModeController::PrepareMode
  // reads the event id back to choose its mode.
  AdditionalParamsService::SetEventId(static_cast<int>(eventType));
  AdditionalParamsService::SetMode(ModeType::TLE);
  if (PhotonLobbyManager* lobby = PhotonLobbyManager::Instance()) lobby->CreateEventRoom(trace);
  FirebaseAnalytic::TLEPopUpClose(TLEPopUpCloseType::Play);
  TleService::Logger().Log(
      engine::FormatString("Start TLE {0} on map {1}", ToString(eventType), ToString(trace)));
}

}  // namespace tarn
