/*
 * Exercises the touch controls of the vehicle canvas, from pointer events to the numbers the car
 * is driven with. The base fixture selects a phone profile and a control layout and builds the
 * canvas; the steering wheel and joystick fixtures derive from it with their own layout. Some
 * tests call a control's pointer handlers directly, while one goes through the event system and
 * follows the press to the shared input record. Pedals and the wheel are read after a Step because
 * their values change over frames, whereas the joystick answers within its drag handler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "game/vehicle/hud/Kestro_UI_Element_DontRotate.h"
#include "game/vehicle/hud/Kestro_UI_Joystick.h"
#include "game/vehicle/hud/Kestro_UI_SteeringWheelController.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {
namespace {

using engine::ui::PointerEventData;
using engine::ui::RectTransform;

// The screen point of a rectangle's centre on the overlay canvas.
glm::vec2 ScreenCenter(const RectTransform& rect) {
  // The rectangle's centre is in its own local space, so it goes through the transform first,
  // which brings in the pivot, the position and the canvas scale.
  return engine::ui::RectTransformUtility::WorldToScreenPoint(
      nullptr, rect.transform()->TransformPoint(glm::vec3(rect.rect().center(), 0.0f)));
}

PointerEventData PointerAt(glm::vec2 position) {
  PointerEventData data;
  data.position = position;
  return data;
}

class OnScreenControlsTest : public test::VehicleFixture {
 protected:
  // The profile and settings are in place before the canvas is built, so the build sees the chosen
  // layout. Derived fixtures pick theirs through the parameter.
  explicit OnScreenControlsTest(MobileController layout = MobileController::TouchScreen) {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    Kestro_Settings s;
    s.overrideBehavior = false;
    s.mobileControllerEnabled = true;
    s.mobileController = layout;
    // The local settings are moved away here, so later changes must go through this pointer to the
    // stored ones.
    settings = &UseSettings(std::move(s));
    canvas = VehicleCanvasBuilder::Build();
  }
  Kestro_Settings* settings = nullptr;
  VehicleCanvas canvas;
};

// ---- pressure buttons ----

TEST_F(OnScreenControlsTest, AButtonReachesFullInputIn02SecondsAndDropsToZeroIn02SecondsAfterRelease) {
  Kestro_UIController* gas = canvas.throttle;
  ASSERT_NE(gas->button.Get(), nullptr);
  // Without a slider the control ramps its value over time instead of copying one.
  ASSERT_EQ(gas->slider.Get(), nullptr);
  PointerEventData data;
  gas->OnPointerDown(data);
  // At 0.02 s a frame the full ramp takes ten frames, so nine must leave the value just short of 1
  // and the tenth must reach it exactly.
  Step(9);  // 0.18 s
  EXPECT_LT(gas->input, 1.0f);
  EXPECT_GT(gas->input, 0.8f);
  Step(1);
  EXPECT_FLOAT_EQ(gas->input, 1.0f);
  Step(5);
  EXPECT_FLOAT_EQ(gas->input, 1.0f);  // held, it stays full

  gas->OnPointerUp(data);
  Step(9);
  EXPECT_GT(gas->input, 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(gas->input, 0.0f);
}

TEST_F(OnScreenControlsTest, ANonInteractableOrHiddenButtonGivesNothing) {
  Kestro_UIController* gas = canvas.throttle;
  PointerEventData data;
  gas->OnPointerDown(data);
  Step(5);
  ASSERT_GT(gas->input, 0.0f);
  // Losing interactability takes effect on the control's next frame, while hiding the object below
  // zeroes the value at once, with no Step between.
  gas->button->SetInteractable(false);
  Step(1);
  EXPECT_FLOAT_EQ(gas->input, 0.0f);
  EXPECT_FALSE(gas->isPressing);

  gas->button->SetInteractable(true);
  gas->OnPointerDown(data);
  Step(5);
  gas->gameObject()->SetActive(false);
  EXPECT_FLOAT_EQ(gas->input, 0.0f);
  EXPECT_FALSE(gas->isPressing);
  gas->gameObject()->SetActive(true);
  Step(3);
  EXPECT_FLOAT_EQ(gas->input, 0.0f);  // the press did not survive hiding
}

TEST_F(OnScreenControlsTest, ASliderGivesItsValueOnlyWhileHeld) {
  auto* rect = engine::ui::AddUIChild(canvas.controls->GetComponent<RectTransform>(), "Gradual");
  // The slider is added before the control, which finds it on its own object: the test does not
  // assign it.
  auto* slider = rect->gameObject()->AddComponent<engine::ui::Slider>();
  auto* control = rect->gameObject()->AddComponent<Kestro_UIController>();
  ASSERT_EQ(control->slider.Get(), slider);
  PointerEventData data;
  control->OnPointerDown(data);
  slider->SetValue(0.6f);
  Step(1);
  EXPECT_FLOAT_EQ(control->input, 0.6f);
  control->OnPointerUp(data);
  Step(1);
  EXPECT_FLOAT_EQ(control->input, 0.0f);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);  // the slider springs back

  control->OnPointerDown(data);
  // The control is held with a value of 0.9 when it is disabled, so both the input and the slider
  // have to be cleared without a release event.
  slider->SetValue(0.9f);
  slider->SetInteractable(false);
  Step(1);
  EXPECT_FLOAT_EQ(control->input, 0.0f);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(OnScreenControlsTest, ATapOnTheThrottleDrivesTheSharedInputRecord) {
  InputDeviceTracker::Bootstrap();
  engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  Kestro_InputManager* manager = Kestro_InputManager::Instance();
  Step(2);
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  const glm::vec2 pedal = ScreenCenter(*canvas.throttle->GetComponent<RectTransform>());
  events->PointerDown(pedal, PointerEventData::InputButton::Left, 0);
  // Twelve frames are two more than the 0.2 s ramp needs, which leaves time for the value to pass
  // from the pedal to the mobile inputs and on to the manager's record.
  Step(12);
  EXPECT_TRUE(canvas.throttle->isPressing);
  EXPECT_FLOAT_EQ(canvas.mobileInputs->throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(manager->GetInputs()->throttleInput, 1.0f);
  // The release uses the same button and pointer id 0 as the press, so it ends that press.
  events->PointerUp(pedal, PointerEventData::InputButton::Left, 0);
  Step(12);
  EXPECT_FLOAT_EQ(manager->GetInputs()->throttleInput, 0.0f);
}

// ---- steering wheel ----

class SteeringWheelTest : public OnScreenControlsTest {
 protected:
  SteeringWheelTest() : OnScreenControlsTest(MobileController::SteeringWheel) {
    wheel = canvas.steeringWheel;
    // A frame passes before the centre is read, because it is copied by value and would not follow
    // a later change.
    Step(1);
    center = wheel->steeringWheelCenter;
    trigger = wheel->eventTrigger.Get();
  }
  // A point `radius` from the centre, `degrees` clockwise from straight up.
  glm::vec2 Around(float degrees, float radius = 100.0f) const {
    // Sine gives x and cosine gives y, so 0 degrees is straight up and angles grow clockwise:
    // Around(90) is the centre plus (100, 0).
    const float r = degrees * engine::Deg2Rad;
    return center + radius * glm::vec2(std::sin(r), std::cos(r));
  }
  void Press(glm::vec2 at) {
    PointerEventData data = PointerAt(at);
    trigger->OnPointerDown(data);
  }
  void DragTo(glm::vec2 at) {
    PointerEventData data = PointerAt(at);
    trigger->OnDrag(data);
    Step(1);
  }
  void Release() {
    PointerEventData data = PointerAt(center);
    trigger->OnPointerUp(data);
  }
  // Compare this through DeltaAngle: -90 and 270 degrees are the same rotation, and either form
  // could be read back.
  float ImageAngle() const { return wheel->steeringWheelRect->transform()->localEulerAngles().z; }

  Kestro_UI_SteeringWheelController* wheel = nullptr;
  engine::ui::EventTrigger* trigger = nullptr;
  glm::vec2 center{0.0f};
};

TEST_F(SteeringWheelTest, TurningAFingerAroundTheCentreTurnsTheWheelAndTheInput) {
  ASSERT_TRUE(wheel->gameObject()->activeInHierarchy());
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(center, ScreenCenter(*wheel->steeringWheelRect));
  Press(Around(0.0f));
  EXPECT_TRUE(wheel->IsPressed());
  DragTo(Around(90.0f));
  EXPECT_NEAR(wheel->steeringWheelAngle, 90.0f, 1e-3f);
  // The input is the angle over the 270 degree stop, rounded to two decimals: 90 / 270 = 0.333
  // gives 0.33, and -30 / 270 further down gives -0.11.
  EXPECT_FLOAT_EQ(wheel->input, 0.33f);
  // The image turns by the negative angle, because a positive turn about Z runs counter-clockwise
  // on screen.
  EXPECT_NEAR(engine::DeltaAngle(ImageAngle(), -90.0f), 0.0f, 1e-3f);
  DragTo(Around(45.0f));  // back towards the top
  EXPECT_NEAR(wheel->steeringWheelAngle, 45.0f, 1e-3f);
  DragTo(Around(-30.0f));  // over the top to the left
  EXPECT_NEAR(wheel->steeringWheelAngle, -30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(wheel->input, -0.11f);
}

TEST_F(SteeringWheelTest, TouchesNearTheCentreAreIgnored) {
  Press(Around(0.0f));
  DragTo(Around(90.0f, 4.9f));  // right of the centre, inside the dead zone
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0.0f);
  // The finger's direction is still followed inside the dead zone. That is why leaving it at 150
  // degrees adds the 30 since this point, not the 150 since the press.
  DragTo(Around(120.0f, 3.0f));
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0.0f);
  EXPECT_FLOAT_EQ(wheel->input, 0.0f);
  DragTo(Around(150.0f, 5.1f));  // just outside: the sweep since the last frame counts
  EXPECT_NEAR(wheel->steeringWheelAngle, 30.0f, 1e-3f);
}

TEST_F(SteeringWheelTest, TheWheelStopsAt270DegreesEitherWayAndSpringsBackWhenLetGo) {
  Press(Around(0.0f));
  // The finger goes round twice in steps of 30 degrees, small enough that the direction of a sweep
  // is unambiguous. The stop is reached at the ninth step, and the remaining ones must not push
  // past it.
  for (float a = 30.0f; a <= 720.0f; a += 30.0f) {
    DragTo(Around(a));
    EXPECT_LE(wheel->steeringWheelAngle, 270.0f);
  }
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 270.0f);
  EXPECT_FLOAT_EQ(wheel->input, 1.0f);
  EXPECT_NEAR(engine::DeltaAngle(ImageAngle(), -270.0f), 0.0f, 1e-3f);

  Release();
  Step(1);  // 20 × 0.02 s × 100 = 40 degrees a frame
  EXPECT_NEAR(wheel->steeringWheelAngle, 230.0f, 1e-3f);
  // From 230 the wheel passes 190, 150, 110, 70 and 30. The sixth frame would overshoot to -10, so
  // it has to land on zero.
  Step(6);
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0.0f);  // snapped, not past the middle
  EXPECT_FLOAT_EQ(wheel->input, 0.0f);

  Press(Around(0.0f));
  for (float a = -30.0f; a >= -720.0f; a -= 30.0f) DragTo(Around(a));
  EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, -270.0f);
  EXPECT_FLOAT_EQ(wheel->input, -1.0f);
}

TEST_F(SteeringWheelTest, TheInputIsRoundedToTwoDecimalsWithHalvesToEven) {
  // With a return speed above zero the unpressed wheel would move towards the middle, and the
  // input would no longer match the angle written below.
  wheel->steeringWheelResetPosSpeed = 0.0f;  // let go, the wheel stays where it is put
  struct Case {
    float angle;
    float input;
  };
  // Exact halves are 33.75 / 270 = 0.125, which goes down to 0.12, and 101.25 / 270 = 0.375, which
  // goes up to 0.38. Rounding halves away from zero would give 0.13 for the first.
  for (const Case& c : {Case{33.75f, 0.12f}, Case{101.25f, 0.38f}, Case{-33.75f, -0.12f}, Case{135.0f, 0.5f},
                        Case{94.5f, 0.35f}, Case{1.0f, 0.0f}}) {
    wheel->steeringWheelAngle = c.angle;
    Step(1);
    EXPECT_FLOAT_EQ(wheel->input, c.input) << c.angle;
  }
}

TEST_F(SteeringWheelTest, WithoutItsCanvasGroupTheWheelImageIsHidden) {
  EXPECT_TRUE(wheel->steeringWheelTexture->enabled());
  wheel->steeringWheelCanvasGroup = nullptr;
  Step(1);
  EXPECT_FALSE(wheel->steeringWheelTexture->enabled());
}

// ---- joystick ----

class JoystickTest : public OnScreenControlsTest {
 protected:
  JoystickTest() : OnScreenControlsTest(MobileController::Joystick) {}
};

TEST_F(JoystickTest, TheStickGivesTheOffsetInHalfWidthsAndNoMoreThanOne) {
  // At half scale, canvas units and screen pixels differ, so a stick that mixed them up would be
  // off by a factor of two. The Step lets the canvas take up the new resolution.
  engine::Screen::SetResolution(960, 540, true);  // the canvas at half scale
  Step(1);
  Kestro_UI_Joystick* stick = canvas.joystick;
  ASSERT_TRUE(stick->gameObject()->activeInHierarchy());
  const RectTransform& background = *stick->backgroundSprite;
  const glm::vec2 middle = ScreenCenter(background);
  const float scale = canvas.canvas->scaleFactor();
  ASSERT_FLOAT_EQ(scale, 0.5f);
  const float radius = background.rect().width * 0.5f;  // canvas units

  struct Case {
    glm::vec2 offset;  // canvas units from the centre
    glm::vec2 input;
  };
  // The last two cases reach beyond the rim. Twice the radius is cut to 1, and the diagonal, of
  // length 1.414, is shortened to length 1 with its direction kept, giving 0.7071 on both axes.
  for (const Case& c :
       {Case{{0.5f * radius, 0.0f}, {0.5f, 0.0f}}, Case{{0.0f, -radius}, {0.0f, -1.0f}},
        Case{{2.0f * radius, 0.0f}, {1.0f, 0.0f}}, Case{{radius, radius}, {0.70710677f, 0.70710677f}}}) {
    // Offsets are in canvas units and pointer positions in pixels, hence the scale. The handle is
    // compared in canvas units again, so it is not scaled.
    PointerEventData data = PointerAt(middle + c.offset * scale);
    stick->OnDrag(data);
    EXPECT_NEAR(stick->inputHorizontal(), c.input.x, 1e-4f);
    EXPECT_NEAR(stick->inputVertical(), c.input.y, 1e-4f);
    const glm::vec2 handle = stick->handleSprite->anchoredPosition();
    EXPECT_NEAR(handle.x, c.input.x * radius, 1e-2f);
    EXPECT_NEAR(handle.y, c.input.y * radius, 1e-2f);
  }
  EXPECT_NEAR(stick->joystickPosition.x, middle.x, 1e-3f);

  PointerEventData up = PointerAt(middle);
  stick->OnPointerUp(up);
  EXPECT_EQ(stick->inputVector, glm::vec2(0.0f));
  EXPECT_EQ(stick->handleSprite->anchoredPosition(), glm::vec2(0.0f));
}

TEST_F(JoystickTest, TheStickSteersTheCarThroughTheMobileInputs) {
  Step(1);
  Kestro_UI_Joystick* stick = canvas.joystick;
  // Moving 75 pixels left gives half steering, as the background's half width is 150 pixels here.
  PointerEventData data = PointerAt(ScreenCenter(*stick->backgroundSprite) + glm::vec2(-75.0f, 0.0f));
  stick->OnDrag(data);
  Step(1);
  EXPECT_NEAR(canvas.mobileInputs->steerInput, -0.5f, 1e-4f);
  // No Step follows: switching the object off must itself clear the vector, or the car would go on
  // steering with a hidden stick.
  stick->gameObject()->SetActive(false);  // another layout: the stick lets go
  EXPECT_EQ(stick->inputVector, glm::vec2(0.0f));
}

// ---- upright element ----

TEST_F(OnScreenControlsTest, AnUprightElementKeepsItsRotationWhateverItsParentDoes) {
  auto* label = engine::ui::AddUIChild(canvas.throttle->GetComponent<RectTransform>(), "Label");
  label->gameObject()->AddComponent<Kestro_UI_Element_DontRotate>();
  // The label inherits this turn from its parent, so its world rotation is identity again only if
  // the component cancels the 75 degrees during the frame.
  canvas.throttle->transform()->SetLocalRotation(engine::Euler(0.0f, 0.0f, 75.0f));
  Step(1);
  EXPECT_NEAR(engine::Angle(label->transform()->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace tarn
