/*
 * Checks the driving canvas: what its labels, icons, bar and needle show, when its dashboard and
 * on-screen controls are visible, and how notices and the camera drag panel behave. Most tests
 * build a canvas, give the scene manager a car whose nodes are inactive, write values into that
 * car and step a frame. The canvas picks the car up from the scene manager during a step and
 * copies its state into widgets, which the tests then read back. Pad tests also need the device
 * tracker started first, since visibility depends on the device it reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/hud/Kestro_UI_Drag.h"
#include "game/vehicle/hud/Kestro_UI_Informer.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {
namespace {

using engine::Color;

// A car whose values the test sets: its nodes stay inactive, so nothing of the car
// runs and the canvas reads exactly what was written.
struct StillCar {
  engine::GameObject* root = nullptr;
  Kestro_CarController* controller = nullptr;
  Kestro_Stability* stability = nullptr;
  Kestro_Lights* lights = nullptr;
  Kestro_Nos* nos = nullptr;
};

// Builds the car under a root that is already inactive. Without nitrous the nos pointer stays null
// and the add-ons node carries no such component, which is the case the nitrous bar has to cope
// with.
StillCar MakeStillCar(bool withNos = true) {
  StillCar car;
  car.root = engine::GameObject::Create("Car");
  car.root->SetActive(false);
  car.controller = car.root->AddComponent<Kestro_CarController>();
  // The node is parented before it is returned, so the component added by the caller starts out
  // under the inactive root and does not begin to run.
  auto child = [&](const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(car.root->transform(), false);
    return go;
  };
  car.stability = child("Aids")->AddComponent<Kestro_Stability>();
  car.lights = child("Lights")->AddComponent<Kestro_Lights>();
  engine::GameObject* addOns = child("AddOns");
  addOns->AddComponent<Kestro_OtherAddons>();
  if (withNos) car.nos = addOns->AddComponent<Kestro_Nos>();
  return car;
}

class VehicleCanvasTest : public test::VehicleFixture {
 protected:
  // Sets up a phone with on-screen controls enabled before any canvas is built. The settings are
  // moved into the fixture's store and the pointer refers to the stored copy, so a test can still
  // change them before calling Build.
  VehicleCanvasTest() {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    Kestro_Settings s;
    s.overrideBehavior = false;
    s.mobileControllerEnabled = true;
    settings = &UseSettings(std::move(s));
    scene = Kestro_SceneManager::Instance();
  }

  // The canvas is not told about the car directly. It takes it from the scene manager in its next
  // step, so a Step has to follow.
  void DriveCar(const StillCar& car) { scene->activePlayerVehicle = car.controller; }

  static std::string Shown(const engine::Ref<engine::ui::TextGraphic>& label) { return label->text(); }
  static Color Tint(const engine::Ref<engine::ui::Image>& image) { return image->color(); }

  Kestro_Settings* settings = nullptr;
  Kestro_SceneManager* scene = nullptr;
  engine::VirtualInput input;
};

constexpr Color kLit{1.0f, 1.0f, 1.0f, 1.0f};
// An icon that is off stays visible as a faint black shape at 0.2 alpha; only its colour changes,
// not its active state.
constexpr Color kUnlit{0.0f, 0.0f, 0.0f, 0.2f};

// ---- registry, announcements, player ----

TEST_F(VehicleCanvasTest, TheFirstCanvasTakesTheRegistrySlotAndEveryCanvasAnnouncesItself) {
  auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
  // Both subscriptions are made before Build, because a canvas announces itself while it is being
  // built.
  std::vector<Kestro_UIManager*> spawned, destroyed;
  auto a = Kestro_Events::OnKestroUISpawned().Subscribe([&](Kestro_UIManager* c) { spawned.push_back(c); });
  auto b =
      Kestro_Events::OnKestroUIDestroyed().Subscribe([&](Kestro_UIManager* c) { destroyed.push_back(c); });

  const VehicleCanvas first = VehicleCanvasBuilder::Build();
  const VehicleCanvas second = VehicleCanvasBuilder::Build();
  EXPECT_EQ(linker->Kestro_UIManager.Get(), first.manager);
  EXPECT_EQ(first.manager->Linker(), linker);
  EXPECT_EQ(spawned, (std::vector<Kestro_UIManager*>{first.manager, second.manager}));
  // The two owners differ: the registry keeps the first canvas, while the scene manager's active
  // canvas is replaced by the latest.
  EXPECT_EQ(scene->activePlayerCanvas.Get(), second.manager);

  // Deactivating the root is enough to send the destroyed notice; the object itself need not be
  // destroyed.
  second.root->SetActive(false);
  EXPECT_EQ(destroyed, std::vector<Kestro_UIManager*>{second.manager});
}

TEST_F(VehicleCanvasTest, ThePlayerSpawnedWhileEnabledFeedsTheDistanceLabel) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  auto* handler = engine::GameObject::Create("Player")->AddComponent<Tarn_PlayerHandler>();
  // The label rounds to two decimals, so 12.3456 shows as 12.35; cutting digits off would give
  // 12.34.
  handler->distance = 12.3456f;
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(handler);
  EXPECT_EQ(canvas.manager->player.Get(), handler);
  Step();
  EXPECT_EQ(Shown(canvas.manager->totalDistance), "12.35");
  EXPECT_TRUE(canvas.manager->totalDistance->gameObject()->activeInHierarchy());

  // Disabled, the canvas no longer listens.
  canvas.manager->SetEnabled(false);
  // A second player is announced while the canvas is disabled. Keeping the first one shows that it
  // stopped listening and did not merely ignore repeats.
  auto* other = engine::GameObject::Create("Other")->AddComponent<Tarn_PlayerHandler>();
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(other);
  EXPECT_EQ(canvas.manager->player.Get(), handler);
}

// ---- on-screen controls and the device in use ----

TEST_F(VehicleCanvasTest, PluggingInAGamepadHidesTheControlsAndUnpluggingShowsThemAgain) {
  // Without the tracker nothing would notice pads being plugged in, and UsesDevice could not
  // change.
  InputDeviceTracker::Bootstrap();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  // With a car present both policies must give the same result, so the whole plug and unplug cycle
  // runs once for each.
  for (const bool disableWithoutCar : {false, true}) {
    SCOPED_TRACE(disableWithoutCar ? "disableUIWhenNoPlayerVehicle" : "controls kept without a car");
    scene->disableUIWhenNoPlayerVehicle = disableWithoutCar;
    const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
    Step(2);
    ASSERT_FALSE(InputDeviceTracker::UsesDevice());
    EXPECT_TRUE(canvas.controls->activeSelf());

    input.ConnectPad(0, "Gamepad");
    // Sixty steps are 1.2 seconds at 0.02 each, long enough to include one of the tracker's
    // checks.
    Step(60);  // the tracker looks for pads once a second
    ASSERT_TRUE(InputDeviceTracker::UsesDevice());
    EXPECT_FALSE(canvas.controls->activeSelf());
    EXPECT_TRUE(canvas.manager->hiddenForDevice);

    input.DisconnectPad(0);
    Step(60);
    ASSERT_FALSE(InputDeviceTracker::UsesDevice());
    EXPECT_TRUE(canvas.controls->activeSelf());
    EXPECT_FALSE(canvas.manager->hiddenForDevice);
    // Removed at once, so that the next round's canvas is the only one reacting to the pad.
    engine::DestroyImmediate(canvas.root);
  }
}

TEST_F(VehicleCanvasTest, AfterTheDeviceGoesTheControlsFollowTheCarOrWhatTheyWereBefore) {
  InputDeviceTracker::Bootstrap();
  struct Case {
    bool disableWithoutCar;
    bool car;
    bool hiddenBefore;  // hidden by the game (the drone) before the pad came
    bool shownAfter;
  };
  // When the policy flag is off, the controls return to what they were before the pad: the second
  // row was hidden and stays hidden. When it is on, only the car counts: the fourth row is shown
  // although it was hidden before, and the fifth stays hidden for lack of a car.
  const std::vector<Case> cases = {
      {false, true, false, true}, {false, true, true, false},  {false, false, false, true},
      {true, true, true, true},   {true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "u " << c.disableWithoutCar << " car " << c.car << " hidden " << c.hiddenBefore);
    const StillCar car = MakeStillCar();
    scene->activePlayerVehicle = c.car ? car.controller : nullptr;
    scene->disableUIWhenNoPlayerVehicle = c.disableWithoutCar;
    const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
    Step(2);
    // Hidden after the canvas has settled but before the pad arrives, so this is the state the
    // canvas has to remember.
    if (c.hiddenBefore) canvas.manager->OffUiCar();
    input.ConnectPad(0, "Gamepad");
    Step(60);
    EXPECT_FALSE(canvas.controls->activeSelf());
    input.DisconnectPad(0);
    Step(60);
    EXPECT_EQ(canvas.controls->activeSelf(), c.shownAfter);
    engine::DestroyImmediate(canvas.root);
    engine::DestroyImmediate(car.root);
  }
}

TEST_F(VehicleCanvasTest, WithoutOnScreenControlsTheyStayHiddenAndSoDoesTheDragPanel) {
  // Changed before Build, so the canvas starts out with the controls disabled. The dashboard does
  // not depend on this setting and must still be shown.
  settings->mobileControllerEnabled = false;
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  Step(2);
  EXPECT_FALSE(canvas.controls->activeSelf());
  EXPECT_FALSE(canvas.touchPad->gameObject()->activeSelf());
  EXPECT_TRUE(canvas.dashboard->activeSelf());
}

TEST_F(VehicleCanvasTest, WithDisableUIWhenNoPlayerVehicleTheDashboardFollowsTheCar) {
  scene->disableUIWhenNoPlayerVehicle = true;
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  // With no car to follow, both the dashboard and the controls go dark. Once a car is set, a
  // single step is enough to bring them back.
  Step(2);
  EXPECT_FALSE(canvas.dashboard->activeSelf());
  EXPECT_FALSE(canvas.controls->activeSelf());
  const StillCar car = MakeStillCar();
  DriveCar(car);
  Step(1);
  EXPECT_TRUE(canvas.dashboard->activeSelf());
  EXPECT_TRUE(canvas.controls->activeSelf());
  // Once taken the car stays the canvas's, whatever the scene manager says next.
  scene->activePlayerVehicle = nullptr;
  // The canvas takes a car from the scene manager only while it has none, so clearing the
  // manager's field does not make it let go.
  Step(1);
  EXPECT_EQ(canvas.manager->carController.Get(), car.controller);
}

// ---- the dashboard ----

TEST_F(VehicleCanvasTest, TheLabelsShowSpeedRpmAndGearAsTheScreenShowsThem) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  // Speed is shown as a rounded magnitude, so -42.6 reads 43. An RPM of 3456.5 rounds up to 3457,
  // and gears count from 0, so gear 2 reads 3.
  car.controller->speed = -42.6f;
  car.controller->engineRPM = 3456.5f;
  car.controller->currentGear = 2;
  Step();
  EXPECT_EQ(Shown(canvas.manager->speedText), "43");
  EXPECT_EQ(Shown(canvas.manager->RPMText), "3457");
  EXPECT_EQ(Shown(canvas.manager->gearText), "3");
  const std::string screen = engine::ui::ScreenView::Render();
  // The trailing newline makes each match end at the line's end; without it, the gear's "3" would
  // also be found in the RPM line "3457".
  for (const char* line : {"[Label] 43\n", "[Label] km/h\n", "[Label] 3457\n", "[Label] 3\n",
                           "[Image] Speedometer\n", "[Button] Throttle (interactable) <Throttle>\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << " in\n" << screen;

  car.controller->speed = 42.4f;  // same number shown: the label keeps its text
  car.controller->engineRPM = 0.2f;
  Step();
  EXPECT_EQ(Shown(canvas.manager->speedText), "42");
  EXPECT_EQ(Shown(canvas.manager->RPMText), "0");
}

TEST_F(VehicleCanvasTest, TheGearLabelReadsRInReverseAndNWhileShiftingWhateverTheGear) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  struct Case {
    int direction;
    bool shifting;
    int gear;
    const char* label;
  };
  // Reverse wins over shifting, and shifting wins over the gear, which is shown plus one. The
  // sixth row tests the first rule: direction -1 during a shift still reads R. The final row
  // checks that the label recovers from N.
  const std::vector<Case> cases = {
      {1, false, 0, "1"},  {1, false, 4, "5"}, {1, true, 2, "N"}, {1, false, 2, "3"},
      {-1, false, 0, "R"}, {-1, true, 3, "R"}, {1, true, 0, "N"}, {1, false, 0, "1"},
  };
  // One car and one canvas go through all rows, so each label also has to replace the one left by
  // the row before.
  for (const Case& c : cases) {
    car.controller->direction = c.direction;
    car.controller->shiftingNow(c.shifting);
    car.controller->currentGear = c.gear;
    Step();
    EXPECT_EQ(Shown(canvas.manager->gearText), c.label)
        << "direction " << c.direction << " shifting " << c.shifting << " gear " << c.gear;
  }
}

TEST_F(VehicleCanvasTest, AidLightAndIndicatorIconsAreLitOnlyWhileTheirStateHolds) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  Kestro_UIManager& ui = *canvas.manager;
  Step();
  for (const auto* icon : {&ui.ESP, &ui.ABS, &ui.TCS, &ui.headlights, &ui.left, &ui.right})
    EXPECT_EQ(Tint(*icon), kUnlit);

  // Only some of the states are switched on, so ABS and the right indicator must stay unlit. That
  // catches an icon wired to its neighbour's state.
  car.stability->ESPEngaged = true;
  car.stability->TCSEngaged = true;
  car.lights->indicatorsLeft = true;
  Step();
  EXPECT_EQ(Tint(ui.ESP), kLit);
  EXPECT_EQ(Tint(ui.ABS), kUnlit);
  EXPECT_EQ(Tint(ui.TCS), kLit);
  EXPECT_EQ(Tint(ui.left), kLit);
  EXPECT_EQ(Tint(ui.right), kUnlit);

  struct Beams {
    bool low, high;
    Color icon;
  };
  // One icon serves both beams: green for low, blue for high, and high wins when both are on. The
  // last pair checks that the icon goes unlit again.
  for (const Beams& b : {Beams{true, false, Color(0, 1, 0, 1)}, Beams{false, true, Color(0, 0, 1, 1)},
                         Beams{true, true, Color(0, 0, 1, 1)}, Beams{false, false, kUnlit}}) {
    car.lights->lowBeamHeadlights = b.low;
    car.lights->highBeamHeadlights = b.high;
    Step();
    EXPECT_EQ(Tint(ui.headlights), b.icon) << "low " << b.low << " high " << b.high;
  }
}

TEST_F(VehicleCanvasTest, TheNitrousBarShowsWhatIsLeftAndIsEmptyWithoutABottle) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar withNos = MakeStillCar(true);
  withNos.nos->amount = 0.4f;
  DriveCar(withNos);
  Step();
  EXPECT_FLOAT_EQ(canvas.manager->NOS->fillAmount(), 0.4f);

  const VehicleCanvas other = VehicleCanvasBuilder::Build();
  // This canvas gets its car directly, because the scene manager still holds the one with nitrous.
  // Having a car already, it does not take the manager's, and with no bottle the bar falls to 0.
  other.manager->carController = MakeStillCar(false).controller;
  Step();
  EXPECT_FLOAT_EQ(other.manager->NOS->fillAmount(), 0.0f);
}

TEST_F(VehicleCanvasTest, TheSpeedometerNeedleTurnsFromItsRestingAngleWithTheRpm) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  const StillCar car = MakeStillCar();
  DriveCar(car);
  SpeedOMeter& meter = canvas.manager->speedometer;
  engine::Transform* needle = meter.needle->transform();
  // Has to be set before the first step, when the meter stores the needle's current angle as its
  // resting angle.
  needle->SetLocalEulerAngles({0.0f, 0.0f, 100.0f});
  car.controller->engineRPM = 2000.0f;
  Step();
  EXPECT_FLOAT_EQ(meter.defRotation, 100.0f);
  // The needle turns back 0.03 degrees per RPM: 100 - 0.03 * 2000 = 40. DeltaAngle compares the
  // angles as directions, so a reading that differs by a full turn still matches.
  EXPECT_NEAR(engine::DeltaAngle(needle->localEulerAngles().z, 100.0f - 0.03f * 2000.0f), 0.0f, 1e-3f);
  // At zero RPM the needle is back at exactly 100, which shows that the angle is worked out from
  // the resting angle each frame and not added up.
  car.controller->engineRPM = 0.0f;
  Step();
  EXPECT_NEAR(engine::DeltaAngle(needle->localEulerAngles().z, 100.0f), 0.0f, 1e-3f);
}

TEST_F(VehicleCanvasTest, MissingLabelsIconsAndObjectsAreSkipped) {
  auto* go = engine::GameObject::Create("BareCanvas");
  // Added straight to an empty object without the builder, so no label, icon or panel is assigned.
  // The steps cover the per-frame work and the four calls cover the switches.
  auto* ui = go->AddComponent<Kestro_UIManager>();
  const StillCar car = MakeStillCar(false);
  DriveCar(car);
  Step(3);
  ui->OffUiCar();
  ui->OnUiCar();
  ui->OffMobileCarInputDrone();
  ui->OnMobileCarInputDrone();
  // The car is still picked up, so the updates ran with a car to show and did not stop early for
  // want of one.
  EXPECT_EQ(ui->carController.Get(), car.controller);
  EXPECT_TRUE(log().Errors().empty());
}

// ---- the drone's four switches ----

TEST_F(VehicleCanvasTest, TheDroneSwitchesShowAndHideTheDashboardControlsAndHandbrake) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  Kestro_UIManager& ui = *canvas.manager;
  struct Case {
    void (Kestro_UIManager::*call)();
    const char* name;
    bool dashboard, controls, handbrake;
  };
  // The rows run in order on one canvas, and each expectation includes what earlier calls left
  // behind. OnMobileCarInputDrone, for example, hides the controls, while the handbrake is off
  // because of the row before; OnUiCar then restores all three.
  const std::vector<Case> cases = {
      {&Kestro_UIManager::OffUiCar, "OffUiCar", false, false, true},
      {&Kestro_UIManager::OffMobileCarInputDrone, "OffMobileCarInputDrone", false, true, false},
      {&Kestro_UIManager::OnMobileCarInputDrone, "OnMobileCarInputDrone", false, false, false},
      {&Kestro_UIManager::OnUiCar, "OnUiCar", true, true, true},
  };
  for (const Case& c : cases) {
    (ui.*c.call)();
    EXPECT_EQ(canvas.dashboard->activeSelf(), c.dashboard) << c.name;
    EXPECT_EQ(canvas.controls->activeSelf(), c.controls) << c.name;
    EXPECT_EQ(canvas.ebrake->gameObject()->activeSelf(), c.handbrake) << c.name;
  }
}

// ---- notices ----

TEST_F(VehicleCanvasTest, TheInformerShowsANoticeForItsTimeThenHidesIt) {
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  EXPECT_EQ(Kestro_UI_Informer::Instance(), canvas.informer);
  engine::GameObject* label = canvas.informer->informerText->gameObject();
  Step();
  EXPECT_FALSE(label->activeSelf());

  Kestro_Events::Event_OnKestroUIInformer("Switched ABS To False");
  EXPECT_TRUE(label->activeSelf());
  EXPECT_NE(engine::ui::ScreenView::Render().find("[Label] Switched ABS To False"), std::string::npos);
  Step(100);                                                        // 2 s
  // The first notice is already 2 seconds old. If its time were not restarted, the label would be
  // gone before the check 2.8 seconds from now.
  Kestro_Events::Event_OnKestroUIInformer("Switched ESP To True");  // restarts the time
  Step(140);                                                        // 2.8 s
  EXPECT_TRUE(label->activeSelf());
  EXPECT_EQ(canvas.informer->informerText->text(), "Switched ESP To True");
  // Brings the second notice to 151 steps, or 3.02 seconds. Together with the check at 2.8 seconds
  // this pins the display time to about 3 seconds.
  Step(11);
  EXPECT_FALSE(label->activeSelf());
}

// ---- camera drag panel ----

TEST_F(VehicleCanvasTest, TheDragPanelOrbitsOnlyWithTouchInUse) {
  InputDeviceTracker::Bootstrap();
  const VehicleCanvas canvas = VehicleCanvasBuilder::Build();
  // Assigned by hand, so the first drags have a camera to orbit; it is taken away again further
  // down.
  scene->activePlayerCamera = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
  Kestro_UI_Drag* pad = canvas.touchPad;
  ASSERT_TRUE(pad->gameObject()->activeInHierarchy());
  engine::ui::PointerEventData data;
  data.delta = {12.0f, -4.0f};

  pad->OnDrag(data);
  EXPECT_TRUE(pad->isPressing);
  pad->OnEndDrag(data);
  EXPECT_FALSE(pad->isPressing);

  // Leaves the panel pressed before the pad arrives, so the next drag has to clear the flag and
  // not merely avoid setting it.
  pad->OnDrag(data);
  input.ConnectPad(0, "Gamepad");
  Step(60);
  ASSERT_TRUE(InputDeviceTracker::UsesDevice());
  pad->OnDrag(data);
  EXPECT_FALSE(pad->isPressing);

  // Without a player camera a drag is only remembered.
  scene->activePlayerCamera = nullptr;
  // With the pad gone, touch is in use again, so the missing camera is the only thing that differs
  // from the first drag.
  input.DisconnectPad(0);
  Step(60);
  pad->OnDrag(data);
  EXPECT_TRUE(pad->isPressing);
  // No end of drag reaches a panel that is switched off in mid-drag, so being disabled has to
  // release the press; otherwise it would still count as held when shown again.
  pad->gameObject()->SetActive(false);
  EXPECT_FALSE(pad->isPressing);
}

}  // namespace
}  // namespace tarn
