#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/ui/settings/SliderNew.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// A spring-back slider with a knob from -100 to 100 and an output range of 0..10,
// counting its change events.
class SliderNewTest : public test::AppFixture {
 protected:
  SliderNewTest() {
    engine::GameObject* go = engine::ui::CreateUIObject("Height");
    knob = go->AddComponent<engine::ui::Slider>();
    knob->SetMinValue(-100.0f);
    knob->SetMaxValue(100.0f);
    spring = go->AddComponent<SliderNew>();
    spring->slider = knob;
    spring->minValue = 0.0f;
    spring->maxValue = 10.0f;
    spring->value = spring->startValue = 5.0f;
    spring->onValueChanged.AddListener([this] { ++changes; });
  }
  void Hold(float at) {
    spring->StartDrag();
    knob->SetValue(at);
  }

  engine::ui::Slider* knob = nullptr;
  SliderNew* spring = nullptr;
  int changes = 0;
};

TEST_F(SliderNewTest, AHeldKnobMovesTheValueTowardsTheEndItPointsAtFasterFurtherOut) {
  struct Case {
    float knob;
    bool invert;
    std::vector<float> values;  // after each frame
  };
  const std::vector<Case> cases{
      {50.0f, false, {10.0f, 10.0f}},       // 50 units out: at the end at once
      {200.0f, false, {10.0f}},             // beyond: still one whole step
      {10.0f, false, {6.0f, 6.8f, 7.44f}},  // a fifth of the way each frame
      {-25.0f, false, {2.5f, 1.25f}},       // the other way, half each frame
      {10.0f, true, {4.0f, 3.2f}},          // inverted: the positive side drives it down
      {0.0f, false, {5.0f, 5.0f}},          // centred: nothing moves, but listeners are told
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("knob " + std::to_string(c.knob) + (c.invert ? " inverted" : ""));
    spring->value = 5.0f;
    spring->invert = c.invert;
    changes = 0;
    Hold(c.knob);
    for (float expected : c.values) {
      Tick();
      EXPECT_NEAR(spring->value, expected, 1e-4f);
    }
    EXPECT_EQ(changes, static_cast<int>(c.values.size()));
    spring->StopSlider();
  }
}

TEST_F(SliderNewTest, ReleasingCentresTheKnobAndRevertsSilentlyOnlyWhenAskedTo) {
  Hold(100.0f);
  Tick();
  spring->StopSlider();
  EXPECT_EQ(knob->value(), 0.0f);
  EXPECT_EQ(spring->value, 10.0f) << "kept without endRevert";
  changes = 0;
  Frames(3);
  EXPECT_EQ(changes, 0) << "no drag, no change";

  spring->endRevert = true;
  Hold(-100.0f);
  Tick();
  changes = 0;
  spring->StopSlider();
  EXPECT_EQ(spring->value, 5.0f);
  EXPECT_EQ(changes, 0) << "the revert is not announced";
  spring->UpdateValue();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(spring->value, 5.0f);
}

TEST_F(SliderNewTest, APhysicsStepSliderAdvancesOncePerFixedStepNotPerFrame) {
  spring->isPhysicsStep = true;
  Hold(10.0f);
  // Frames of 0.01 s: a fixed step (0.02 s) every second frame.
  Frames(4, 0.01f);
  EXPECT_EQ(changes, 2);
  EXPECT_NEAR(spring->value, 6.8f, 1e-4f);
}

TEST_F(SliderNewTest, ARangeAuthoredUpsideDownStaysWithinItsBoundsWithoutFaulting) {
  spring->minValue = 10.0f;
  spring->maxValue = 0.0f;
  Hold(100.0f);
  Tick();
  EXPECT_EQ(spring->value, 0.0f);
}

}  // namespace
}  // namespace tarn
