/*
 * Drives a car's dashboard component and reads back what it shows: the rotation of the steering
 * wheel and needles, the engine speed as text, and an interior lamp that follows the low beam. The
 * fixture wires the dashboard on an inactive child of the car and then wakes it. A test writes
 * values into the car or its lights, lets frames pass with Step, and compares the result with a
 * resting rotation multiplied by the expected turn. The resting rotations differ from one another
 * and from identity, so a part that turned from zero, or from another part's rest, would fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/VehicleFixture.h"
#include "engine/math/Math.h"
#include "engine/render/Light.h"
#include "engine/ui/Text.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"

namespace tarn {
namespace {

using Dial = Kestro_Visual_Dashboard::RPMDial;

constexpr float kAngleTolerance = 1e-2f;  // degrees

// The rotation is set in local space after parenting, so it is the node's rest relative to its
// parent, whatever way the parent is turned.
engine::GameObject* Node(const char* name, engine::GameObject* parent, const glm::quat& rotation) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalRotation(rotation);
  return go;
}

// A car that holds still (it takes no control) with a dashboard inside, whose values
// the test writes.
class DashboardTest : public test::VehicleFixture {
 protected:
  DashboardTest() {
    UseNeutralSettings();
    root = engine::GameObject::Create("Car");
    car = root->AddComponent<Kestro_CarController>();
    car->canControl = false;
    lights = Node("Lights", root, {1, 0, 0, 0})->AddComponent<Kestro_Lights>();
    addOns = Node("AddOns", root, {1, 0, 0, 0})->AddComponent<Kestro_OtherAddons>();

    engine::GameObject* interior = Node("Interior", root, {1, 0, 0, 0});
    interior->SetActive(false);  // woken once wired, as a car template is
    wheel = Node("SteeringWheel", interior, wheelRest)->transform();
    rpmNeedle = Node("RPMNeedle", interior, rpmRest);
    speedNeedle = Node("SpeedNeedle", interior, speedRest);
    rpmLabel = Node("RPMText", interior, {1, 0, 0, 0})->AddComponent<engine::ui::Text>();
    lamp = Node("Lamp", interior, {1, 0, 0, 0})->AddComponent<engine::Light>();
    dashboard = interior->AddComponent<Kestro_Visual_Dashboard>();
    dashboard->steeringWheel = wheel;
    dashboard->steeringWheelRotateAround = Kestro_Visual_Dashboard::SteeringWheelRotateAround::YAxis;
    // A steer angle of 10 degrees therefore turns the wheel by 10 × 3 = 30 degrees.
    dashboard->steeringAngleMultiplier = 3.0f;
    dashboard->rPMDial.dial = rpmNeedle;
    // This dial leaves its axis at the default, which the first test expects to be Z; the speed
    // dial below chooses X explicitly.
    dashboard->rPMDial.multiplier = 0.05f;
    dashboard->rPMDial.text = rpmLabel;
    dashboard->speedDial.dial = speedNeedle;
    dashboard->speedDial.multiplier = 1.5f;
    dashboard->speedDial.rotateAround = Dial::RotateAround::X;
    dashboard->interiorLights.push_back({lamp, 0.7f, engine::LightRenderMode::ForceVertex});
    // Waking comes last, so the wheel, needles, label and lamp are already assigned when the
    // dashboard starts. A needle assigned later needs its dial's Init, as the model loader test
    // shows.
    interior->SetActive(true);
  }

  static float Off(const glm::quat& actual, const glm::quat& expected) {
    return engine::Angle(actual, expected);
  }

  // These members have initialisers, so they hold their values before the constructor body runs
  // and passes them to Node.
  const glm::quat wheelRest = engine::Euler(20.0f, 0.0f, 0.0f);
  const glm::quat rpmRest = engine::Euler(0.0f, 0.0f, 30.0f);
  const glm::quat speedRest = engine::Euler(0.0f, 10.0f, 0.0f);
  engine::GameObject* root = nullptr;
  Kestro_CarController* car = nullptr;
  Kestro_Lights* lights = nullptr;
  Kestro_OtherAddons* addOns = nullptr;
  engine::Transform* wheel = nullptr;
  engine::GameObject* rpmNeedle = nullptr;
  engine::GameObject* speedNeedle = nullptr;
  engine::ui::Text* rpmLabel = nullptr;
  engine::Light* lamp = nullptr;
  Kestro_Visual_Dashboard* dashboard = nullptr;
};

TEST_F(DashboardTest, TheWheelAndNeedlesTurnFromTheirRestingRotations) {
  // The expected turns are 10 × 3 = 30 degrees about Y, 3000 × 0.05 = 150 about Z and 80 × 1.5 =
  // 120 about X. The speed is negative, yet its needle turns the positive way: the dial shows the
  // magnitude.
  car->steerAngle = 10.0f;
  car->engineRPM = 3000.0f;
  car->speed = -80.0f;
  Step();
  EXPECT_LT(Off(wheel->localRotation(), wheelRest * engine::AngleAxis(30.0f, {0, 1, 0})), kAngleTolerance);
  EXPECT_LT(Off(rpmNeedle->transform()->localRotation(), rpmRest * engine::AngleAxis(150.0f, {0, 0, 1})),
            kAngleTolerance);
  EXPECT_LT(Off(speedNeedle->transform()->localRotation(), speedRest * engine::AngleAxis(120.0f, {1, 0, 0})),
            kAngleTolerance);
  EXPECT_EQ(rpmLabel->text(), "3000");

  // Back at zero the parts must return to rest, which fails if a frame adds its turn to the
  // rotation left by the frame before.
  car->steerAngle = 0.0f;
  car->engineRPM = 0.0f;
  car->speed = 0.0f;
  Step();
  EXPECT_LT(Off(wheel->localRotation(), wheelRest), kAngleTolerance);
  EXPECT_LT(Off(rpmNeedle->transform()->localRotation(), rpmRest), kAngleTolerance);
  EXPECT_LT(Off(speedNeedle->transform()->localRotation(), speedRest), kAngleTolerance);
  EXPECT_EQ(rpmLabel->text(), "0");
}

TEST_F(DashboardTest, TheDialTextChangesOnlyWithTheWholeNumberItShows) {
  // 1234.5 is exact as a float and must read 1235, so this half rounds away from zero, where
  // rounding to even would give 1234. The values -0.3 and 0.3 both round to zero but read
  // differently, so going from one to the other still has to rewrite the text.
  for (const auto& [rpm, shown] :
       {std::pair{1234.4f, "1234"}, std::pair{1234.49f, "1234"}, std::pair{1234.5f, "1235"},
        std::pair{-0.3f, "-0"}, std::pair{0.3f, "0"}}) {
    car->engineRPM = rpm;
    Step();
    EXPECT_EQ(rpmLabel->text(), shown) << rpm;
  }
}

TEST_F(DashboardTest, ItRegistersInTheAddOnHolderAndFollowsTheLowBeam) {
  EXPECT_EQ(addOns->Dashboard(), dashboard);
  // The render mode is checked before a frame has passed, so it must be applied when the dashboard
  // wakes rather than with the lamp's later switching.
  EXPECT_EQ(lamp->renderMode(), engine::LightRenderMode::ForceVertex);
  lights->lowBeamHeadlights = true;
  Step();
  EXPECT_TRUE(lamp->enabled());
  EXPECT_FLOAT_EQ(lamp->intensity(), 0.7f);
  lights->lowBeamHeadlights = false;
  Step();
  EXPECT_FALSE(lamp->enabled());
}

TEST_F(DashboardTest, NeedlesAssignedByTheModelLoaderTurnFromTheirOwnRest) {
  // The car model's own needle and wheel, put in after the dashboard woke.
  const glm::quat modelRest = engine::Euler(0.0f, 0.0f, 45.0f);
  engine::GameObject* modelWheel = Node("ModelWheel", root, engine::Euler(0.0f, 90.0f, 0.0f));
  engine::GameObject* modelNeedle = Node("ModelNeedle", root, modelRest);
  // Keeping the world pose while reparenting changes the needle's local rotation, because the
  // wheel is turned by 90 degrees. The rest must therefore be read after this call, not taken from
  // modelRest.
  modelNeedle->transform()->SetParent(modelWheel->transform(), true);
  const glm::quat needleRest = modelNeedle->transform()->localRotation();
  const glm::quat modelWheelRest = modelWheel->transform()->localRotation();
  dashboard->steeringWheel = modelWheel->transform();
  dashboard->speedDial.dial = modelNeedle;
  // Init makes the dial take the new needle's rest. The steering wheel is swapped without such a
  // call and must still turn from its own rest.
  dashboard->speedDial.Init();
  // The turns are 20 × 1.5 = 30 degrees for the needle and -5 × 3 = -15 for the wheel.
  car->speed = 20.0f;
  car->steerAngle = -5.0f;
  Step();
  EXPECT_LT(Off(modelNeedle->transform()->localRotation(), needleRest * engine::AngleAxis(30.0f, {1, 0, 0})),
            kAngleTolerance);
  EXPECT_LT(
      Off(modelWheel->transform()->localRotation(), modelWheelRest * engine::AngleAxis(-15.0f, {0, 1, 0})),
      kAngleTolerance);
}

// Two incomplete dashboards run for two frames: one has a needle but no car above it, the other
// sits under the car but has no needle. Neither may move anything or log an error.
TEST_F(DashboardTest, WithoutACarOrNeedlesNothingMoves) {
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  engine::GameObject* needle = Node("Needle", loose, rpmRest);
  auto* alone = loose->AddComponent<Kestro_Visual_Dashboard>();
  alone->rPMDial.dial = needle;
  Kestro_Visual_Dashboard* empty = Node("Empty", root, {1, 0, 0, 0})->AddComponent<Kestro_Visual_Dashboard>();
  car->engineRPM = 5000.0f;
  Step(2);
  EXPECT_LT(Off(needle->transform()->localRotation(), rpmRest), kAngleTolerance);
  EXPECT_EQ(empty->rPMDial.dial.Get(), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
