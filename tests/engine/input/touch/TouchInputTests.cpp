#include <gtest/gtest.h>

#include <string>

#include "../../ui/UITestSupport.h"
#include "engine/input/touch/TouchInput.h"

namespace tarn::engine {
namespace {

class TouchInputTest : public test::UIFixture {
 protected:
  ui::Canvas* canvas = MakeCanvas("Canvas");
  ui::EventSystem* events = MakeEventSystem();
};

TEST_F(TouchInputTest, AnAxisNothingFeedsReadsZeroAndAStickValueHolds) {
  for (const char* name : {"Horizontal", "Vertical", "WW", "SS", "Unknown"})
    EXPECT_EQ(TouchInput::GetAxis(name), 0.0F);
  TouchInput::SetAxis("Horizontal", 0.5F);
  Frames(3);
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.5F);
  EXPECT_EQ(TouchInput::GetAxis("Vertical"), 0.0F);
  TouchInput::ResetAll();
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.0F);
}

// A drag's pixels times the sensitivity, read for exactly one frame: the next one.
TEST_F(TouchInputTest, APadFeedsOneFramesDragTimesItsSensitivity) {
  auto* pad = MakeImage(canvas, "OrbitPad", {0, 0}, {1920, 1080})->gameObject()->AddComponent<TouchPad>();
  pad->sensitivity = 2.0F;
  Tick();
  // Three moves of (30, -12) past the drag threshold, between two frames.
  events->Drag(kCentre, kCentre + glm::vec2(90, -36), 3);
  Tick();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("WW"), 3 * 30 * 2.0F);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("SS"), 3 * -12 * 2.0F);
  Tick();
  EXPECT_EQ(TouchInput::GetAxis("WW"), 0.0F);  // no drag this frame

  // Drags made within a frame are read in the next frame, however they interleave.
  events->PointerDown(kCentre);
  events->PointerMove(kCentre + glm::vec2(20, 0));
  Tick();
  events->PointerMove(kCentre + glm::vec2(30, 0));
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("WW"), 40.0F);
  Tick();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("WW"), 20.0F);
  Frames(2);
  EXPECT_EQ(TouchInput::GetAxis("WW"), 0.0F);  // an old drag is not read late
  events->PointerUp(kCentre + glm::vec2(30, 0));
}

TEST_F(TouchInputTest, AStickHoldsTheFingersOffsetAtMostOneLong) {
  // A 200 px stick centred at (400, 300) on the screen.
  ui::Image* image = MakeImage(canvas, "DroneJoystick", {-560, -240}, {200, 200});
  auto* stick = image->gameObject()->AddComponent<TouchStick>();
  ui::RectTransform* knob = Place(image, "Handle", {0, 0}, {40, 40});
  stick->handle = knob;
  const glm::vec2 centre{400, 300};
  struct Case {
    glm::vec2 finger;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {centre + glm::vec2(50, 0), {0.5F, 0.0F}},
      {centre + glm::vec2(0, -80), {0.0F, -0.8F}},
      {centre + glm::vec2(60, 80), {0.6F, 0.8F}},    // on the rim
      {centre + glm::vec2(300, 400), {0.6F, 0.8F}},  // past it: one long
  };
  events->PointerDown(centre + glm::vec2(10, 0));
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0.1F);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.finger.x << ", " << c.finger.y);
    events->PointerMove(c.finger);
    Tick();
    EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), c.expected.x, 1e-5F);
    EXPECT_NEAR(TouchInput::GetAxis("Vertical"), c.expected.y, 1e-5F);
    EXPECT_NEAR(knob->anchoredPosition().x, c.expected.x * 100.0F, 1e-3F);
  }
  events->PointerUp(centre);
  Tick();
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.0F);
  EXPECT_EQ(TouchInput::GetAxis("Vertical"), 0.0F);
  EXPECT_EQ(knob->anchoredPosition(), glm::vec2(0.0F));

  // Hidden while held: the axes do not stay pushed.
  events->PointerDown(centre + glm::vec2(-100, 0));
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), -1.0F);
  image->gameObject()->SetActive(false);
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.0F);
  // A stick at rest leaves what another control holds.
  TouchInput::SetAxis("Horizontal", 0.25F);
  image->gameObject()->SetActive(true);
  image->gameObject()->SetActive(false);
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.25F);
}

TEST_F(TouchInputTest, EachApplicationKeepsItsOwnAxes) {
  TouchInput::SetAxis("WW", 1.0F);
  Restart();
  EXPECT_EQ(TouchInput::GetAxis("WW"), 0.0F);
}

}  // namespace
}  // namespace tarn::engine
