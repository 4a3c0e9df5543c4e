/*
 * Covers driver input in two halves. The first feeds a hand-written record into one car's input
 * stage and checks how it is shaped: reverse, steering limits, counter-steering, loss of control
 * and button actions. The second simulates keys, a gamepad and on-screen controls and checks the
 * shared record that the input manager fills. Stage tests mostly call Update directly with a
 * chosen speed, while manager tests let frames pass, because device state has to travel through
 * the manager first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Rigidbody.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {
namespace {

using engine::KeyCode;
using engine::PadAxis;
using test::BuildTestCar;
using test::TestCar;

// The input stage of one car, driven frame by frame through its own Update with a
// record of the test's making and the car's speed set by hand.
class InputStageTest : public test::VehicleFixture {
 protected:
  InputStageTest() {
    UseNeutralSettings();
    car = BuildTestCar();
    stage = car.input;
    // The record is shared with the stage, so a test can change its fields later without handing
    // it over again.
    stage->OverrideInputs(record);
    // A constant curve of 1 leaves steering unscaled by speed unless a test installs another one.
    stage->steeringCurve = engine::AnimationCurve::Constant(0.0f, 300.0f, 1.0f);
  }
  // Calling the stage's Update directly keeps physics out, so the speed written here is the one
  // the stage sees.
  void Shape(float speed) {
    car.controller->speed = speed;
    stage->Update();
  }
  TestCar car;
  Kestro_Input* stage = nullptr;
  std::shared_ptr<Kestro_Inputs> record = std::make_shared<Kestro_Inputs>();
};

TEST_F(InputStageTest, AFirmBrakeAtAStandstillEngagesReverseAndReleasingItReturnsToFirst) {
  struct Case {
    bool reversing;
    float speed;  // km/h
    float brake;
    bool reversingAfter;
  };
  // Reverse engages at 1 km/h or less with a brake of at least 0.75; 1.1 km/h or 0.74 is not
  // enough. It is left again at -1 km/h or above unless the brake is still firm, so -2 with no
  // brake stays in reverse.
  const std::vector<Case> cases = {
      {false, 0.0f, 0.75f, true}, {false, 0.0f, 0.74f, false}, {false, 1.0f, 0.9f, true},
      {false, 1.1f, 0.9f, false}, {false, -3.0f, 0.8f, true},  {true, -0.5f, 0.0f, false},
      {true, -1.0f, 0.2f, false}, {true, -2.0f, 0.0f, true},   {true, -5.0f, 0.9f, true},
      {true, 0.5f, 0.75f, true},
  };
  for (const Case& c : cases) {
    // The stage changes the gearbox, so the state is written afresh for a case instead of carrying
    // over from the one before.
    car.gearbox->reverseGearEngaged = c.reversing;
    car.gearbox->currentGear = 0;
    record->brakeInput = c.brake;
    Shape(c.speed);
    EXPECT_EQ(car.gearbox->reverseGearEngaged, c.reversingAfter)
        << "reversing " << c.reversing << " speed " << c.speed << " brake " << c.brake;
  }
}

TEST_F(InputStageTest, InReverseThrottleAndBrakeSwapAndShiftingCutsTheThrottle) {
  record->throttleInput = 0.3f;
  record->brakeInput = 0.6f;
  car.gearbox->reverseGearEngaged = true;
  // Rolling backwards at 3 km/h keeps reverse engaged although the brake of 0.6 is below the
  // engaging threshold.
  Shape(-3.0f);
  EXPECT_FLOAT_EQ(stage->throttleInput, 0.6f);
  EXPECT_FLOAT_EQ(stage->brakeInput, 0.3f);

  // Out of reverse the pedals are no longer swapped: the brake is 0.6 again, and the throttle of
  // 0.3 is cut to zero by the shift alone.
  car.gearbox->reverseGearEngaged = false;
  car.gearbox->shiftingNow = true;
  Shape(30.0f);
  EXPECT_FLOAT_EQ(stage->throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->brakeInput, 0.6f);
}

TEST_F(InputStageTest, TheSteeringCurveActsFromFiveKilometresPerHourWithTheLimiterOn) {
  // The curve halves the steering, so 0.25 means that it was applied and 0.5 that it was skipped.
  // With the limiter off it applies even at a standstill. The sign of the speed makes no
  // difference.
  stage->steeringCurve = engine::AnimationCurve::Constant(0.0f, 300.0f, 0.5f);
  // Counter-steering is off so that it cannot add to the value under test.
  stage->counterSteering = false;
  record->steerInput = 0.5f;
  struct Case {
    bool limiter;
    float speed;
    float steer;
  };
  for (const Case& c : std::vector<Case>{{true, 4.9f, 0.5f},
                                         {true, -4.9f, 0.5f},
                                         {true, 5.0f, 0.25f},
                                         {true, -5.0f, 0.25f},
                                         {false, 4.9f, 0.25f},
                                         {false, 0.0f, 0.25f}}) {
    stage->steeringLimiter = c.limiter;
    Shape(c.speed);
    EXPECT_FLOAT_EQ(stage->steerInput, c.steer) << c.limiter << " " << c.speed;
  }
}

TEST_F(InputStageTest, TheLimiterNarrowsSteeringBySideSlipAndCountersAFullSlide) {
  stage->counterSteering = false;
  struct Case {
    float slip;  // every wheel
    float steer;
    float expected;
  };
  // The room for steering is 1 minus the size of the slip: a slip of 0.6 leaves 0.4 either way,
  // and a steer of 0.3 passes untouched. Beyond a slip of 1 the room turns negative, 1 - 1.5 =
  // -0.5, and full steering of -1 comes out as 0.5, on the opposite side.
  for (const Case& c : std::vector<Case>{{0.0f, 1.0f, 1.0f},
                                         {0.6f, 1.0f, 0.4f},
                                         {0.6f, -1.0f, -0.4f},
                                         {0.6f, 0.3f, 0.3f},
                                         {1.5f, -1.0f, 0.5f},
                                         {-1.5f, 1.0f, -0.5f},
                                         {1.0f, 1.0f, 0.0f}}) {
    for (Kestro_WheelCollider* w : car.wheels) w->wheelSlipAmountSideways = c.slip;
    record->steerInput = c.steer;
    Shape(60.0f);
    EXPECT_NEAR(stage->steerInput, c.expected, 1e-6f) << c.slip << " " << c.steer;
  }
}

TEST_F(InputStageTest, CounterSteerLeansTowardTheFrontWheelsSlide) {
  stage->counterSteerFactor = 0.5f;
  car.wheels[0]->wheelSlipAmountSideways = 0.4f;
  car.wheels[1]->wheelSlipAmountSideways = 0.4f;
  record->steerInput = 0.5f;
  Shape(2.0f);  // below the limiter's speed: no limit, no curve
  // The counter value is the front slip of 0.4 times the factor of 0.5. It is then scaled by the
  // room left to full lock, 1 - 0.5, so it adds 0.1 to the steering.
  EXPECT_FLOAT_EQ(stage->steerInputCounter, 0.2f);
  EXPECT_FLOAT_EQ(stage->steerInput, 0.5f + 0.2f * 0.5f);
  record->steerInput = 1.0f;  // full lock leaves no room
  Shape(2.0f);
  EXPECT_FLOAT_EQ(stage->steerInput, 1.0f);
}

TEST_F(InputStageTest, AReplicasInputsAreOnlyClamped) {
  // The record's values below are, in order, throttle, brake, steer, handbrake, clutch and nos.
  // Slip of 0.8 and a firm brake at a standstill would normally limit the steering and engage
  // reverse; with external inputs neither may happen.
  stage->overrideExternalInputs = true;
  *record = Kestro_Inputs{1.5f, 0.9f, -2.0f, 3.0f, -1.0f, 0.5f, {}};
  for (Kestro_WheelCollider* w : car.wheels) w->wheelSlipAmountSideways = 0.8f;
  Shape(0.0f);
  EXPECT_FLOAT_EQ(stage->throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(stage->brakeInput, 0.9f);
  EXPECT_FLOAT_EQ(stage->steerInput, -1.0f);
  EXPECT_FLOAT_EQ(stage->handbrakeInput, 1.0f);
  EXPECT_FLOAT_EQ(stage->clutchInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->nosInput, 0.5f);
  EXPECT_FALSE(car.gearbox->reverseGearEngaged);
}

TEST_F(InputStageTest, WithoutControlTheCarHoldsTheHandbrakeAndWarmUpTakesOnlyThrottle) {
  *record = Kestro_Inputs{0.8f, 0.5f, 0.7f, 0.0f, 0.3f, 1.0f, {}};
  // The record asks for throttle, brake, steering and nos, so the zeros below come from the lost
  // control and not from an idle driver.
  car.controller->SetCanControl(false);
  Shape(0.0f);
  EXPECT_FLOAT_EQ(stage->throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->steerInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->nosInput, 0.0f);
  EXPECT_FLOAT_EQ(stage->handbrakeInput, 1.0f);

  car.controller->SetCanControl(true);
  // Control is back, but with these two flags set the throttle alone gets through at 0.8. The
  // handbrake stays on, so the car can rev without driving off.
  car.controller->OverrideControl = true;
  stage->overrideExternalInputs = true;
  Shape(0.0f);
  EXPECT_FLOAT_EQ(stage->throttleInput, 0.8f);
  EXPECT_FLOAT_EQ(stage->handbrakeInput, 1.0f);
  EXPECT_FLOAT_EQ(stage->steerInput, 0.0f);
}

TEST_F(InputStageTest, TheControllerCopiesTheShapedInputsEveryFrame) {
  *record = Kestro_Inputs{0.4f, 0.2f, -0.3f, 0.0f, 0.0f, 0.0f, {}};
  // Whole frames run here instead of Shape, since the copying is done by the controller and not by
  // the stage.
  Step(3);
  EXPECT_FLOAT_EQ(car.controller->throttleInput_P, stage->throttleInput);
  EXPECT_FLOAT_EQ(car.controller->steerInput_P, stage->steerInput);
  EXPECT_FLOAT_EQ(car.controller->brakeInput_P, 0.2f);
}

TEST_F(InputStageTest, ButtonActionsToggleTheCarsLightsAndAidsAndInform) {
  Kestro_Settings::Instance()->useInputDebugger = true;
  auto* lights = car.root->AddComponent<Kestro_Lights>();
  auto* stability = car.root->AddComponent<Kestro_Stability>();
  std::vector<std::string> texts;
  // The subscription is held in a local for the length of the test, so the messages of the actions
  // below are collected in the order they are raised.
  auto sub = Kestro_Events::OnKestroUIInformer().Subscribe([&](const std::string& t) { texts.push_back(t); });

  Kestro_InputManager::LowBeamHeadlights();
  Kestro_InputManager::IndicatorLeftlights();
  Kestro_InputManager::Indicatorlights();
  Kestro_InputManager::ABS();
  Kestro_InputManager::StopEngine();
  EXPECT_TRUE(lights->lowBeamHeadlights);
  // The left indicator was switched on first, as its message shows; switching on all indicators
  // then clears it.
  EXPECT_FALSE(lights->indicatorsLeft);
  EXPECT_TRUE(lights->indicatorsAll);
  EXPECT_FALSE(stability->ABS);
  EXPECT_FALSE(car.engine->engineRunning);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Switched Low Beam Lights To True", "Switched Left Indicators To True",
                       "Switched All Indicators To True", "Switched ABS To False", "Stopped Engine"}));

  car.controller->SetCanControl(false);
  Kestro_InputManager::LowBeamHeadlights();
  EXPECT_TRUE(lights->lowBeamHeadlights);  // a car out of control ignores its buttons
  car.controller->SetCanControl(true);
  car.root->SetActive(false);
  Kestro_InputManager::HighBeamHeadlights();
  EXPECT_FALSE(lights->highBeamHeadlights);  // disabled stages are unsubscribed
}

TEST_F(InputStageTest, TheEngineButtonKillsARunningEngineAndStartsAStoppedOne) {
  car.engine->engineRunning = true;
  Kestro_InputManager::StartEngine();
  EXPECT_FALSE(car.engine->engineRunning);
  // Starting is not instant: the second press sets the starting flag, whereas the first one stops
  // the engine at once.
  Kestro_InputManager::StartEngine();
  EXPECT_TRUE(car.engine->engineStarting);
}

TEST_F(InputStageTest, ADownShiftThatEndsInReverseIsUndoneWithinAFrameOnAForwardMovingCar) {
  car.body->SetVelocity({0.0f, 0.0f, 20.0f / 3.6f});
  Step(3);
  ASSERT_GT(car.controller->maximumSpeed, 100.0f);
  car.gearbox->currentGear = 2;
  // The velocity is set again because the three frames above may have changed it. Dividing by 3.6
  // turns 20 km/h into about 5.56 m/s.
  car.body->SetVelocity({0.0f, 0.0f, 20.0f / 3.6f});
  Step();
  car.gearbox->ShiftDown();  // 20 km/h is below the first target speed: eligible gear 0
  int frames = 0;
  // A shift takes several frames. The limit of 100 turns a shift that does not end in reverse into
  // a failed assertion instead of an endless loop.
  while (!car.gearbox->reverseGearEngaged && frames < 100) {
    Step();
    ++frames;
  }
  ASSERT_TRUE(car.gearbox->reverseGearEngaged) << "the down-shift never ended in reverse";
  EXPECT_GT(car.controller->speed, 1.0f);
  // One frame is enough for the input stage to undo it: the car moves faster than -1 km/h and the
  // brake is free, the same condition that leaves reverse in the table of the first test.
  Step();
  EXPECT_FALSE(car.gearbox->reverseGearEngaged);
  EXPECT_EQ(car.gearbox->currentGear, 0);
}

// ---- the shared record ----

class InputManagerTest : public test::VehicleFixture {
 protected:
  InputManagerTest() {
    UseNeutralSettings();
    // The pad is connected before the manager is first asked for, so it is present from the
    // manager's first frame.
    input.ConnectPad(0, "Gamepad");
    manager = Kestro_InputManager::Instance();
  }
  const Kestro_Inputs& Record() { return *manager->GetInputs(); }
  engine::VirtualInput input;
  Kestro_InputManager* manager = nullptr;
};

TEST_F(InputManagerTest, TheDPadGivesFullThrottleAndOverridesTheSteeringAxis) {
  Step(2);
  // On this axis up is negative, so -1 has to give throttle and +1 brake.
  input.SetPadAxis(0, PadAxis::DPadY, -1.0f);  // up
  input.SetPadAxis(0, PadAxis::DPadX, -1.0f);  // left
  input.Press(KeyCode::D);                     // the steering axis says right
  Step(2);
  EXPECT_FLOAT_EQ(Record().throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(Record().brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(Record().steerInput, -1.0f);
  input.SetPadAxis(0, PadAxis::DPadY, 1.0f);  // down brakes
  // With the horizontal pad axis centred, the D key that is still held takes over again and steers
  // right. The check is for the sign, not for a full value.
  input.SetPadAxis(0, PadAxis::DPadX, 0.0f);
  Step(2);
  EXPECT_FLOAT_EQ(Record().brakeInput, 1.0f);
  EXPECT_GT(Record().steerInput, 0.0f);
}

TEST_F(InputManagerTest, GamepadTriggersAndButtonsDrive) {
  Step(2);
  // Button 7 feeds the throttle and button 0 the handbrake.
  input.PressPadButton(0, 7);
  input.PressPadButton(0, 0);
  Step(2);
  EXPECT_FLOAT_EQ(Record().throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(Record().handbrakeInput, 1.0f);
  input.ReleasePadButton(0, 7);
  input.SetPadAxis(0, PadAxis::LeftTrigger, 0.6f);  // "Pad_Brake"
  Step(2);
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.0f);
  EXPECT_NEAR(Record().brakeInput, 0.6f, 0.05f);
}

TEST_F(InputManagerTest, BlockedInputIsZeroAndReleasesTheLookBackViewOnce) {
  Step(2);
  input.Press(KeyCode::W);
  Step(10);
  EXPECT_GT(Record().throttleInput, 0.0f);
  std::vector<bool> lookBack;
  auto sub = Kestro_InputManager::OnLookBackCamera().Subscribe([&](bool on) { lookBack.push_back(on); });
  GameplayInputGate::Block();
  Step(3);
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.0f);
  // Three blocked frames pass, yet the release arrives once; repeating it on blocked frames would
  // make this list longer.
  EXPECT_EQ(lookBack, std::vector<bool>{false});
  GameplayInputGate::Unblock();
  Step(1);
  EXPECT_EQ(lookBack.size(), 2u);  // device frames report the look-back key again
}

TEST_F(InputManagerTest, SwitchingFromTouchToAGamepadGivesOneFrameOfZeroInput) {
  Kestro_Settings::Instance()->mobileControllerEnabled = true;
  auto* canvas = engine::GameObject::Create("Canvas");
  auto* mobile = canvas->AddComponent<Kestro_MobileInputs>();
  auto* gas = engine::GameObject::Create("Gas")->AddComponent<Kestro_UIController>();
  gas->SetEnabled(false);  // holds the value set here instead of ramping it
  mobile->throttle = gas;
  gas->input = 0.7f;
  Step(3);
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.7f);  // touch: the on-screen pedal

  input.PressPadButton(0, 7);
  // The tracker starts after the pad button is down, so it finds a device in use straight away and
  // the source changes from touch to gamepad.
  InputDeviceTracker::Bootstrap();  // sees the pad
  ASSERT_TRUE(InputDeviceTracker::UsesDevice());
  Step(1);
  // The button is already held, but the frame of the switch must read zero, so that neither the
  // old pedal value of 0.7 nor the new input carries across. The next frame gives the full value.
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(Record().throttleInput, 1.0f);
}

TEST_F(InputManagerTest, KeysRaiseTheButtonActions) {
  int cameras = 0, lowBeams = 0;
  auto a = Kestro_InputManager::OnChangedCamera().Subscribe([&] { ++cameras; });
  auto b = Kestro_InputManager::OnPressedLowBeamLights().Subscribe([&] { ++lowBeams; });
  Step(2);
  input.Tap(KeyCode::C);
  input.Tap(KeyCode::L);
  Step(2);
  input.PressPadButton(0, 2);
  Step(2);
  // The camera action was raised twice, by the C key and by pad button 2, and the low beam once. A
  // tap that fired on both frames of a Step would raise these counts.
  EXPECT_EQ(cameras, 2);
  EXPECT_EQ(lowBeams, 1);
}

// ---- on-screen controls ----

TEST_F(InputManagerTest, OnScreenControlsAddUpAndClampAndTheLayoutFollowsTheSettings) {
  auto* canvas = engine::GameObject::Create("Canvas");
  auto* mobile = canvas->AddComponent<Kestro_MobileInputs>();
  auto control = [](const char* name) {
    return engine::GameObject::Create(name)->AddComponent<Kestro_UIController>();
  };
  Kestro_UIController* gas = control("Gas");
  Kestro_UIController* nos = control("Nos");
  Kestro_UIController* left = control("Left");
  Kestro_UIController* right = control("Right");
  Kestro_UIController* brake = control("Brake");
  auto* wheel = engine::GameObject::Create("Wheel")->AddComponent<Kestro_UI_SteeringWheelController>();
  auto* fake = engine::GameObject::Create("FakeBrake");
  fake->transform()->SetLocalPosition({5, 6, 0});
  // The brake's own position is set before the first frame, because leaving the gyro layout has to
  // bring it back here.
  brake->transform()->SetLocalPosition({1, 2, 0});
  mobile->throttle = gas;
  mobile->nos = nos;
  mobile->left = left;
  mobile->right = right;
  mobile->brake = brake;
  mobile->steeringWheel = wheel;
  mobile->fakeBrakePos = fake->transform();
  gas->input = 0.6f;
  nos->input = 0.7f;
  right->input = 0.5f;
  wheel->input = 0.8f;
  Step(2);
  // The sums are 0.6 + 0.7 = 1.3 for throttle and 0.5 + 0.8 = 1.3 for steering, both cut to 1.
  // Neither the gas, 0.6, nor the right button, 0.5, would reach that alone.
  EXPECT_FLOAT_EQ(mobile->throttleInput, 1.0f);  // nitrous also accelerates, clamped
  EXPECT_FLOAT_EQ(mobile->steerInput, 1.0f);
  EXPECT_FALSE(wheel->gameObject()->activeSelf());  // touch layout
  EXPECT_TRUE(left->gameObject()->activeSelf());

  Kestro::SetMobileController(MobileController::Gyro);
  Step(1);
  EXPECT_EQ(mobile->mobileController, MobileController::Gyro);
  EXPECT_FALSE(left->gameObject()->activeSelf());
  EXPECT_EQ(brake->transform()->localPosition(), glm::vec3(5, 6, 0));
  Kestro::SetMobileController(MobileController::SteeringWheel);
  Step(1);
  EXPECT_TRUE(wheel->gameObject()->activeSelf());
  EXPECT_EQ(brake->transform()->localPosition(), glm::vec3(1, 2, 0));
}

}  // namespace
}  // namespace tarn
