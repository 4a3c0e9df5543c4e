#pragma once

#include <string_view>

#include "engine/core/Event.h"

namespace tarn {

// The rate-us prompt's rules: at most three times in the game's life, at most once per
// launch, never after the player went through with a rating.
class RateUsHandler {
 public:
  RateUsHandler() = delete;

  static constexpr std::string_view _rateusKey = "RateUs";
  static constexpr std::string_view RateUsCompleteKey = "RateUsComplete";
  static constexpr int _showCount = 3;

  static engine::Event<>& OnShow();
  static engine::Event<>& OnHide();
  static bool CanShowRateUs();

  static bool TryShowRateUs();
  static void Hide();
  // Remembers the run counter at start-up.
  static void SetOldSession();
  // More than four runs started since start-up: the prompt may show.
  static void ShowRateUsAfterSessionNumber();

 private:
  static bool ShownedCondition();
};

}  // namespace tarn
