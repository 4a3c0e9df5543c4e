// Buying the garage's car, and the rewarded ads that count towards one.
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

// ---- buying ----

void MenuController::BuyCar(bool removeMoney) {
  // The step is sent before any check, so it counts presses of the buy button and not completed
  // purchases.
  Send(Step::GarageBuyCarSC);
  GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  if (info == nullptr) return;
  // Key and price are copied out of the entry first, so the payment, the analytics and the owned
  // list below all work with the same values.
  const std::string key = info->CarRootKey();
  const int price = info->price;
  // Money equal to the price is enough: a car at 500 can be bought with 500, while 499 returns
  // with nothing changed.
  if (PlayerData::Money() < price) return;
  // With removeMoney false the payment, the rating prompt and the purchase analytics are left out;
  // the car is still added, the buttons switched and the car selected.
  if (removeMoney) {
    PlayerData::RemoveMoney(price);
    if (RateUsViewService* rateUs = ServiceContext::RateUsViewService()) rateUs->ShowRateUs();
    FirebaseAnalytic::OpenContent(key, CarContentAction::Purchase);
    FirebaseAnalytic::LessMoney(SpentMoneyType::BuyCar, price);
  }
  const ScriptableIDPtr id = info->ID();  // the entry stays, but the list change may re-show cars
  if (CarsOpenController* owned = CarsOpenController::Instance()) owned->AddCar(key);
  SetActive(playBtn, true);
  SetActive(carBuyButton, false);
  // Selection comes last, after the key has been added to the owned cars, so anything that reacts
  // to the new selection already finds the car owned.
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectCar(id);
}

void MenuController::BuyCarPuzzle() {
  GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  CurrencyService* currencies = ServiceContext::CurrencyService();
  if (info == nullptr || currencies == nullptr) return;
  // Everything needed later is read before the payment, so no step after it depends on the garage
  // still showing this entry.
  const std::string key = info->CarRootKey();
  const int price = info->price;
  const ScriptableIDPtr id = info->ID();
  // Check and payment are one call here, unlike the separate steps in BuyCar. When it fails, the
  // method returns before the car is given or the purchase reported, so nothing that assumes a
  // paid car may be moved above this line.
  if (!currencies->TryToSubstractCurrency(CurrencyType::Puzzle, price)) return;
  FirebaseAnalytic::OpenContent(key, CarContentAction::Purchase);
  FirebaseAnalytic::LessMoney(SpentMoneyType::BuyCar, price);
  if (CarsOpenController* owned = CarsOpenController::Instance()) owned->AddCar(key);
  Send(Step::GarageBuyPuzzle);
  // Called after the subtraction so that it works with the lowered puzzle amount.
  PlayerData::UpdatePuzzle();
  SetActive(playBtn, true);
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectCar(id);
}

// ---- rewarded ads ----

void MenuController::ShowReward() {
  // The ad ends long after this method has returned, and the menu may be gone by then. The
  // callback therefore holds a reference that it looks up again, and does nothing if no controller
  // is found.
  engine::Ref<MenuController> self(this);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowRewardedAd(
        [self] {
          if (MenuController* menu = self.Get()) menu->CompleteRewardCar();
        },
        {});
  // Sent when the ad is requested, even without an ads service; a finished ad is reported
  // separately in CompleteRewardCar.
  Send(Step::GarageBuyCarADShow);
}

// Counts one watched ad towards the current car. Reaching AdsToUnlockPrice does not give the car
// away: it replaces the ad button with the money price, and the player still buys the car through
// BuyCar.
void MenuController::CompleteRewardCar() {
  const std::string key = CurrentCarKey();
  if (key.empty()) return;  // no car to count the ad towards
  // Each car has its own counter, stored under its key plus a suffix, and a car without one starts
  // at 0. With 2 stored, the count becomes 3, the label shows 3 before the slash, and 3 is written
  // back.
  const int count = engine::PlayerPrefs::GetInt(AdCounterKey(key), 0) + 1;
  SetText(adBtnText, AdCounterText(count));
  engine::PlayerPrefs::SetInt(AdCounterKey(key), count);
  Send(Step::GarageBuyCarADSuccssed);
  // At or above the limit rather than equal to it, so a stored count that is already past the
  // limit also brings up the money price.
  if (count >= AdsToUnlockPrice) {
    SetActive(adBuyButton, false);
    const GarageMenuController* garage = _garageController.Get();
    ShowMoneyPrice(garage->CurrentCarInfo()->price);
  }
}

void MenuController::ShowRewardMoney() {
  // Same guard as in ShowReward: the reward is paid through a reference looked up when the ad
  // completes, so no money is added if the menu has gone.
  engine::Ref<MenuController> self(this);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowRewardedAd(
        [self] {
          if (MenuController* menu = self.Get()) menu->CompleteRewardMoney();
        },
        {});
  Send(Step::RewardMainMenuOpen);
}

void MenuController::CompleteRewardMoney() {
  // The money is added in the completion callback, not when the ad is requested, so an ad that
  // never completes pays nothing.
  PlayerData::AddMoney(RewardMoney);
  FirebaseAnalytic::MoreMoney(AddMoneyType::Reward, RewardMoney);
  Send(Step::RewardMainMenuSuccssed);
}

}  // namespace tarn
