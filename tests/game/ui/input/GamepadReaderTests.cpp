/*
 * Feeds raw pad axes and mouse buttons into a running application and checks what the static
 * readers make of them. The pad tests set an axis pair, tick one frame and compare the reader's
 * vector, including what happens when an axis is not configured. The mouse tests build a small
 * interface and ask frame by frame whether a drag turns the camera, which depends on where the
 * press began. Input takes effect on a tick, so each change has to be followed by one before a
 * reader is asked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/InputSettings.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/input/GamepadDPad.h"
#include "game/ui/input/GamepadRightStick.h"
#include "game/ui/input/MouseOrbitInput.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::KeyCode;
using engine::PadAxis;

class GamepadReaderTest : public test::AppFixture {
 protected:
  GamepadReaderTest() { input.ConnectPad(0, "Gamepad"); }
  // Raw values count down as positive on the Y axis; the readers flip the sign, so the expected
  // vectors have up positive.
  void Stick(int axisX, int axisY, glm::vec2 raw) {
    input.SetPadStick(0, axisX, axisY, raw);
    Tick();
  }
  engine::VirtualInput input;
};

TEST_F(GamepadReaderTest, TheRightStickHasARadialDeadZoneAndReadsUpPositive) {
  struct Case {
    glm::vec2 raw;
    glm::vec2 expected;
  };
  // A corner push of (1, 1) has length 1.41 and is cut back to 1, which leaves 0.707 on each axis.
  const float d = std::sqrt(0.5F);
  // The numbers fit a dead zone of 0.2 with the rest stretched to the full range: 0.6 becomes (0.6
  // - 0.2) / 0.8 = 0.5, and a length of 1 stays 1. The zone applies to the length of the vector
  // and not to each axis.
  const Case cases[] = {
      {{0.19F, 0.0F}, {0.0F, 0.0F}},   // inside the dead zone
      {{0.1F, -0.15F}, {0.0F, 0.0F}},  // magnitude 0.18, though neither axis alone is small
      {{0.0F, -0.6F}, {0.0F, 0.5F}},   // halfway between the edge and full deflection; up
      {{0.6F, 0.0F}, {0.5F, 0.0F}},   {{-1.0F, 0.0F}, {-1.0F, 0.0F}},
      {{0.8F, 0.6F}, {0.8F, -0.6F}},  // magnitude 1, down
      {{1.0F, 1.0F}, {d, -d}},        // a corner never reads above 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw.x << ", " << c.raw.y);
    Stick(PadAxis::RightX, PadAxis::RightY, c.raw);
    const glm::vec2 r = GamepadRightStick::Read();
    EXPECT_NEAR(r.x, c.expected.x, 1e-5F);
    EXPECT_NEAR(r.y, c.expected.y, 1e-5F);
  }
  EXPECT_TRUE(GamepadRightStick::IsAvailable());
}

TEST_F(GamepadReaderTest, TheDPadReadsRawStepsUpPositive) {
  // Unlike the stick, a diagonal is not shortened: both axes keep their full step and only Y
  // changes sign.
  Stick(PadAxis::DPadX, PadAxis::DPadY, {1.0F, 1.0F});
  EXPECT_EQ(GamepadDPad::Read(), glm::vec2(1.0F, -1.0F));
  Stick(PadAxis::DPadX, PadAxis::DPadY, {0.1F, -0.05F});  // no dead zone
  EXPECT_EQ(GamepadDPad::Read(), glm::vec2(0.1F, 0.05F));
  EXPECT_TRUE(log().Warnings().empty());
}

TEST_F(GamepadReaderTest, AMissingAxisSilencesTheReaderForGoodAfterOneWarning) {
  struct Case {
    const char* missingAxis;
    std::function<glm::vec2()> read;
    std::function<bool()> available;
    int axisX, axisY;
    const char* warning;
  };
  const Case cases[] = {
      {"DPad_Android_Y", &GamepadDPad::Read, &GamepadDPad::IsAvailable, PadAxis::DPadX, PadAxis::DPadY,
       "GamepadDPad: D-pad axes are missing in the Input Manager (DPad_Android_X, DPad_Android_Y)."},
      {"RStick_Android_X", &GamepadRightStick::Read, &GamepadRightStick::IsAvailable, PadAxis::RightX,
       PadAxis::RightY,
       "GamepadRightStick: right stick axes are missing in the Input Manager (RStick_Android_X, "
       "RStick_Android_Y)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missingAxis);
    Restart();
    // Built again on the application that Restart leaves, so the pad from the constructor has to
    // be plugged in once more.
    input = engine::VirtualInput(app());
    input.ConnectPad(0, "Gamepad");
    const auto authored = engine::InputSettings::Axes();
    engine::InputSettings::RemoveAxis(c.missingAxis);
    // Both axes are pushed fully, so a zero result shows that one missing axis silences the other
    // as well.
    Stick(c.axisX, c.axisY, {1.0F, 1.0F});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.read(), glm::vec2(0.0F));
    EXPECT_FALSE(c.available());
    engine::InputSettings::SetAxes(authored);  // never looked at again
    EXPECT_EQ(c.read(), glm::vec2(0.0F));
    EXPECT_EQ(log().Count(c.warning), 1U);
  }
}

// An overlay canvas with one button in the middle of the 1920 × 1080 screen.
class MouseOrbitInputTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicRaycaster>();
    engine::GameObject* button = engine::GameObject::Create("Button");
    button->transform()->SetParent(canvas->transform(), false);
    button->AddComponent<engine::ui::Image>();
    button->AddComponent<engine::ui::Button>();
    button->GetComponent<engine::ui::Image>()->rectTransform()->SetSizeDelta({200.0F, 100.0F});
    // Has no Button of its own, so a press on it counts as a control only through its parent.
    engine::GameObject* label = engine::GameObject::Create("Icon");  // a plain graphic inside the button
    label->transform()->SetParent(button->transform(), false);
    label->AddComponent<engine::ui::Image>()->rectTransform()->SetSizeDelta({20.0F, 20.0F});
    Tick();
  }
  // Asks once per frame, as the car's input reader does.
  bool Step() {
    Tick();
    return MouseOrbitInput::IsOrbiting();
  }
  engine::VirtualInput input;
};

// The button spans 860 to 1060 across and the icon 950 to 970, so 900 hits the button alone and
// 960 hits the icon.
constexpr glm::vec2 kOnButton{900.0F, 540.0F};
constexpr glm::vec2 kOnIcon{960.0F, 540.0F};
constexpr glm::vec2 kEmpty{100.0F, 100.0F};

TEST_F(MouseOrbitInputTest, ALeftDragOrbitsOnlyWhenItBeganOutsideEveryControl) {
  struct Case {
    const char* name;
    glm::vec2 at;
    bool orbits;
  };
  const Case cases[] = {
      {"empty space", kEmpty, true}, {"button", kOnButton, false}, {"inside the button", kOnIcon, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.MoveMouse(c.at);
    // Held for three frames: the first three steps see the button down and the fourth sees it
    // released. The answer is settled at the press, so moving onto the button afterwards changes
    // nothing in any row.
    input.Hold(KeyCode::Mouse0, 3);
    EXPECT_EQ(Step(), c.orbits);
    input.MoveMouse(kOnButton);  // dragging over a control later keeps the orbit
    EXPECT_EQ(Step(), c.orbits);
    EXPECT_EQ(Step(), c.orbits);
    EXPECT_FALSE(Step());  // released
  }
}

TEST_F(MouseOrbitInputTest, TheRightButtonAlwaysOrbitsAndAClickWithinAFrameNever) {
  input.MoveMouse(kOnButton);
  input.Hold(KeyCode::Mouse1, 2);
  EXPECT_TRUE(Step());
  EXPECT_TRUE(Step());
  EXPECT_FALSE(Step());

  input.MoveMouse(kEmpty);
  // Press and release both arrive before the tick. The pointer is over empty space, where a held
  // left button would orbit, so only the early release can explain the result.
  input.Press(KeyCode::Mouse0);
  input.Release(KeyCode::Mouse0);
  EXPECT_FALSE(Step());
  EXPECT_FALSE(MouseOrbitInput::IsPointerOverControl());
}

// Does without the fixture and creates no scene objects. The locals are destroyed in reverse
// order, so the input and the scope go before the application they depend on.
TEST(MouseOrbitInputNoInterfaceTest, WithoutAnEventSystemNothingIsAControl) {
  engine::ApplicationOptions o;
  o.assetsPath = std::filesystem::path(TARN_SOURCE_DIR) / "assets";
  engine::Application app(o);
  engine::Application::Scope scope(app);
  engine::VirtualInput input;
  input.Press(KeyCode::Mouse0);
  app.Tick(0.1F);
  EXPECT_FALSE(MouseOrbitInput::IsPointerOverControl());
  EXPECT_TRUE(MouseOrbitInput::IsOrbiting());
}

}  // namespace
}  // namespace tarn
