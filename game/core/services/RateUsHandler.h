#pragma once

namespace tarn {

// The rate-us prompt's session rule. Declared for the hub.
// pending: the rate-us prompt
class RateUsHandler {
 public:
  RateUsHandler() = delete;

  static void ShowRateUsAfterSessionNumber() {}
};

}  // namespace tarn
