#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/base/IService.h"

namespace tarn {

// What the gate needs of the seven-day reward pop-up.
class SevenDayPopUpHandler {
 public:
  virtual ~SevenDayPopUpHandler() = default;
  // The key of the reward's car.
  virtual std::string CarKey() const = 0;
  // Marks the pop-up as opening by itself.
  virtual void SetAutoShowing(bool autoShowing) = 0;
  virtual void Show() = 0;
};

// Decides whether the seven-day reward pop-up may open by itself: at most once per run,
// never over a rate-us pop-up, never for a car the player owns.
class SevenDayPopUpService : public IService {
  TARN_SERVICE_TYPE(SevenDayPopUpService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  void TryToShowPopUp(SevenDayPopUpHandler* handler);

  bool IsShowen = false;
  int showAferSessionCount = 1;

 private:
  bool _isShowenToday = false;

 public:
  DebugLogger Logger = IService::Create<SevenDayPopUpService>();

  // Whether the player owns a car; unset, the menu's owned-car list answers.
  std::function<bool(std::string_view carKey)> IsCarOwned;
};

}  // namespace tarn
