#pragma once

#include "engine/core/Object.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine::ui {
class Slider;
}

namespace tarn {

// A spring-back slider: while the knob is held off its centre the value keeps moving
// towards the end the knob points at, faster the further out it is held; releasing
// puts the knob back to the centre.
class SliderNew : public engine::Component {
 public:
  static constexpr float KnobGain = 0.02f;  // share of the way per knob unit off centre, per step

  engine::Ref<engine::ui::Slider> slider;  // 0 is its centre
  float value = 0.0f;
  float startValue = 0.0f;  // restored on release when endRevert
  float minValue = 0.0f, maxValue = 1.0f;
  bool invert = false;     // a knob to the positive side drives the value down
  bool endRevert = false;  // restore startValue on release
  bool isPhysicsStep = false;
  bool _startSlider = false;  // a drag is in progress
  engine::ui::PersistentEvent<> onValueChanged;

  void StartDrag();
  // Centres the knob and ends the drag; with endRevert the value goes back to
  // startValue without telling the listeners.
  void StopSlider();
  // Tells the listeners without changing anything.
  void UpdateValue();

  void Update() override;
  void FixedUpdate() override;

 private:
  void Advance();
};

}  // namespace tarn
