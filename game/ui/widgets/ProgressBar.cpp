#include "game/ui/widgets/ProgressBar.h"

#include <string>

#include "engine/text/Format.h"

namespace tarn {

void ProgressBar::Awake() {
  engine::ui::Slider* slider = _slider.Get();
  if (slider == nullptr) return;
  // A bar shows progress; the player never drags it.
  slider->SetInteractable(false);
  slider->SetTransition(engine::ui::Selectable::Transition::None);
  slider->SetWholeNumbers(false);
  slider->SetMinValue(0.0F);
  slider->SetMaxValue(1.0F);
  slider->SetValue(0.0F);
}

void ProgressBar::UpdateValue(float value) {
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetValue(value);
}

void ProgressFiller::UpdateFiller(float value, float maxValue) {
  if (engine::ui::TextGraphic* counter = _progressCounter.Get())
    counter->SetText(engine::ToStringShortest(value) + "/" + engine::ToStringShortest(maxValue));
  // A goal of 0 or less is reached from the start; dividing by it would fill with NaN.
  if (engine::ui::Image* fill = _fillBar.Get())
    fill->SetFillAmount(maxValue > 0.0F ? value / maxValue : 1.0F);
}

}  // namespace tarn
