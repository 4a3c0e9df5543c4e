#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/base/IService.h"

namespace tarn {

class RateUsController;

// Creates and removes the rate-us pop-up, and postpones a prompt that would interrupt
// online play or the choice of a mode until the main menu comes back.
class RateUsViewService : public IService {
  TARN_SERVICE_TYPE(RateUsViewService)

 public:
  static constexpr std::string_view PopUpPath = "[RateUs]";
  static constexpr int ShowDelayMs = 5000;
  static constexpr int PostponedDelayMs = 200;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The pop-up exists.
  static bool IsShowen();
  // A prompt was postponed.
  static bool MustShowenAfter();
  static void SetMustShowenAfter(bool value);
  // A driving scene tells the prompt where the player is.
  void ChangeSceneIndex(int sceneIndex);
  // Tries the prompt after a moment, unless the player is busy (then postpones it).
  void ShowRateUs();

  DebugLogger Logger = IService::Create<RateUsViewService>();

 private:
  engine::Task<> ShowRateUsAfterDelay();
  static void ShowPopup();
  static void HidePopUp();
  static bool MustPostpone();

  engine::Subscription _show, _hide;
  engine::Task<> _delayed;
};

}  // namespace tarn
