/*
 * Turns a held knob into a gradual change of value. StartDrag arms it, then the frame or the
 * physics step, as isPhysicsStep picks, runs Advance until StopSlider.
 */
#include "game/ui/settings/SliderNew.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Slider.h"

namespace tarn {

void SliderNew::StartDrag() { _startSlider = true; }

void SliderNew::StopSlider() {
  if (engine::ui::Slider* knob = slider.Get()) knob->SetValue(0.0f);
  _startSlider = false;
  if (endRevert) value = startValue;
}

void SliderNew::UpdateValue() { onValueChanged.Invoke(); }

void SliderNew::Update() {
  if (!isPhysicsStep) Advance();
}

void SliderNew::FixedUpdate() {
  if (isPhysicsStep) Advance();
}

void SliderNew::Advance() {
  if (!_startSlider) return;
  const engine::ui::Slider* knob = slider.Get();
  const float s = knob != nullptr ? knob->value() : 0.0f;
  bool towardsMax = s > 0.0f;
  if (invert) towardsMax = !towardsMax;
  const float target = towardsMax ? maxValue : minValue;
  // The step is a share of the way left: at value 0.5 in a 0 to 1 range, a knob at 10 gives k 0.2
  // and value 0.6. A centred or absent knob gives k 0, so the value holds.
  const float k = std::min(1.0f, std::fabs(s * KnobGain));
  // Not std::clamp: a range authored upside down must not be undefined behaviour.
  value = std::min(std::max(value + (target - value) * k, minValue), maxValue);
  onValueChanged.Invoke();
}

}  // namespace tarn
