/*
 * Checks vehicle customization by calling it on complete test cars and reading the results back
 * from the car's components, the log and the preference store. Three fixtures build on each other:
 * the first makes a prepared car, the second gives its wheels visible models, the third hangs an
 * upgrade kit on it and registers a list of wheels. The early tests call static setters directly;
 * the later ones go from a screen element or the manager through an applier and its loadout to the
 * kit's managers, and so to the car. Order matters: settings and particle templates come before
 * any car, and the kit comes before the applier, which applies its loadout as soon as it is
 * enabled.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "game/vehicle/Kestro_PlayerPrefsX.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/customization/Kestro_Customization.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/customization/Kestro_CustomizationManager.h"
#include "game/vehicle/customization/Kestro_UI_Kit.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Levels.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Paint.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_PaintManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Siren.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SirenManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Spoiler.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SpoilerManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_UpgradeManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_WheelManager.h"
#include "game/vehicle/drivetrain/Kestro_ChangableWheels.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"

namespace tarn {
namespace {

using C = Kestro_Customization;
using engine::PlayerPrefs;
using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

// Everything the customisation writes, to see that nothing else moved.
struct CarState {
  // Seven values for each of the four wheels, then six for the whole car, 34 in all. Two snapshots
  // are compared by position, so a value added here must be pushed at the same place for both
  // cars, which Of ensures by being the one builder.
  std::vector<float> numbers;
  std::vector<bool> switches;
  // The comparison is exact, with no tolerance for rounding, and a NaN in either snapshot makes
  // them unequal because NaN does not equal itself.
  bool operator==(const CarState&) const = default;

  // Reads through every component pointer without a check, so it suits only a car built with both
  // aids and add-ons, as the fixture's Car makes it.
  static CarState Of(const TestCar& car) {
    CarState s;
    for (int w = 0; w < 4; ++w) {
      const Kestro_WheelCollider* wheel = car.wheels[w];
      const engine::WheelCollider* c = car.colliders[w];
      s.numbers.insert(s.numbers.end(), {wheel->camber, wheel->offset, c->radius, c->suspensionDistance,
                                         c->suspensionSpring.spring, c->suspensionSpring.damper,
                                         c->suspensionSpring.targetPosition});
    }
    s.numbers.insert(s.numbers.end(), {car.front->maxBrakeTorque, car.rear->maxBrakeTorque,
                                       car.engine->maximumTorqueAsNM, car.gearbox->shiftThreshold,
                                       car.clutch->clutchInertia, car.stability->steerHelperStrength});
    // The low-beam switch has to stay last: the reset test overwrites the final entry to leave
    // that one switch out of its comparison.
    s.switches = {car.engine->engineRevLimiter, car.gearbox->automaticTransmission,
                  car.input->counterSteering,   car.input->steeringLimiter,
                  car.stability->ESP,           car.stability->ABS,
                  car.stability->TCS,           car.stability->steeringHelper,
                  car.nos->enabled(),           car.controller->canControl,
                  car.damage->repairNow,        car.lights->lowBeamHeadlights};
    return s;
  }
};

class CustomizationTest : public test::VehicleFixture {
 protected:
  // Runs before a test body can build its first car. A test that calls Restart has to call Prepare
  // again itself.
  CustomizationTest() { Prepare(); }

  // What every application of these tests needs before a car is built.
  void Prepare() {
    UseNeutralSettings();
    Kestro_Particles::InstallTemplates();
  }

  // A complete car (aids and add-ons) with one low-beam lamp.
  TestCar Car(const std::string& name = "TestCar", glm::vec3 position = {0, 0, 0}) {
    // Both aids and add-ons are switched on because the tests and CarState read the stability,
    // nitrous, damage, lights and particles parts directly.
    TestCarShape shape;
    shape.aids = true;
    shape.addOns = true;
    shape.position = position;
    TestCar car = BuildTestCar(nullptr, shape);
    car.root->SetName(name);
    engine::GameObject* lamp = engine::GameObject::Create("Headlight");
    // The lamp stays inactive while it is put together, so that its light component wakes with the
    // parent, the light source and the lamp type already in place. On an active object a component
    // wakes as soon as it is added, before lightType could be set.
    lamp->SetActive(false);
    lamp->transform()->SetParent(car.lights->transform(), false);
    lamp->AddComponent<engine::Light>();
    lamp->AddComponent<Kestro_Light>()->lightType = LightType::Headlight_LowBeam;
    lamp->SetActive(true);
    Step();  // the particles make their wheel systems
    return car;
  }

  // Reads the first registered lamp, which is the low beam that Car adds. A lamp added afterwards
  // by a test does not take its place.
  static engine::Color Headlight(const TestCar& car) {
    return car.lights->lights.front()->lightSource->color();
  }
  // Samples a single particle system, the first of the first wheel. Tests that must see the colour
  // on all wheels loop over the systems themselves.
  static engine::Color Smoke(const TestCar& car) {
    return car.particles->wheelParticles.front().allWheelParticles.front()->main().startColor.color();
  }
};

// ---- stance ----

TEST_F(CustomizationTest, SuspensionDistancesOfOneCentimetreOrLessBecomeFive) {
  // The limit is compared in double precision. The float 0.01f is slightly less than 0.01 and is
  // therefore replaced by 0.05, while 0.0100001f lies just above the limit and stays as it is.
  // Zero and negative distances also become 0.05.
  TestCar car = Car();
  struct Case {
    float distance, expected;
  };
  for (const Case& c : {Case{0.01f, 0.05f}, Case{0.0100001f, 0.0100001f}, Case{0.2f, 0.2f}, Case{0.0f, 0.05f},
                        Case{-1.0f, 0.05f}}) {
    C::SetFrontSuspensionsDistances(car.controller, c.distance);
    // The rear axle gets half the front value so that a mix-up of the axles shows: 0.2 in front
    // must leave 0.1 at the back, not 0.2.
    C::SetRearSuspensionsDistances(car.controller, c.distance * 0.5f);
    for (int w = 0; w < 2; ++w)
      EXPECT_FLOAT_EQ(car.colliders[w]->suspensionDistance, c.expected) << c.distance;
    // The expected rear value repeats the double comparison, because halving moves some cases
    // across the limit: 0.0100001 is kept in front, but its half, about 0.005, becomes 0.05 at the
    // back.
    const float rear = static_cast<double>(c.distance * 0.5f) <= 0.01 ? 0.05f : c.distance * 0.5f;
    for (int w = 2; w < 4; ++w) EXPECT_FLOAT_EQ(car.colliders[w]->suspensionDistance, rear) << c.distance;
  }
}

// Stance setters treat the wheels of an axle one by one, so a missing partner neither stops the
// change nor counts as an error. The spring and damper setters follow a different rule, tested
// further down.
TEST_F(CustomizationTest, AnAxleMissingAWheelHasOnlyItsOtherWheelChanged) {
  struct Setter {
    const char* name;
    std::function<void(Kestro_CarController*)> set;
    std::function<float(const Kestro_WheelCollider&)> read;
    float value;
  };
  // Each entry pairs a setter with the way to read its value back. The two exit entries use
  // different values, 0.06 and 0.07, so the tuning variant cannot pass on what the plain one left
  // behind. The casts remove const because the reader takes a const wheel while radius() and
  // WheelCollider() are called on a non-const one.
  const Setter setters[] = {
      {"camber", [](auto* v) { C::SetFrontCambers(v, -4.0f); }, [](auto& w) { return w.camber; }, -4.0f},
      {"exit", [](auto* v) { C::SetFrontWheelExits(v, 0.06f, false); }, [](auto& w) { return w.offset; },
       0.06f},
      {"exit while tuning", [](auto* v) { C::SetFrontWheelExits(v, 0.07f, true); },
       [](auto& w) { return w.offset; }, 0.07f},
      {"radius", [](auto* v) { C::SetFrontWheelsRadius(v, 0.41f); },
       [](auto& w) { return const_cast<Kestro_WheelCollider&>(w).radius(); }, 0.41f},
      {"distance", [](auto* v) { C::SetFrontSuspensionsDistances(v, 0.17f); },
       [](auto& w) { return const_cast<Kestro_WheelCollider&>(w).WheelCollider()->suspensionDistance; },
       0.17f},
  };
  // Both sides are tried, since code that looks only at the left wheel before acting would pass
  // one of the two passes and fail the other.
  for (bool missingRight : {true, false}) {
    TestCar car = Car(missingRight ? "RightMissing" : "LeftMissing", {missingRight ? 20.0f : -20.0f, 0, 0});
    Kestro_WheelCollider* present = missingRight ? car.wheels[0] : car.wheels[1];
    // This pointer is kept before the axle loses its reference, so the wheel can still be read
    // afterwards to show that it was left alone.
    Kestro_WheelCollider* detached = missingRight ? car.wheels[1] : car.wheels[0];
    (missingRight ? car.front->rightWheelCollider : car.front->leftWheelCollider) = nullptr;
    // Drops whatever building the car logged, so the final check on an empty log speaks only for
    // the setters.
    log().Clear();
    for (const Setter& s : setters) {
      const float before = s.read(*detached);
      s.set(car.controller);
      EXPECT_FLOAT_EQ(s.read(*present), s.value)
          << s.name << (missingRight ? ", right missing" : ", left missing");
      EXPECT_EQ(s.read(*detached), before) << s.name;
    }
    EXPECT_TRUE(log().lines().empty()) << "a missing wheel is no fault";
  }
  C::SetWheelsRadius(nullptr, 0.3f);  // no axle: nothing
}

// A null car must be reported and otherwise ignored. The snapshot taken first shows that no setter
// falls back on some other car in the scene.
TEST_F(CustomizationTest, EverySetterWithoutACarLogsOnceAndChangesNothing) {
  TestCar car = Car();
  const CarState before = CarState::Of(car);
  const engine::Color red(1, 0, 0, 1);
  engine::GameObject* meshObject = engine::GameObject::Create("WheelMesh");
  // A real mesh filter and, below, a real wheel template are passed in, so that the car is the
  // only thing missing from those calls. A null wheel model would make ChangeWheels return without
  // doing anything for another reason.
  auto* mesh = meshObject->AddComponent<engine::MeshFilter>();
  engine::Resources::RegisterTemplate("Test/Wheel", [] { return engine::GameObject::Create("Wheel"); });
  const engine::Template* wheel = engine::Resources::LoadTemplate("Test/Wheel");
  Kestro_CarController* none = nullptr;
  // SetCustomizationMode is left out of this table because it reports a missing car with its own
  // message, checked at the end of the test.
  const std::pair<const char*, std::function<void()>> setters[] = {
      {"SetFrontCambers", [&] { C::SetFrontCambers(none, 1); }},
      {"SetRearCambers", [&] { C::SetRearCambers(none, 1); }},
      {"SetFrontWheelExits", [&] { C::SetFrontWheelExits(none, 1, false); }},
      {"SetRearWheelExits", [&] { C::SetRearWheelExits(none, 1, false); }},
      {"SetFrontWheelsRadius", [&] { C::SetFrontWheelsRadius(none, 1); }},
      {"SetRearWheelsRadius", [&] { C::SetRearWheelsRadius(none, 1); }},
      {"SetFrontSuspensionsDistances", [&] { C::SetFrontSuspensionsDistances(none, 1); }},
      {"SetRearSuspensionsDistances", [&] { C::SetRearSuspensionsDistances(none, 1); }},
      {"SetSmokeColor", [&] { C::SetSmokeColor(none, 0, red); }},
      {"SetHeadlightsColor", [&] { C::SetHeadlightsColor(none, red); }},
      {"SetFrontScale", [&] { C::SetFrontScale(none, mesh); }},
      {"SetRearScale", [&] { C::SetRearScale(none, mesh); }},
      {"ChangeWheels", [&] { C::ChangeWheels(none, wheel, true); }},
      {"SetFrontSuspensionsTargetPos", [&] { C::SetFrontSuspensionsTargetPos(none, 1); }},
      {"SetRearSuspensionsTargetPos", [&] { C::SetRearSuspensionsTargetPos(none, 1); }},
      {"SetAllSuspensionsTargetPos", [&] { C::SetAllSuspensionsTargetPos(none, 1); }},
      {"SetGearShiftingThreshold", [&] { C::SetGearShiftingThreshold(none, 1); }},
      {"SetClutchThreshold", [&] { C::SetClutchThreshold(none, 1); }},
      {"SetCounterSteering", [&] { C::SetCounterSteering(none, false); }},
      {"SetSteeringLimit", [&] { C::SetSteeringLimit(none, false); }},
      {"SetNOS", [&] { C::SetNOS(none, false); }},
      {"SetRevLimiter", [&] { C::SetRevLimiter(none, false); }},
      {"SetFrontSuspensionsSpringForce", [&] { C::SetFrontSuspensionsSpringForce(none, 1); }},
      {"SetRearSuspensionsSpringForce", [&] { C::SetRearSuspensionsSpringForce(none, 1); }},
      {"SetFrontSuspensionsSpringDamper", [&] { C::SetFrontSuspensionsSpringDamper(none, 1); }},
      {"SetRearSuspensionsSpringDamper", [&] { C::SetRearSuspensionsSpringDamper(none, 1); }},
      {"SetMaximumTorque", [&] { C::SetMaximumTorque(none, 1); }},
      {"SetMaximumBrake", [&] { C::SetMaximumBrake(none, 1); }},
      {"Repair", [&] { C::Repair(none); }},
      {"SetESP", [&] { C::SetESP(none, false); }},
      {"SetABS", [&] { C::SetABS(none, false); }},
      {"SetTCS", [&] { C::SetTCS(none, false); }},
      {"SetSH", [&] { C::SetSH(none, false); }},
      {"SetSHStrength", [&] { C::SetSHStrength(none, 1); }},
      {"SetTransmission", [&] { C::SetTransmission(none, false); }},
      {"SaveStats", [&] { C::SaveStats(none); }},
      {"LoadStats", [&] { C::LoadStats(none); }},
  };
  // The log is cleared on each pass, so the two counts together mean exactly one line and that it
  // is the expected message. This also holds for calls that cover both axles, such as
  // SetAllSuspensionsTargetPos, which must not report once per axle.
  for (const auto& [name, call] : setters) {
    log().Clear();
    call();
    EXPECT_EQ(log().Count(C::VehicleMissing), 1u) << name;
    EXPECT_EQ(log().lines().size(), 1u) << name;
  }
  EXPECT_EQ(CarState::Of(car), before);

  log().Clear();
  C::SetCustomizationMode(none, true);
  EXPECT_EQ(log().Count(C::CustomizationVehicleMissing), 1u);
  EXPECT_EQ(log().lines().size(), 1u);
}

// ---- handling and looks ----

TEST_F(CustomizationTest, TorqueAndBrakeAreClampedToTheirRanges) {
  TestCar car = Car();
  struct Case {
    float asked, torque, brake;
  };
  // The value 420 lies inside both ranges and shows that a legal value passes through unchanged.
  for (const Case& c : {Case{20, 50, 20}, Case{9000, 5000, 9000}, Case{420, 420, 420}, Case{-5, 50, 0},
                        Case{60000, 5000, 50000}}) {
    C::SetMaximumTorque(car.controller, c.asked);
    C::SetMaximumBrake(car.controller, c.asked);
    EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, c.torque) << c.asked;
    EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, c.brake) << c.asked;
    EXPECT_FLOAT_EQ(car.rear->maxBrakeTorque, c.brake) << c.asked;
  }
}

// Spring setters take the left wheel's whole spring, change one value and write the result to both
// wheels. That is why they need both wheels, and why the right wheel's other values are lost.
TEST_F(CustomizationTest, SpringsAndDampersNeedBothWheelsAndKeepTheLeftWheelsOtherValues) {
  TestCar car = Car();
  engine::JointSpring left{30000, 4000, 0.4f};
  car.colliders[0]->suspensionSpring = left;
  // The right wheel starts with very different values so that the copy is visible. After the force
  // call both wheels hold 42000, 4000 and 0.4; after the damper call they hold 42000, 3100 and
  // 0.4. The right wheel's own 0.9 is gone.
  car.colliders[1]->suspensionSpring = {1, 2, 0.9f};
  C::SetFrontSuspensionsSpringForce(car.controller, 42000);
  C::SetFrontSuspensionsSpringDamper(car.controller, 3100);
  for (int w = 0; w < 2; ++w) {
    EXPECT_FLOAT_EQ(car.colliders[w]->suspensionSpring.spring, 42000) << w;
    EXPECT_FLOAT_EQ(car.colliders[w]->suspensionSpring.damper, 3100) << w;
    EXPECT_FLOAT_EQ(car.colliders[w]->suspensionSpring.targetPosition, 0.4f) << w;
  }
  const engine::JointSpring rearBefore = car.colliders[2]->suspensionSpring;
  // With one rear wheel missing, both calls must leave the remaining wheel untouched, unlike the
  // camber, exit, radius and distance setters, which still change it.
  car.rear->rightWheelCollider = nullptr;
  C::SetRearSuspensionsSpringForce(car.controller, 1);
  C::SetRearSuspensionsSpringDamper(car.controller, 1);
  EXPECT_EQ(car.colliders[2]->suspensionSpring.spring, rearBefore.spring) << "one wheel is not enough";
  EXPECT_EQ(car.colliders[2]->suspensionSpring.damper, rearBefore.damper);

  struct Case {
    float asked, target;
  };
  // The stored target is one minus the asked value, after the asked value is limited to 0..1. So
  // 0.3 becomes 0.7, -1 counts as 0 and gives 1, and 2 counts as 1 and gives 0.
  for (const Case& c : {Case{0.3f, 0.7f}, Case{-1, 1}, Case{2, 0}}) {
    C::SetAllSuspensionsTargetPos(car.controller, c.asked);
    EXPECT_FLOAT_EQ(car.colliders[0]->suspensionSpring.targetPosition, c.target) << c.asked;
    EXPECT_FLOAT_EQ(car.colliders[2]->suspensionSpring.targetPosition, c.target) << c.asked;
    // The force set earlier must survive, because the target position lives in the same spring
    // structure and is changed by writing that structure back.
    EXPECT_FLOAT_EQ(car.colliders[0]->suspensionSpring.spring, 42000) << "spring kept";
  }
}

TEST_F(CustomizationTest, EachSwitchAndValueSetterWritesItsComponent) {
  TestCar car = Car();
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<bool()> check;
  };
  Kestro_CarController* v = car.controller;
  // Exact float comparison is enough in these checks: the setter receives the same literal that is
  // compared, and no clamping is expected for these values.
  const Case cases[] = {
      {"gear shifting", [&] { C::SetGearShiftingThreshold(v, 0.65f); },
       [&] { return car.gearbox->shiftThreshold == 0.65f; }},
      {"clutch", [&] { C::SetClutchThreshold(v, 0.3f); }, [&] { return car.clutch->clutchInertia == 0.3f; }},
      {"counter-steering", [&] { C::SetCounterSteering(v, false); },
       [&] { return !car.input->counterSteering; }},
      {"steering limit", [&] { C::SetSteeringLimit(v, false); }, [&] { return !car.input->steeringLimiter; }},
      {"nitrous", [&] { C::SetNOS(v, false); }, [&] { return !car.nos->enabled(); }},
      {"rev limiter", [&] { C::SetRevLimiter(v, false); }, [&] { return !car.engine->engineRevLimiter; }},
      {"ESP", [&] { C::SetESP(v, false); }, [&] { return !car.stability->ESP; }},
      {"ABS", [&] { C::SetABS(v, false); }, [&] { return !car.stability->ABS; }},
      {"TCS", [&] { C::SetTCS(v, false); }, [&] { return !car.stability->TCS; }},
      {"steering helper", [&] { C::SetSH(v, false); }, [&] { return !car.stability->steeringHelper; }},
      {"steering helper strength", [&] { C::SetSHStrength(v, 0.7f); },
       [&] { return car.stability->steerHelperStrength == 0.7f; }},
      {"manual gearbox", [&] { C::SetTransmission(v, false); },
       [&] { return !car.gearbox->automaticTransmission; }},
      {"repair", [&] { C::Repair(v); }, [&] { return car.damage->repairNow; }},
  };
  for (const Case& c : cases) {
    // The check must fail before the call; otherwise a car that already had the value would let a
    // setter that does nothing pass. No Step runs in this loop either, so a flag such as repairNow
    // is read just as the setter left it.
    EXPECT_FALSE(c.check()) << c.name << " already set";
    c.set();
    EXPECT_TRUE(c.check()) << c.name;
  }
}

TEST_F(CustomizationTest, HeadlightAndSmokeColoursReachTheirLightsAndSystems) {
  TestCar car = Car();
  engine::GameObject* tail = engine::GameObject::Create("Tail");
  // Kept inactive until its type is set, for the same reason as the lamp in Car: it must wake as a
  // tail lamp.
  tail->SetActive(false);
  tail->transform()->SetParent(car.lights->transform(), false);
  auto* tailLight = tail->AddComponent<engine::Light>();
  tail->AddComponent<Kestro_Light>()->lightType = LightType::Taillight;
  tail->SetActive(true);

  // The colour differs from white, the colour a new light starts with, so the tail lamp's
  // unchanged white below proves that only the headlight was painted.
  C::SetHeadlightsColor(car.controller, engine::Color(0.2f, 0.4f, 1.0f, 1.0f));
  EXPECT_TRUE(car.lights->lowBeamHeadlights) << "the beams come on to show the colour";
  EXPECT_EQ(Headlight(car), engine::Color(0.2f, 0.4f, 1.0f, 1.0f));
  EXPECT_EQ(tailLight->color(), engine::Color::white()) << "tail lamps keep theirs";

  engine::ParticleSystem* system = car.particles->wheelParticles[3].allWheelParticles[2].Get();
  // Alpha is read before the change from a system on the last wheel. The colour passed in has its
  // own alpha of 1, which must be ignored so that smoke keeps its transparency.
  const float alpha = system->main().startColor.color().a;
  // The index 1 does not pick out a wheel: the loop below expects the new colour on the systems of
  // all wheels.
  C::SetSmokeColor(car.controller, 1, engine::Color(1.0f, 0.0f, 0.5f, 1.0f));
  for (const auto& wheel : car.particles->wheelParticles)
    for (const auto& s : wheel.allWheelParticles) {
      EXPECT_EQ(s->main().startColor.color().r, 1.0f);
      EXPECT_EQ(s->main().startColor.color().b, 0.5f);
    }
  EXPECT_EQ(system->main().startColor.color().a, alpha) << "each system keeps its alpha";
}

// Entering the mode takes control away from the player and leaving it gives control back, while
// the camera ends up in third person both times.
TEST_F(CustomizationTest, CustomizationModeTakesTheControlsAndPutsTheCameraBehindTheCar) {
  TestCar car = Car();
  auto* scene = Kestro_SceneManager::Instance();
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
  scene->activePlayerCamera = camera;
  for (bool state : {true, false}) {
    // Set back to first person on each pass, or the second pass would find the third-person mode
    // left over from the first and prove nothing.
    camera->cameraMode = CameraMode::FPS;
    C::SetCustomizationMode(car.controller, state);
    EXPECT_EQ(car.controller->canControl, !state);
    EXPECT_EQ(camera->cameraMode, CameraMode::TPS);
  }
}

// ---- wheels ----

class WheelModelsTest : public CustomizationTest {
 protected:
  // A mesh whose box has these half sizes.
  static engine::MeshPtr Box(glm::vec3 extents) {
    auto mesh = std::make_shared<engine::Mesh>();
    // Two opposite corners are enough to fix a bounding box centred on the origin, whose half
    // sizes are then the given extents.
    mesh->SetVertices({-extents, extents});
    return mesh;
  }
  // Visible models on every wheel: a renderer and a rim child each.
  void AddModels(TestCar& car) {
    for (Kestro_WheelCollider* wheel : car.wheels) {
      engine::GameObject* model = engine::GameObject::Create("Model");
      // The model becomes a sibling of the wheel collider at the same local position, not its
      // child. The sign of its local x then tells the side of the car, which the mirroring check
      // relies on.
      model->transform()->SetParent(wheel->transform()->parent(), false);
      model->transform()->SetLocalPosition(wheel->transform()->localPosition());
      // The old models are 0.3 high from centre to edge and the new wheels 0.36, so a radius taken
      // from the wrong mesh would be noticed.
      model->AddComponent<engine::MeshFilter>()->SetSharedMesh(Box({0.1f, 0.3f, 0.3f}));
      model->AddComponent<engine::MeshRenderer>();
      engine::GameObject* rim = engine::GameObject::Create("Rim");
      rim->transform()->SetParent(model->transform(), false);
      // ChangeWheels hangs the new wheel under this transform, so a test must call AddModels
      // before it swaps wheels.
      wheel->wheelModel = model->transform();
    }
  }
};

// A swap keeps the old model object as the parent of the new wheel. Only its renderer is disabled
// and its children switched off, because switching off the object itself would hide the new copy
// as well.
TEST_F(WheelModelsTest, ChangingWheelsHidesTheOldModelsAndMirrorsTheRightOnes) {
  TestCar car = Car();
  AddModels(car);
  engine::Resources::RegisterTemplate("Test/Wheel", [] {
    engine::GameObject* go = engine::GameObject::Create("Wheel");
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Box({0.12f, 0.36f, 0.36f}));
    go->AddComponent<engine::MeshRenderer>();
    return go;
  });
  const std::array<float, 4> radiusBefore = {car.colliders[0]->radius, car.colliders[1]->radius,
                                             car.colliders[2]->radius, car.colliders[3]->radius};
  // The last argument decides whether the collider takes the new wheel's radius; with false, the
  // four radii must stay exactly as they were.
  C::ChangeWheels(car.controller, engine::Resources::LoadTemplate("Test/Wheel"), false);
  for (int w = 0; w < 4; ++w) {
    engine::Transform* model = car.wheels[w]->wheelModel.Get();
    EXPECT_FALSE(model->gameObject()->GetComponent<engine::MeshRenderer>()->enabled()) << w;
    // Two children are the old rim, now inactive, and the new copy behind it. The following lines
    // depend on that order.
    ASSERT_EQ(model->childCount(), 2u) << w;
    EXPECT_FALSE(model->GetChild(0)->gameObject()->activeSelf()) << w << ": the old rim is hidden";
    engine::Transform* copy = model->GetChild(1);
    EXPECT_EQ(copy->gameObject()->name(), "Wheel");
    EXPECT_NEAR(glm::length(copy->position() - model->position()), 0.0f, 1e-5f) << w;
    // Wheels with a positive local x are on the right and get an x scale of -1, so one wheel model
    // can show its outer face on both sides.
    const bool right = model->localPosition().x > 0.0f;
    EXPECT_EQ(copy->localScale().x, right ? -1.0f : 1.0f) << w;
    EXPECT_EQ(car.colliders[w]->radius, radiusBefore[static_cast<std::size_t>(w)]) << "radius kept";
  }
  C::ChangeWheels(car.controller, engine::Resources::LoadTemplate("Test/Wheel"), true);
  // Here the radius is the full half height of the new mesh, 0.36, without the 0.01 that the axle
  // scaling below takes off.
  for (int w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(car.colliders[w]->radius, 0.36f) << w;
  C::ChangeWheels(car.controller, nullptr, true);  // no model: nothing
}

// The radius is the mesh's half height times the object's scale, less 0.01. Unscaled, 0.33 gives
// 0.32; at a scale of 1.2 it gives 0.396 - 0.01 = 0.386.
TEST_F(WheelModelsTest, ScalingAnAxleGivesBothWheelsTheMeshRadius) {
  TestCar car = Car();
  engine::GameObject* go = engine::GameObject::Create("WheelMesh");
  auto* filter = go->AddComponent<engine::MeshFilter>();
  filter->SetSharedMesh(Box({0.1f, 0.33f, 0.33f}));
  C::SetFrontScale(car.controller, filter);
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, 0.32f);
  EXPECT_FLOAT_EQ(car.colliders[1]->radius, 0.32f);
  const float rear = car.colliders[2]->radius;
  go->transform()->SetLocalScale(glm::vec3(1.2f));
  C::SetRearScale(car.controller, filter);
  EXPECT_FLOAT_EQ(car.colliders[2]->radius, 0.33f * 1.2f - 0.01f);
  EXPECT_FLOAT_EQ(car.colliders[3]->radius, 0.33f * 1.2f - 0.01f);
  // Makes sure the rear radius really changed, in case the car happened to start with the expected
  // value.
  EXPECT_NE(rear, car.colliders[2]->radius);

  log().Clear();
  // Without a mesh there is no size to compute from. The axle must keep 0.32 and log one warning
  // for the call, not one per wheel.
  filter->SetSharedMesh(nullptr);
  C::SetFrontScale(car.controller, filter);
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, 0.32f) << "a mesh without size leaves the radius";
  EXPECT_EQ(log().Warnings().size(), 1u);
}

// ---- the per-car save ----

struct Customised {
  // Front and rear values differ throughout, so a save that swaps the axles or writes one key for
  // both would be caught. Apply and Expect read the same fields and have to be extended together.
  float frontCamber = -3.0f, rearCamber = -1.5f, frontDistance = 0.12f, rearDistance = 0.15f;
  float frontSpring = 42000, rearSpring = 38000, frontDamper = 3000, rearDamper = 2800;
  float brake = 4200, torque = 420, shift = 0.6f, clutch = 0.3f;
  engine::Color headlight{0.5f, 0.7f, 1.0f, 1.0f};
  engine::Color smoke{0.2f, 0.9f, 0.2f, 1.0f};

  // Goes through the public setters rather than writing the components, so the values are subject
  // to the same clamps as in play. All of them lie within the known ranges and therefore come back
  // unchanged.
  void Apply(Kestro_CarController* v) const {
    C::SetFrontCambers(v, frontCamber);
    C::SetRearCambers(v, rearCamber);
    C::SetFrontSuspensionsDistances(v, frontDistance);
    C::SetRearSuspensionsDistances(v, rearDistance);
    C::SetFrontSuspensionsSpringForce(v, frontSpring);
    C::SetRearSuspensionsSpringForce(v, rearSpring);
    C::SetFrontSuspensionsSpringDamper(v, frontDamper);
    C::SetRearSuspensionsSpringDamper(v, rearDamper);
    C::SetMaximumBrake(v, brake);
    C::SetMaximumTorque(v, torque);
    C::SetRevLimiter(v, false);
    C::SetGearShiftingThreshold(v, shift);
    C::SetClutchThreshold(v, clutch);
    C::SetCounterSteering(v, false);
    C::SetSteeringLimit(v, false);
    C::SetHeadlightsColor(v, headlight);
    C::SetSmokeColor(v, 0, smoke);
    C::SetABS(v, false);
    C::SetESP(v, false);
    C::SetTCS(v, false);
    C::SetSH(v, false);
    C::SetNOS(v, false);
  }
  // Samples different wheels for different values, for example wheel 1 for the front distance and
  // wheel 0 for the front damper, so both sides of an axle are looked at without comparing each
  // value four times.
  void Expect(const TestCar& car) const {
    EXPECT_FLOAT_EQ(car.wheels[0]->camber, frontCamber);
    EXPECT_FLOAT_EQ(car.wheels[1]->camber, frontCamber);
    EXPECT_FLOAT_EQ(car.wheels[3]->camber, rearCamber);
    EXPECT_FLOAT_EQ(car.colliders[1]->suspensionDistance, frontDistance);
    EXPECT_FLOAT_EQ(car.colliders[2]->suspensionDistance, rearDistance);
    EXPECT_FLOAT_EQ(car.colliders[1]->suspensionSpring.spring, frontSpring);
    EXPECT_FLOAT_EQ(car.colliders[3]->suspensionSpring.spring, rearSpring);
    EXPECT_FLOAT_EQ(car.colliders[0]->suspensionSpring.damper, frontDamper);
    EXPECT_FLOAT_EQ(car.colliders[2]->suspensionSpring.damper, rearDamper);
    EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, brake);
    EXPECT_FLOAT_EQ(car.rear->maxBrakeTorque, brake);
    EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, torque);
    EXPECT_FALSE(car.engine->engineRevLimiter);
    EXPECT_FLOAT_EQ(car.gearbox->shiftThreshold, shift);
    EXPECT_FLOAT_EQ(car.clutch->clutchInertia, clutch);
    EXPECT_FALSE(car.input->counterSteering);
    EXPECT_FALSE(car.input->steeringLimiter);
    EXPECT_EQ(car.lights->lights.front()->lightSource->color(), headlight);
    // Smoke is read from a wheel and a system other than the first. Its alpha is not compared,
    // because each system keeps its own and ignores the one given here.
    const engine::Color s = car.particles->wheelParticles[2].allWheelParticles[1]->main().startColor.color();
    EXPECT_EQ(s.r, smoke.r);
    EXPECT_EQ(s.g, smoke.g);
    EXPECT_FALSE(car.stability->ABS);
    EXPECT_FALSE(car.stability->ESP);
    EXPECT_FALSE(car.stability->TCS);
    EXPECT_FALSE(car.stability->steeringHelper);
    EXPECT_FALSE(car.nos->enabled());
  }
};

TEST_F(CustomizationTest, SavedStatsComeBackOnTheSameCarAfterARestart) {
  const Customised custom;
  {
    // The block ends the car's scope before the restart, so that nothing below can use pointers
    // into the old scene by mistake.
    TestCar car = Car();
    const CarState defaults = CarState::Of(car);
    custom.Apply(car.controller);
    // Stops the test if applying the custom values changed nothing, because a load that does
    // nothing would then look correct.
    ASSERT_NE(CarState::Of(car), defaults);
    C::SaveStats(car.controller);
    // This entry marks that the car has a save. The car's name is the prefix of all its keys, so
    // the same name is needed to find them again.
    EXPECT_EQ(PlayerPrefs::GetInt("TestCar_Customization"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TestCar_FrontCamber"), custom.frontCamber);
    // The switch keys have no underscore after the car's name, unlike the number keys, and
    // renaming them would lose existing saves. The default of true makes a missing key fail the
    // check as well.
    EXPECT_FALSE(Kestro_PlayerPrefsX::GetBool("TestCarRevLimiter", true));
    EXPECT_FALSE(Kestro_PlayerPrefsX::GetBool("TestCarNOS", true));
    // Flushes the store before the restart, since the second half of the test counts on these keys
    // coming back.
    PlayerPrefs::Save();
  }
  Restart();
  // Ground, settings and particle templates are set up again after the restart, before any new car
  // is built.
  test::BuildFlatGround();
  Prepare();
  TestCar other = Car("OtherCar", {20, 0, 0});
  const CarState untouched = CarState::Of(other);
  // A car whose name has no saved mark must be left entirely alone, even though the store holds
  // another car's values.
  C::LoadStats(other.controller);
  EXPECT_EQ(CarState::Of(other), untouched) << "nothing saved for this car";

  // Built anew with default values under the saved name, so whatever matches the custom set can
  // only have come from the store.
  TestCar car = Car();
  C::LoadStats(car.controller);
  custom.Expect(car);
}

// Stored numbers are checked before they reach the setters. A refused one is skipped with one
// warning and the car keeps its present value, while the other keys are still loaded.
TEST_F(CustomizationTest, StoredValuesOutOfRangeAreRefusedOneWarningEach) {
  TestCar car = Car();
  const float spring = car.colliders[0]->suspensionSpring.spring, camber = car.wheels[0]->camber;
  const float rearCamber = car.wheels[2]->camber;
  // The saved mark is needed here, or the load would take the car as having no save and would not
  // look at the other keys.
  PlayerPrefs::SetInt("TestCar_Customization", 1);
  // NaN deserves its own case because both "below the minimum" and "above the maximum" are false
  // for it, so a check written that way would let it through.
  PlayerPrefs::SetFloat("TestCar_FrontSuspensionsSpring", std::numeric_limits<float>::quiet_NaN());
  PlayerPrefs::SetFloat("TestCar_FrontCamber", 1e9f);
  PlayerPrefs::SetFloat("TestCar_RearCamber", -90.0f);  // the edge is accepted
  log().Clear();
  C::LoadStats(car.controller);
  EXPECT_FLOAT_EQ(car.colliders[0]->suspensionSpring.spring, spring);
  EXPECT_FLOAT_EQ(car.colliders[1]->suspensionSpring.spring, spring);
  EXPECT_FLOAT_EQ(car.wheels[0]->camber, camber);
  // Guards the next check: it means something only if the car did not start with -90.
  EXPECT_NE(rearCamber, -90.0f);
  EXPECT_FLOAT_EQ(car.wheels[2]->camber, -90.0f);
  const std::vector<std::string> warnings = log().Warnings();
  ASSERT_EQ(warnings.size(), 2u);
  // The camber warning comes first although the spring was stored first, so the order follows the
  // loader and not the store. The text is compared in full, including the short form 1E+09 and the
  // value the car keeps.
  EXPECT_EQ(warnings[0],
            "[Kestro_Customization] stored TestCar_FrontCamber = 1E+09 is out of range; the car keeps " +
                engine::ToStringShortest(camber));
  EXPECT_NE(warnings[1].find("TestCar_FrontSuspensionsSpring = NaN"), std::string::npos) << warnings[1];

  struct Case {
    const char* key;
    float stored;
    bool accepted;
  };
  // The rest of the table: each key's edges and a value just outside.
  for (const Case& c :
       {Case{"_FrontSuspensionsDistance", 1.0f, true}, Case{"_FrontSuspensionsDistance", 1.01f, false},
        Case{"_RearSuspensionsDistance", -0.1f, false}, Case{"_RearSuspensionsSpring", 0.0f, false},
        Case{"_FrontSuspensionsDamper", 0.0f, true}, Case{"_RearSuspensionsDamper", -1.0f, false},
        Case{"_MaximumTorque", std::numeric_limits<float>::infinity(), false},
        Case{"_MaximumBrake", 1e9f, true}, Case{"_GearShiftingThreshold", 1.5f, false},
        Case{"_ClutchingThreshold", 0.0f, false}, Case{"_ClutchingThreshold", 0.3f, true}}) {
    // Each case starts from an empty store holding only the mark and one key, so a warning can be
    // blamed on that key alone. Edges differ between keys: a damper of 0 is accepted but a spring
    // of 0 is refused, and a distance of 1 is accepted but 1.01 is not.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("TestCar_Customization", 1);
    PlayerPrefs::SetFloat(std::string("TestCar") + c.key, c.stored);
    log().Clear();
    C::LoadStats(car.controller);
    EXPECT_EQ(log().Warnings().size(), c.accepted ? 0u : 1u) << c.key << " " << c.stored;
  }
  // The stored brake of 1e9 passes the range check and is then cut to the setter's maximum. Three
  // more loads without a brake key follow it, so this also shows that an absent key leaves the
  // car's value in place.
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, C::MaximumBrake)
      << "an accepted value still meets the setter's clamp";
}

// A reset first deletes the save, then copies the values of a given default car and stores the
// result. Without a default car it stops after the deletion, reports the missing car and leaves
// the customised values on the car.
TEST_F(CustomizationTest, ResettingGivesACarTheDefaultCarsValuesAndSavesThem) {
  TestCar car = Car("Custom");
  TestCar reference = Car("Default", {20, 0, 0});
  Customised{}.Apply(car.controller);
  C::SaveStats(car.controller);

  log().Clear();
  C::ResetStats(car.controller, nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("Custom_Customization")) << "the save is forgotten";
  EXPECT_EQ(log().Count(C::VehicleMissing), 1u);
  EXPECT_FLOAT_EQ(car.wheels[0]->camber, -3.0f) << "no default car: values kept";

  C::ResetStats(car.controller, reference.controller);
  CarState expected = CarState::Of(reference);
  // Snapshots of both cars are compared whole and exactly, so a stat that the reset forgets to
  // copy shows up here without a check of its own.
  CarState actual = CarState::Of(car);
  // The headlight switch is the one value a reset does not copy: showing white turns the beams on.
  expected.switches.back() = actual.switches.back();
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  EXPECT_EQ(Headlight(car), engine::Color::white());
  EXPECT_EQ(Smoke(car).r, 1.0f);
  EXPECT_EQ(Smoke(car).g, 1.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("Custom_Customization"), 1) << "saved again";
  // The fallback of 99 is no plausible camber, so a key that was not written again cannot pass for
  // the default car's value.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Custom_FrontCamber", 99.0f), reference.wheels[0]->camber);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Custom_MaximumTorque"), reference.engine->maximumTorqueAsNM);
}

// ---- loadout, applier and manager ----

// A car's upgrade kit: the five managers, the three levels, a painted body part, two
// sirens and two paintable spoilers, all on one child node as a template carries them.
struct Kit {
  // These pointers are filled by AddKit and refer to components on the car's own objects. The kit
  // owns none of them, so it must not be used after its car is gone.
  Kestro_VehicleUpgrade_PaintManager* paint;
  Kestro_VehicleUpgrade_WheelManager* wheel;
  Kestro_VehicleUpgrade_UpgradeManager* upgrade;
  Kestro_VehicleUpgrade_SpoilerManager* spoiler;
  Kestro_VehicleUpgrade_SirenManager* siren;
  Kestro_VehicleUpgrade_Engine* engine;
  Kestro_VehicleUpgrade_Brake* brake;
  Kestro_VehicleUpgrade_Handling* handling;
  engine::MeshRenderer* body;
  // Entry i of spoilerBodies is the renderer under entry i of spoilers, so the two arrays have to
  // be filled in the same loop.
  std::array<engine::GameObject*, 2> sirens, spoilers;
  std::array<engine::MeshRenderer*, 2> spoilerBodies;

  engine::Color BodyColor() const { return body->sharedMaterial()->color(); }
  engine::Color SpoilerColor(int i) const {
    return spoilerBodies[static_cast<std::size_t>(i)]->sharedMaterial()->color();
  }
  // Which of the two objects show: "10" is the first alone.
  static std::string Shown(const std::array<engine::GameObject*, 2>& parts) {
    // Looks at each object's own switch, not at that of its parents, because the managers show or
    // hide a part by switching that object.
    return std::string(parts[0]->activeSelf() ? "1" : "0") + (parts[1]->activeSelf() ? "1" : "0");
  }
};

class ApplierTest : public WheelModelsTest {
 protected:
  static constexpr const char* kWheel = "Test/KitWheel";
  // PaintedMesh starts a spoiler's material white, so finding this grey on it shows that the
  // spoiler put its own colour there while the loadout held no paint.
  static constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

  // The list of wheels has to be registered before anything asks for it, because it is read once
  // and then kept, as the last test shows.
  ApplierTest() {
    auto wheels = std::make_shared<Kestro_ChangableWheels>();
    // Entry 0 names a template that is not registered, which leaves index 1 as the usable wheel.
    // An index counted from the wrong start would therefore find nothing.
    wheels->wheels = {{"Test/Missing"}, {kWheel}};
    engine::Resources::Register<Kestro_ChangableWheels>(Kestro_ChangableWheels::ResourcePath, wheels);
    engine::Resources::RegisterTemplate(kWheel, [] {
      engine::GameObject* go = engine::GameObject::Create("KitWheel");
      go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Box({0.12f, 0.36f, 0.36f}));
      go->AddComponent<engine::MeshRenderer>();
      return go;
    });
  }

  static engine::MeshRenderer* PaintedMesh(engine::GameObject* parent, const std::string& name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(parent->transform(), false);
    auto* renderer = node->AddComponent<engine::MeshRenderer>();
    // Each renderer gets a material of its own. With a shared one, painting the body would
    // recolour the spoilers too, and the check that they stay grey would fail.
    renderer->SetSharedMaterial(engine::Material::Create("Lit"));
    renderer->sharedMaterial()->SetColor(engine::Color::white());
    return renderer;
  }

  Kit AddKit(TestCar& car) {
    // The wheel manager swaps models under the wheels, so these must be there before a loadout
    // with a wheel is applied.
    AddModels(car);
    engine::GameObject* node = engine::GameObject::Create("Customization");
    // The node stays inactive until the whole kit is built, so its components wake together, with
    // their renderers set and their sibling managers present.
    node->SetActive(false);
    node->transform()->SetParent(car.root->transform(), false);
    Kit kit{};
    kit.body = PaintedMesh(node, "Body");
    node->AddComponent<Kestro_VehicleUpgrade_Paint>()->bodyRenderer = kit.body;
    for (std::size_t i = 0; i < 2; ++i) {
      kit.sirens[i] = engine::GameObject::Create("Siren" + std::to_string(i));
      kit.sirens[i]->transform()->SetParent(node->transform(), false);
      kit.sirens[i]->AddComponent<Kestro_VehicleUpgrade_Siren>();
      kit.spoilers[i] = engine::GameObject::Create("Spoiler" + std::to_string(i));
      kit.spoilers[i]->transform()->SetParent(node->transform(), false);
      auto* spoiler = kit.spoilers[i]->AddComponent<Kestro_VehicleUpgrade_Spoiler>();
      kit.spoilerBodies[i] = PaintedMesh(kit.spoilers[i], "SpoilerBody");
      spoiler->bodyRenderer = kit.spoilerBodies[i];
      // An index of 0 makes the spoiler paintable; a test below shows that -1 means it takes no
      // paint.
      spoiler->index = 0;
    }
    kit.engine = node->AddComponent<Kestro_VehicleUpgrade_Engine>();
    kit.brake = node->AddComponent<Kestro_VehicleUpgrade_Brake>();
    kit.handling = node->AddComponent<Kestro_VehicleUpgrade_Handling>();
    kit.paint = node->AddComponent<Kestro_VehicleUpgrade_PaintManager>();
    kit.wheel = node->AddComponent<Kestro_VehicleUpgrade_WheelManager>();
    kit.upgrade = node->AddComponent<Kestro_VehicleUpgrade_UpgradeManager>();
    kit.spoiler = node->AddComponent<Kestro_VehicleUpgrade_SpoilerManager>();
    kit.siren = node->AddComponent<Kestro_VehicleUpgrade_SirenManager>();
    node->SetActive(true);
    return kit;
  }

  // The rule the upgrades are expected to follow: from the car's own value at level 0 to the
  // maximum at level 5, with t as level / 5. Level 1 gives t = 0.2, level 4 gives 0.8.
  static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
};

TEST_F(ApplierTest, AnEnabledApplierLoadsItsLoadoutAndInitialisesEachManager) {
  Kestro_CustomizationLoadout saved;
  saved.paint = engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
  saved.spoiler = 1;
  saved.siren = 0;
  saved.wheel = 1;
  saved.engineLevel = 4;
  saved.brakeLevel = 5;
  // The loadout is stored as JSON under the car's bare name, before the applier exists, since the
  // applier reads it while being added.
  PlayerPrefs::SetString("TestCar", engine::JsonUtility::ToJson(saved));
  TestCar car = Car();
  // Taken before the applier raises anything, as these are the level 0 values from which the
  // expected results are computed.
  const float torque = car.engine->maximumTorqueAsNM, brake = car.front->maxBrakeTorque;
  const float traction = car.stability->tractionHelperStrength;
  Kit kit = AddKit(car);
  // The car is active, so adding the component enables it at once. By the time this line returns,
  // the loadout is loaded and the managers have put it on the car.
  auto* applier = car.root->AddComponent<Kestro_CustomizationApplier>();
  EXPECT_EQ(applier->saveFileName, "TestCar") << "named after its car";
  EXPECT_EQ(applier->loadout, saved);
  // Each manager put the loadout on the car.
  EXPECT_EQ(kit.BodyColor(), saved.paint);
  EXPECT_EQ(Kit::Shown(kit.spoilers), "01");
  EXPECT_EQ(Kit::Shown(kit.sirens), "10");
  for (int w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(car.colliders[w]->radius, 0.36f) << w;
  // The engine part remembers the torque it started from. Levels are computed from that value, so
  // applying one after another does not add them up.
  EXPECT_FLOAT_EQ(kit.engine->defEngine, torque);
  // Level 4 of 5 gives t = 0.8, which is four fifths of the way from the car's torque to 750. The
  // brake below is at level 5 and so sits exactly at its maximum of 6000.
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, Lerp(torque, 750.0f, 0.8f));
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, 6000.0f);
  EXPECT_FLOAT_EQ(car.stability->tractionHelperStrength, traction) << "handling level 0";
  EXPECT_EQ(kit.upgrade->engineLevel, 4);
  EXPECT_EQ(kit.upgrade->brakeLevel, 5);
  EXPECT_FLOAT_EQ(kit.brake->defBrake, brake);

  applier->loadout.wheel = 3;
  applier->loadout.brakeLevel = 2;
  applier->SaveLoadout();
  const Kestro_CustomizationLoadout changed = applier->loadout;
  // Loading replaces the loadout in memory. Had the save failed, the earlier wheel and brake level
  // would return here and the comparison would fail.
  applier->LoadLoadout();
  EXPECT_EQ(applier->loadout, changed);
  EXPECT_EQ(engine::JsonUtility::FromJson<Kestro_CustomizationLoadout>(PlayerPrefs::GetString("TestCar")),
            changed);
}

TEST_F(ApplierTest, AMissingOrUnreadableLoadoutGivesTheDefaultOne) {
  TestCar car = Car();
  auto* applier = car.root->AddComponent<Kestro_CustomizationApplier>();
  EXPECT_EQ(applier->loadout, Kestro_CustomizationLoadout{});
  // The default paint is white with an alpha of 0, which keeps "no paint chosen" apart from an
  // opaque white that a player picked.
  EXPECT_EQ(applier->loadout.paint, engine::Color(1, 1, 1, 0));
  EXPECT_EQ(applier->loadout.spoiler, -1);

  // The closing brace is missing, so the text cannot be parsed even though its one entry is
  // readable.
  PlayerPrefs::SetString("TestCar", "{\"spoiler\": 3");
  // Moves the loadout away from the default first, so the check shows that a failed load puts the
  // default back rather than keeping what was there.
  applier->loadout.siren = 5;
  log().Clear();
  applier->LoadLoadout();
  EXPECT_EQ(applier->loadout, Kestro_CustomizationLoadout{});
  EXPECT_EQ(log().Errors().size(), 1u);

  engine::GameObject* quiet = engine::GameObject::Create("Quiet");
  // Enabling is what triggers the load, so autoLoadLoadout has to be switched off while the object
  // is still inactive.
  quiet->SetActive(false);
  auto* manual = quiet->AddComponent<Kestro_CustomizationApplier>();
  manual->autoLoadLoadout = false;
  manual->loadout.wheel = 1;
  quiet->SetActive(true);
  EXPECT_EQ(manual->loadout.wheel, 1) << "not loaded when enabled";
}

TEST_F(ApplierTest, TheManagerForwardsToItsTargetsManagers) {
  TestCar car = Car();
  Kit kit = AddKit(car);
  auto* applier = car.root->AddComponent<Kestro_CustomizationApplier>();
  // Read after the applier has run, which is fine here: the default loadout has all levels at 0
  // and leaves the car's values as they were.
  const float torque = car.engine->maximumTorqueAsNM, brake = car.front->maxBrakeTorque;
  const float traction = car.stability->tractionHelperStrength;
  Kestro_CustomizationManager* desk = Kestro_CustomizationManager::Instance();
  const engine::Color green(0, 1, 0, 1);
  EXPECT_EQ(Kit::Shown(kit.spoilers), "00") << "the default loadout shows none";
  EXPECT_EQ(kit.SpoilerColor(0), kGrey) << "not painted: the spoiler's own colour";

  // Without a target the call must do nothing and must not crash; the body keeps its white.
  desk->Paint(green);  // no target yet
  EXPECT_EQ(kit.BodyColor(), engine::Color::white());
  desk->SetTarget(applier);
  desk->Paint(green);
  EXPECT_EQ(kit.BodyColor(), green);
  EXPECT_EQ(applier->loadout.paint, green);
  // The stored copy is read as well, because one paint call has to change the car, the loadout in
  // memory and the saved loadout together.
  EXPECT_EQ(
      engine::JsonUtility::FromJson<Kestro_CustomizationLoadout>(PlayerPrefs::GetString("TestCar")).paint,
      green)
      << "saved";
  EXPECT_EQ(kit.SpoilerColor(0), kGrey) << "spoilers are painted only when asked to be";
  kit.spoiler->paintSpoilers = true;
  const engine::Color red(1, 0, 0, 1);
  desk->Paint(red);
  EXPECT_EQ(kit.SpoilerColor(0), red);
  EXPECT_EQ(kit.SpoilerColor(1), red);

  desk->ChangeWheels(1);
  EXPECT_EQ(applier->loadout.wheel, 1);
  for (int w = 0; w < 4; ++w) EXPECT_FLOAT_EQ(car.colliders[w]->radius, 0.36f) << w;

  // Each call raises a level by one. One speed step gives t = 0.2, and two handling steps give t =
  // 0.4, which is two fifths of the way from the car's traction value to 0.4.
  desk->UpgradeSpeed();
  desk->UpgradeHandling();
  desk->UpgradeHandling();
  desk->UpgradeBrake();
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, Lerp(torque, 750.0f, 0.2f));
  EXPECT_FLOAT_EQ(car.stability->tractionHelperStrength, Lerp(traction, 0.4f, 0.4f));
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, Lerp(brake, 6000.0f, 0.2f));
  EXPECT_EQ(kit.upgrade->engineLevel, 1);
  EXPECT_EQ(kit.upgrade->handlingLevel, 2);
  EXPECT_EQ(kit.upgrade->brakeLevel, 1);
  EXPECT_EQ(applier->loadout.handlingLevel, 2);

  desk->Spoiler(1);
  desk->Siren(1);
  EXPECT_EQ(Kit::Shown(kit.spoilers), "01");
  EXPECT_EQ(Kit::Shown(kit.sirens), "01");
  EXPECT_EQ(applier->loadout.spoiler, 1);
  EXPECT_EQ(applier->loadout.siren, 1);
  // There are two spoilers, so index 2 lies just past the end. Together with the negative siren
  // index it shows that a choice outside the list hides all parts instead of keeping the last one.
  desk->Spoiler(2);
  desk->Siren(-3);
  EXPECT_EQ(Kit::Shown(kit.spoilers), "00") << "outside the list: none";
  EXPECT_EQ(Kit::Shown(kit.sirens), "00");
}

TEST_F(ApplierTest, LevelsRunFromTheCarsValueToTheMaximumAndRefuseLevelsOutsideTheRange) {
  TestCar car = Car();
  Kit kit = AddKit(car);
  car.root->AddComponent<Kestro_CustomizationApplier>();
  const float torque = car.engine->maximumTorqueAsNM;
  // The cases assume that an upgrade raises the torque. A car that already has 750 or more would
  // make them meaningless, so the test stops here.
  ASSERT_LT(torque, 750.0f);
  struct Case {
    int level;
    float expected;
    std::size_t warnings;
  };
  log().Clear();
  // The order of the cases matters. Going from 5 back to 0 must restore the starting torque, which
  // shows that levels are not added up, and the refused 6 and -1 must both leave the value of
  // level 3, at t = 0.6.
  for (const Case& c : {Case{5, 750.0f, 0}, Case{0, torque, 0}, Case{3, Lerp(torque, 750.0f, 0.6f), 0},
                        Case{6, Lerp(torque, 750.0f, 0.6f), 1}, Case{-1, Lerp(torque, 750.0f, 0.6f), 1}}) {
    log().Clear();
    kit.engine->UpgradeEngine(c.level);
    EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, c.expected) << c.level;
    EXPECT_EQ(log().Warnings().size(), c.warnings) << c.level;
  }
  EXPECT_EQ(kit.engine->EngineLevel(), 3) << "the refused levels left the previous one";

  // Past the top, the manager's next step is refused too.
  kit.brake->UpgradeBrake(5);
  // The level was set on the brake part directly, yet the manager steps on from 5, asks for 6 and
  // is refused. The manager's level therefore follows the part and is no separate count.
  kit.upgrade->UpgradeBrake();
  EXPECT_EQ(kit.upgrade->brakeLevel, 5);
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, 6000.0f);
  kit.handling->UpgradeHandling(5);
  EXPECT_FLOAT_EQ(car.stability->tractionHelperStrength, 0.4f);

  // A stronger car is never weakened: the maximum follows the car's value up.
  car.engine->maximumTorqueAsNM = 900.0f;
  // The limit is adjusted during the update, so a step has to pass after the torque is raised to
  // 900, above the usual maximum of 750.
  Step();
  EXPECT_FLOAT_EQ(kit.engine->maxEngine, 900.0f);
}

TEST_F(ApplierTest, AStoredLevelOutsideTheRangeIsRefusedAndTheCarKeepsItsValue) {
  Kestro_CustomizationLoadout saved;
  // Two bad entries are stored, a level above 5 and a wheel past the two-entry list. Each must be
  // refused by itself without spoiling the rest of the loadout.
  saved.engineLevel = 9;
  saved.wheel = 7;
  PlayerPrefs::SetString("TestCar", engine::JsonUtility::ToJson(saved));
  TestCar car = Car();
  const float torque = car.engine->maximumTorqueAsNM, radius = car.colliders[0]->radius;
  AddKit(car);
  // Cleared after the kit is built, so that the count of two covers only what the applier causes.
  log().Clear();
  car.root->AddComponent<Kestro_CustomizationApplier>();
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, torque);
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, radius) << "a wheel outside the list is ignored";
  EXPECT_EQ(log().Warnings().size(), 2u) << "the level and the wheel, one line each";
}

TEST_F(ApplierTest, ASpoilerWithoutABodyRendererSaysSo) {
  TestCar car = Car();
  engine::GameObject* node = engine::GameObject::Create("Spoiler");
  node->SetActive(false);
  node->transform()->SetParent(car.root->transform(), false);
  auto* spoiler = node->AddComponent<Kestro_VehicleUpgrade_Spoiler>();
  spoiler->index = 0;
  log().Clear();
  // The renderer is checked on enabling, so the index must be set before this line for the message
  // to appear.
  node->SetActive(true);
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"Body renderer of this spoiler is not selected!"});
  // Switching the object off and on again runs the same check a second time, now with an index
  // that needs no renderer.
  node->SetActive(false);
  spoiler->index = -1;
  log().Clear();
  node->SetActive(true);
  EXPECT_TRUE(log().Errors().empty()) << "index -1 paints nothing";
}

TEST_F(ApplierTest, TheKitsScreenElementsActThroughTheDeskAndTheInputManager) {
  TestCar car = Car();
  Kit kit = AddKit(car);
  // The colour, upgrade, spoiler and wheel elements carry no reference to a car. They act on
  // whatever target the manager holds, so it is set before the first tap.
  Kestro_CustomizationManager::Instance()->SetTarget(car.root->AddComponent<Kestro_CustomizationApplier>());
  // The dashboard button at the end works on the active player's car, so the scene has to know
  // this one.
  Kestro_SceneManager::Instance()->activePlayerVehicle = car.controller;
  engine::GameObject* screen = engine::GameObject::Create("Showroom");
  engine::ui::PointerEventData tap;
  auto* color = screen->AddComponent<Kestro_UI_Color>();
  color->_pickedColor = Kestro_UI_Color::PickedColor::Blue;
  color->OnPointerClick(tap);
  EXPECT_EQ(kit.BodyColor(), engine::Color(0, 0, 1, 1));
  auto* upgrade = screen->AddComponent<Kestro_UI_Upgrade>();
  upgrade->upgradeClass = Kestro_UI_Upgrade::UpgradeClass::Brake;
  upgrade->OnPointerClick(tap);
  EXPECT_EQ(kit.upgrade->brakeLevel, 1);
  auto* spoiler = screen->AddComponent<Kestro_UI_Spoiler>();
  spoiler->index = 1;
  spoiler->OnPointerClick(tap);
  EXPECT_EQ(Kit::Shown(kit.spoilers), "01");
  auto* wheel = screen->AddComponent<Kestro_UI_Wheel>();
  wheel->wheelIndex = 1;
  wheel->OnPointerClick(tap);
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, 0.36f);

  engine::GameObject* buttonNode = engine::GameObject::Create("ABS");
  auto* image = buttonNode->AddComponent<engine::ui::Image>();
  // The button is added and filled in while inactive, so it already knows its type and image when
  // it wakes and can show the car's state at once.
  buttonNode->SetActive(false);
  auto* button = buttonNode->AddComponent<Kestro_UI_DashboardButton>();
  button->buttonType = Kestro_UI_DashboardButton::ButtonType::ABS;
  button->imageOn = image;
  buttonNode->SetActive(true);
  // The starting state is read rather than assumed, because a tap flips the switch and the
  // expected result is its opposite.
  const bool abs = car.stability->ABS;
  EXPECT_EQ(image->enabled(), abs) << "follows the car's switch";
  // No Step runs between the tap and the checks, so both the car's switch and the image have to
  // change within the click itself.
  button->OnPointerClick(tap);
  EXPECT_EQ(car.stability->ABS, !abs) << "the input manager's action reached the car";
  EXPECT_EQ(image->enabled(), !abs);
}

TEST_F(ApplierTest, TheManagerFollowsTheActivePlayerCar) {
  TestCar first = Car("First");
  TestCar second = Car("Second", {20, 0, 0});
  auto* firstApplier = first.root->AddComponent<Kestro_CustomizationApplier>();
  auto* secondApplier = second.root->AddComponent<Kestro_CustomizationApplier>();
  Kestro_CustomizationManager* desk = Kestro_CustomizationManager::Instance();
  Kestro_SceneManager* scene = Kestro_SceneManager::Instance();
  scene->activePlayerVehicle = first.controller;
  // The manager looks up the active car in its update, so each change of car needs a step before
  // it can be seen.
  Step();
  EXPECT_EQ(desk->vehicle.Get(), firstApplier);
  desk->autoRegisterPlayerVehicle = false;
  scene->activePlayerVehicle = second.controller;
  Step();
  EXPECT_EQ(desk->vehicle.Get(), firstApplier) << "registering switched off";
  desk->autoRegisterPlayerVehicle = true;
  // The first car is made active again with registering switched on, so that the final change to
  // the second car is one the manager sees happen.
  scene->activePlayerVehicle = first.controller;
  Step();
  scene->activePlayerVehicle = second.controller;
  Step();
  EXPECT_EQ(desk->vehicle.Get(), secondApplier);
}

TEST_F(CustomizationTest, TheChangeableWheelsAreReadOnceAndEmptyWithoutTheirRecord) {
  // This first read also fixes the result: the empty list is kept, which is why the record
  // registered next is not noticed until a restart.
  EXPECT_TRUE(Kestro_ChangableWheels::Instance().wheels.empty());
  auto record = std::make_shared<Kestro_ChangableWheels>();
  record->wheels = {{"Wheels/Sport"}, {"Wheels/Classic"}};
  engine::Resources::Register<Kestro_ChangableWheels>(Kestro_ChangableWheels::ResourcePath, record);
  EXPECT_TRUE(Kestro_ChangableWheels::Instance().wheels.empty()) << "read once";

  Restart();
  // Registered after the restart and before the first read, the one order in which the list can be
  // found.
  engine::Resources::Register<Kestro_ChangableWheels>(Kestro_ChangableWheels::ResourcePath, record);
  ASSERT_EQ(Kestro_ChangableWheels::Instance().wheels.size(), 2u);
  EXPECT_EQ(Kestro_ChangableWheels::Instance().wheels[1].wheel, "Wheels/Classic");

  Restart();
  // An asset of another type under the same path must count as no record and give an empty list,
  // rather than being read as if it were one.
  engine::Resources::Register<Kestro_Settings>(Kestro_ChangableWheels::ResourcePath,
                                               std::make_shared<Kestro_Settings>());
  EXPECT_TRUE(Kestro_ChangableWheels::Instance().wheels.empty()) << "another kind of asset";
}

}  // namespace
}  // namespace tarn
