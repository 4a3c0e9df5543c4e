#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Reports focus changes and quitting as first-session funnel steps (they count only
// during the first launch, before the first run).
class FirstSessionLogger : public engine::Component {
 public:
  // The cached component, or the first one found in the loaded scenes.
  static FirstSessionLogger* Instance();

  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;
};

}  // namespace tarn
