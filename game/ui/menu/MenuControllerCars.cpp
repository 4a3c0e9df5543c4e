// The car the garage shows, and switching between cars.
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

// ---- the car in the garage ----

std::string MenuController::CurrentCarKey() const {
  // The key is empty when there is no garage or no current car. Callers reject an empty requested
  // key first, so two empty keys are not taken for the same car.
  const GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  return info != nullptr ? info->CarRootKey() : std::string();
}

CarOpenType MenuController::CurrentCarOpenType() const {
  const GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  return info != nullptr ? info->CarOpenType : CarOpenType::Currency;
}

// The common end of a car switch: the methods that start one disable the arrows, and this enables
// them again once the car has arrived.
void MenuController::OnCarReady() {
  SetArrowsEnabled(true);
  UpdateCurrentCarUI();
}

// Has to cover every button that UpdateCurrentCarUI can show; one left out would stay visible from
// the previous car. The preview button is included, while additionalEventBtn follows the event's
// state and is left alone.
void MenuController::HideCarButtons() {
  SetActive(playBtn, false);
  SetActive(previewBtn, false);
  SetActive(carBuyButton, false);
  SetActive(adBuyButton, false);
  SetActive(comingSoonButton, false);
  SetActive(CareerButton, false);
  SetActive(tuningBtn, false);
  SetActive(carBuyButtonPuzzle, false);
  SetActive(eventBtn, false);
}

void MenuController::ShowMoneyPrice(int price) {
  SetActive(carBuyButton, true);
  SetText(carPriceText, engine::FormatN0(price));
}

// Clears all car buttons, then shows those for the current car. Ownership is tested before the
// open type, so an owned car gets Play and Tuning however it was obtained.
void MenuController::UpdateCurrentCarUI() {
  GarageMenuController* garage = _garageController.Get();
  CarRoot* car = garage != nullptr ? garage->CurrentCar() : nullptr;
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  // Returns before anything is hidden, so the existing buttons stay until both the car object and
  // its data are there.
  if (car == nullptr || info == nullptr) return;
  // The tuning screen receives the car before the ownership test, so it follows cars that are
  // merely being looked at too.
  if (tarn::Linker* linker = Linker())
    if (TuningUI::TuningManager* tuning = linker->TuningManager.Get()) tuning->currentCar = car;

  HideCarButtons();
  // Reset for each car, or a car without an event would keep the event type of the one before it.
  _tleType = TLEType::None;
  const std::string key = info->CarRootKey();
  const CarsOpenController* owned = CarsOpenController::Instance();
  if (owned != nullptr && owned->IsCarContains(key)) {
    SetActive(playBtn, true);
    SetActive(tuningBtn, true);
    // Only an owned car becomes the selected one; browsing past a locked car leaves the selection
    // as it was.
    if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
      selection->SelectCar(info->ID());
    return;
  }
  switch (info->CarOpenType) {
    case CarOpenType::Currency:
      ShowMoneyPrice(info->price);
      break;
    case CarOpenType::Premium:
    case CarOpenType::Police:
      // These types get no buy button here, just the preview, and only if the car's data allows
      // it.
      if (info->Preview) SetActive(previewBtn, true);
      break;
    case CarOpenType::Ad: {
      // The count is stored per car under a key made from the car's own. With 4 ads watched the ad
      // button still shows the counter; with 5 the money price replaces it.
      const int count = engine::PlayerPrefs::GetInt(AdCounterKey(key), 0);
      // At five the ad's work is done: the money price stands instead.
      if (count >= AdsToUnlockPrice) {
        ShowMoneyPrice(info->price);
      } else {
        SetActive(adBuyButton, true);
        SetText(adBtnText, AdCounterText(count));
      }
      break;
    }
    case CarOpenType::SevenDaysReward:
      SetActive(comingSoonButton, true);
      break;
    case CarOpenType::Career:
      SetActive(CareerButton, true);
      break;
    case CarOpenType::PuzzleCurrency: {
      SetActive(carBuyButtonPuzzle, true);
      SetText(carBuyButtonPuzzleText, engine::FormatN0(info->price));
      const CurrencyService* currencies = ServiceContext::CurrencyService();
      // A missing currency service counts as a balance of 0. The button stays visible but cannot
      // be pressed when the balance is short: at a price of 300, 299 pieces disable it and 300
      // enable it.
      const int puzzle = currencies != nullptr ? currencies->GetCurrencyAmount(CurrencyType::Puzzle) : 0;
      if (engine::ui::Button* button = carBuyButtonPuzzle.Get())
        button->SetInteractable(puzzle >= info->price);
      break;
    }
    case CarOpenType::TLE: {
      SetActive(eventBtn, true);
      if (const TleService* tle = ServiceContext::TleService()) {
        // A car not listed among the event rewards keeps the type None, and the label then shows
        // the text for that.
        auto it = tle->CarRewardInfo.find(info->ID());
        if (it != tle->CarRewardInfo.end()) _tleType = it->second;
      }
      if (engine::ui::LocalizedLabel* label = eventButtonText.Get()) label->SetKey(ToString(_tleType));
      break;
    }
    // Nothing is shown for these, so all the car buttons stay hidden. Listing them by name keeps
    // the switch explicit about every type it leaves empty.
    case CarOpenType::Blocked:
    case CarOpenType::PlayReward:
      break;
  }
}

// ---- switching cars ----

bool MenuController::CarArrowsEnabled() const {
  // The first arrow speaks for all, since SetArrowsEnabled sets them together. With no arrows, or
  // an empty first reference, the answer is false, and TryBeginCarSwitch then refuses switches
  // from the car strip as well.
  if (_arrows.empty()) return false;
  const engine::ui::Button* first = _arrows.front().Get();
  return first != nullptr && first->interactable();
}

void MenuController::SetArrowsEnabled(bool enabled) {
  for (const auto& arrow : _arrows)
    if (engine::ui::Button* button = arrow.Get()) button->SetInteractable(enabled);
}

// Not a plain test: success starts the cool-down. Call it after all other checks, and once per
// switch, or a request that is dropped later would still block the next one.
bool MenuController::TryBeginCarSwitch() {
  if (_carSwitchLocked || !CarArrowsEnabled()) return false;
  const float now = engine::Time::unscaledTime();
  if (now < _nextCarSwitchTime) return false;
  // A switch accepted at 10.00 s blocks others until 10.35 s. Refused taps do not move this time,
  // so rapid tapping cannot prolong the wait.
  _nextCarSwitchTime = now + CarSwitchCooldown;
  return true;
}

void MenuController::NextCar() {
  if (!TryBeginCarSwitch()) return;
  // Comes after TryBeginCarSwitch, which reads the arrows' state, and before the garage call. Were
  // the car reported ready within that call, disabling afterwards would undo OnCarReady and leave
  // the arrows dead.
  SetArrowsEnabled(false);
  if (GarageMenuController* garage = _garageController.Get()) garage->NextCar();
  Send(Step::GarageScrolling);
}

void MenuController::BeforeCar() {
  if (!TryBeginCarSwitch()) return;
  SetArrowsEnabled(false);
  if (GarageMenuController* garage = _garageController.Get()) garage->PreviousCar();
  Send(Step::GarageScrolling);
}

void MenuController::SelectCarFromStrip(std::string_view key) {
  if (key.empty() || key == CurrentCarKey()) return;
  GarageMenuController* garage = _garageController.Get();
  if (garage == nullptr) return;
  // A car the garage cannot show would never load, and the arrows would stay disabled.
  bool visible = false;
  // Empty entries in the garage's list are skipped by the test on car.
  for (const auto& car : garage->VisibleCars()) visible = visible || (car && car->Info().CarRootKey() == key);
  if (!visible) {
    engine::Debug::LogWarning("[MenuController] The garage shows no car " + std::string(key), this);
    return;
  }
  // Reached only for a car that can be shown, so a tap on the current or an unknown car costs no
  // cool-down.
  if (!TryBeginCarSwitch()) return;
  SetArrowsEnabled(false);
  garage->ShowCarByKey(key);
  Send(Step::GarageScrolling);
}

std::string MenuController::FirstCarKey() const {
  const GarageMenuController* garage = _garageController.Get();
  return garage != nullptr ? garage->FirstCarKey() : std::string();
}

bool MenuController::ShowFirstCar() {
  const std::string first = FirstCarKey();
  // While no car is loaded the current key is empty and differs from the first one, so the first
  // car is requested.
  if (first.empty() || first == CurrentCarKey()) return false;
  SetArrowsEnabled(false);
  ShowCarByKey(first);
  // True means the car was requested, not that it is already on show; OnCarReady follows when it
  // is.
  return true;
}

// Passes the request straight on, leaving lock, cool-down and arrows to the caller.
void MenuController::ShowCarByKey(std::string_view key) {
  if (GarageMenuController* garage = _garageController.Get()) garage->ShowCarByKey(key);
}

// Finds the arrow by the method its authored click calls, so the order of _arrows does not matter:
// in a list of previous and next, the first is passed over and the second returned. Click
// listeners that are not persistent are not considered, and null means no arrow matches.
engine::ui::Button* MenuController::NextCarArrow() const {
  for (const auto& arrow : _arrows) {
    engine::ui::Button* button = arrow.Get();
    if (button == nullptr) continue;
    for (int i = 0; i < button->onClick.GetPersistentEventCount(); ++i)
      if (button->onClick.GetPersistentMethodName(i) == NextCarMethod) return button;
  }
  return nullptr;
}

engine::ui::Button* MenuController::ActiveBuyButton() const {
  for (const engine::Ref<engine::ui::Button>* candidate :
       {&carBuyButton, &adBuyButton, &carBuyButtonPuzzle}) {
    engine::ui::Button* button = candidate->Get();
    // Tests the whole hierarchy, so a button under a hidden panel does not count. The one returned
    // may still be disabled, as with too few puzzle pieces.
    if (button != nullptr && button->gameObject()->activeInHierarchy()) return button;
  }
  // The normal result for an owned car, or for one offered through a preview, career or event
  // button.
  return nullptr;
}

}  // namespace tarn
