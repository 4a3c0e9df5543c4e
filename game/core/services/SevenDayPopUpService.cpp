#include "game/core/services/SevenDayPopUpService.h"

#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

// The rate-us pop-up is never showing and never due.
// pending: the rate-us prompt
bool RateUsIsShowen() { return false; }
bool RateUsMustShowenAfter() { return false; }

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
  if (handler == nullptr || IsShowen || RateUsIsShowen() || RateUsMustShowenAfter() || _isShowenToday) return;
  if (IsCarOwned ? IsCarOwned(handler->CarKey()) : OwnedInMenu(handler->CarKey())) return;
  if (FirebaseAnalytic::GetTotalSessionNumber() < showAferSessionCount) return;
  IsShowen = true;
  _isShowenToday = true;
  handler->SetAutoShowing(true);
  handler->Show();
}

}  // namespace tarn
