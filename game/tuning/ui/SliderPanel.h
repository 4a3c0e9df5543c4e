/*
 * Declares the two layers of a button-driven slider and the data that sets them up. ValueSlider is
 * the widget with its buttons and click sound; SliderPanel is what an owner opens, fills from a
 * SliderTuningInfo and listens to. Both hold the range and step, and SliderPanel::Initialize hands
 * its own down to the widget so that the two agree. Owners should change the value through the
 * panel, since the widget's silent setter does not update the panel's copy.
 */
#pragma once

// Stepped sliders: a value moved only by a minus and a plus button, in steps of a set
// size inside a range.

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn::engine::ui {
class Button;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

// Min has to be at or below max. For example, 0.8 to 1.3 with a step of 0.05 gives ten steps from
// end to end.
struct SliderTuningInfo {
  float min = 0.0F;
  float max = 1.0F;
  float step = 0.1F;
  int changePrice = 0;  // money for changing the value this slider edits
  TARN_FIELDS(min, max, step, changePrice)
};

class ValueSlider : public engine::Component {
 public:
  engine::Event<ValueSlider*, float> OnValueChanged;
  engine::Ref<engine::ui::Slider> _slider;
  engine::Ref<engine::ui::Button> _increaseButton;
  engine::Ref<engine::ui::Button> _decreaseButton;
  engine::AudioClipPtr _clickSound;
  float _step = 0.1F;
  float _min = 0.0F;
  float _max = 1.0F;
  bool _isIntializedOnce = false;

  void Initialize(float value, float min, float max, float step);
  void IncreaseValue();
  void DecreaseValue();
  void UpdateValue(float value);
  // Unlike UpdateValue it raises no event; it is for showing a value that was set elsewhere.
  void UpdateCurrentValue(float value);
  float Value() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PlayClick();
  std::uint64_t _increaseListener = 0, _decreaseListener = 0;
};

class SliderPanel : public TuningPanel {
 public:
  engine::Event<SliderPanel*, float> OnValueChanged;
  engine::Ref<ValueSlider> _slider;
  float _step = 0.1F;
  float _min = 0.0F;
  float _max = 1.0F;
  // Clamped by each method that writes it; setting it directly leaves the slider and the listeners
  // behind.
  float CurrentValue = 0.0F;

  void Initialize(float currentValue, const SliderTuningInfo& info);
  void SetValueWithoutNotify(float value);
  void UpdateValue(float value);

  void OnEnable() override;
  void OnDisable() override;

 private:
  float Clamped(float value) const;
  // Held from OnEnable to OnDisable, so a disabled panel does not hear its slider.
  engine::Subscription _sliderChanged;
};

// Only tell the panels apart in the scene.
class CamberPanel final : public SliderPanel {};
class DiskScalePanel final : public SliderPanel {};
class MetallicPanel final : public SliderPanel {};
class SmoothnesPanel final : public SliderPanel {};
class SupensionPanel final : public SliderPanel {};
class TiningPanel final : public SliderPanel {};
class WheelDiameterPanel final : public SliderPanel {};
class WheelExitPanel final : public SliderPanel {};
class WheelScalePanel final : public SliderPanel {};

}  // namespace tarn::TuningUI
