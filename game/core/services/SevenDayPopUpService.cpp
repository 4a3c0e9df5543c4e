/*
 * Opens the seven-day pop-up through its handler once all conditions hold. A refused call changes
 * nothing, so a later one may still succeed.
 */
#include "game/core/services/SevenDayPopUpService.h"

#include "game/core/services/RateUsViewService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

// Outside the menu there is no owned-car list, so no car counts as owned.
bool OwnedInMenu(std::string_view carKey) {
  const CarsOpenController* cars = CarsOpenController::Instance();
  return cars != nullptr && cars->IsCarContains(carKey);
}

}  // namespace

void SevenDayPopUpService::Prepare() {}
void SevenDayPopUpService::Initialize() {}
void SevenDayPopUpService::Dispose() {}

void SevenDayPopUpService::TryToShowPopUp(SevenDayPopUpHandler* handler) {
  if (handler == nullptr || IsShowen || RateUsViewService::IsShowen() ||
      RateUsViewService::MustShowenAfter() || _isShowenToday)
    return;
  // A set IsCarOwned replaces the menu's list entirely.
  if (IsCarOwned ? IsCarOwned(handler->CarKey()) : OwnedInMenu(handler->CarKey())) return;
  // With the default of 1, a total of 0 is refused and 1 passes.
  if (FirebaseAnalytic::GetTotalSessionNumber() < showAferSessionCount) return;
  // Both marks are set before Show, so a call made from inside it is refused.
  IsShowen = true;
  _isShowenToday = true;
  handler->SetAutoShowing(true);
  handler->Show();
}

}  // namespace tarn
