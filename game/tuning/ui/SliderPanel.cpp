/*
 * Moves a number up and down in fixed steps and passes it outward through two layers. A click
 * makes ValueSlider step and clamp the value, move its slider silently and raise OnValueChanged;
 * SliderPanel listens, stores the result and raises its own event for the owner. Initialize and
 * SetValueWithoutNotify travel the other way and raise nothing, so there is no echo. Min must not
 * be above max, because std::clamp requires an ordered range.
 */
#include "game/tuning/ui/SliderPanel.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/ui/input/UiClickThrottle.h"

namespace tarn::TuningUI {

void ValueSlider::Awake() {
  // Only the two buttons move it.
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetInteractable(false);
  // An owner may call Initialize before Awake runs; the flag keeps that value and range from being
  // overwritten here.
  if (!_isIntializedOnce) Initialize(_min, _min, _max, _step);
}

void ValueSlider::OnEnable() {
  if (engine::ui::Button* plus = _increaseButton.Get())
    _increaseListener = plus->onClick.AddListener([this] { IncreaseValue(); });
  if (engine::ui::Button* minus = _decreaseButton.Get())
    _decreaseListener = minus->onClick.AddListener([this] { DecreaseValue(); });
}

void ValueSlider::OnDisable() {
  if (engine::ui::Button* plus = _increaseButton.Get()) plus->onClick.RemoveListener(_increaseListener);
  if (engine::ui::Button* minus = _decreaseButton.Get()) minus->onClick.RemoveListener(_decreaseListener);
  _increaseListener = _decreaseListener = 0;
}

void ValueSlider::Initialize(float value, float min, float max, float step) {
  _min = min;
  _max = max;
  _step = step;
  _isIntializedOnce = true;
  if (engine::ui::Slider* slider = _slider.Get()) {
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
    slider->SetValueWithoutNotify(std::clamp(value, min, max));
  }
}

// The UI slider is where the value is stored; without one, the low end of the range is reported.
float ValueSlider::Value() const {
  const engine::ui::Slider* slider = _slider.Get();
  return slider != nullptr ? slider->value() : _min;
}

void ValueSlider::IncreaseValue() {
  PlayClick();
  const float value = Value();
  // At the top the click still sounds, but no event is raised because nothing has changed.
  if (value >= _max) return;
  UpdateValue(value + _step);
}

void ValueSlider::DecreaseValue() {
  PlayClick();
  const float value = Value();
  if (value <= _min) return;
  UpdateValue(value - _step);
}

// The last step can be shorter than the others: with max 1.0 and step 0.1, a value of 0.95 becomes
// 1.05 and is cut to 1.0. The next minus then gives 0.9, not 0.95 again.
void ValueSlider::UpdateValue(float value) {
  const float clamped = std::clamp(value, _min, _max);
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetValueWithoutNotify(clamped);
  OnValueChanged.Invoke(this, clamped);
}

void ValueSlider::UpdateCurrentValue(float value) {
  if (engine::ui::Slider* slider = _slider.Get())
    slider->SetValueWithoutNotify(std::clamp(value, _min, _max));
}

void ValueSlider::PlayClick() {
  if (!_clickSound) return;
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr || !UiClickThrottle::TryPlay()) return;
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), _clickSound->name, 0.0F, 0.0F, 1.0F,
                                         _clickSound, false, true, true);
}

float SliderPanel::Clamped(float value) const { return std::clamp(value, _min, _max); }

void SliderPanel::Initialize(float currentValue, const SliderTuningInfo& info) {
  _min = info.min;
  _max = info.max;
  _step = info.step;
  CurrentValue = Clamped(currentValue);
  if (ValueSlider* slider = _slider.Get()) slider->Initialize(CurrentValue, _min, _max, _step);
}

void SliderPanel::SetValueWithoutNotify(float value) {
  CurrentValue = Clamped(value);
  if (ValueSlider* slider = _slider.Get()) slider->UpdateCurrentValue(CurrentValue);
}

// Called for a slider that has already moved, so only the stored copy is updated and the owner
// told.
void SliderPanel::UpdateValue(float value) {
  CurrentValue = Clamped(value);
  OnValueChanged.Invoke(this, CurrentValue);
}

void SliderPanel::OnEnable() {
  if (ValueSlider* slider = _slider.Get())
    _sliderChanged =
        slider->OnValueChanged.Subscribe([this](ValueSlider*, float value) { UpdateValue(value); });
}

void SliderPanel::OnDisable() { _sliderChanged.Reset(); }

}  // namespace tarn::TuningUI
