#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tarn {

// A read-only bar over a slider: 0 empty, 1 full.
class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::ui::Slider> _slider;

  // Limited to 0..1 by the slider.
  void UpdateValue(float value);

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

// A fill image and a "value/max" counter, either of which may be absent.
class ProgressFiller : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> _fillBar;
  engine::Ref<engine::ui::TextGraphic> _progressCounter;

  void UpdateFiller(float value, float maxValue);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
