#pragma once

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

// A result number that counts up. Only what the result panels and their scenes reach
// for; the counting comes with the template widgets.
class Tarn_UICountAnimation : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> text;
  engine::Ref<engine::ui::RichText> bonusText;
  bool endedAnimation = false;  // read by the road result panel's tally wait

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
