#pragma once

#include "engine/core/Object.h"

namespace tarn::TuningUI {

// The check mark of a tuning button; the screens wire the two calls to their buttons.
class TuningButtonData : public engine::Component {
 public:
  engine::Ref<engine::GameObject> marker;

  void OnCheckMark();
  void OffCheckmark();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn::TuningUI
