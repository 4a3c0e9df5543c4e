#pragma once

namespace tarn {

// The rate-us prompt's session rule. Declared for the hub; the prompt arrives with
// the rate-us service.
class RateUsHandler {
 public:
  RateUsHandler() = delete;

  static void ShowRateUsAfterSessionNumber() {}
};

}  // namespace tarn
