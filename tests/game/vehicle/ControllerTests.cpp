/*
 * Checks the car controller in two parts: the values it derives each frame and the handling
 * presets it applies. Speed, ratios and averaged inputs are drawn from the body, gearbox,
 * differential and axles, and several tests call Drivetrain or VehicleInputs directly so that no
 * physics step changes the numbers in between. Components register with the controller, or are
 * searched for among its children for a short while. Collision callbacks are fed a hand-made
 * contact and pass it on to the effects. A preset is chosen through Kestro::SetBehavior or
 * CheckBehavior but reaches the components at the next physics step, hence the Step after a
 * choice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

class ControllerTest : public test::VehicleFixture {};

// ---- derived values ----

TEST_F(ControllerTest, SpeedIsTheBodysForwardVelocityInKilometresPerHour) {
  UseNeutralSettings();
  TestCarShape shape;
  shape.drivetrain = false;
  shape.position = {0, 5, 0};  // airborne: nothing but gravity acts in one frame
  TestCar car = BuildTestCar(nullptr, shape);
  car.body->SetUseGravity(false);
  struct Case {
    float heading;       // degrees about y
    glm::vec3 velocity;  // world, m/s
    float expected;      // km/h
  };
  // A heading of 90 degrees turns the car's forward axis to +x, so 10 m/s along x reads 36 km/h
  // and along z reads 0. At 180 degrees forward is -z, and 20 m/s along +z becomes -72.
  const std::vector<Case> cases = {
      {0, {0, 0, 10}, 36.0f},  {0, {0, 0, -5}, -18.0f}, {0, {7, 0, 0}, 0.0f},
      {90, {10, 0, 0}, 36.0f}, {90, {0, 0, 10}, 0.0f},  {180, {0, 0, 20}, -72.0f},
  };
  for (const Case& c : cases) {
    // The body is posed and given its velocity by hand, and Drivetrain is called without a step,
    // so no case depends on the one before.
    car.body->SetRotation(engine::Euler(0, c.heading, 0));
    car.body->SetVelocity(c.velocity);
    car.body->SetAngularVelocity(glm::vec3(0.0f));
    car.controller->Drivetrain();
    const glm::vec3 local = glm::inverse(car.root->transform()->rotation()) * car.body->velocity();
    EXPECT_FLOAT_EQ(car.controller->speed, local.z * 3.6f) << "heading " << c.heading;
    EXPECT_NEAR(car.controller->speed, c.expected, 1e-3f) << "heading " << c.heading;
  }
}

TEST_F(ControllerTest, DrivetrainFiguresFollowTheGearboxDifferentialAndWheels) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  Step();
  car.gearbox->gearRatios = {3.0f, 2.0f, 1.0f, 0.8f};
  car.gearbox->currentGear = 1;
  car.differential->finalDriveRatio = 4.0f;
  car.engine->engineRPM = 3000.0f;
  car.engine->maxEngineRPM = 6400.0f;
  for (engine::WheelCollider* w : car.colliders) w->radius = 0.3f;
  car.controller->FindAxles();
  car.controller->VehicleInputs();
  car.controller->Drivetrain();

  const auto& c = *car.controller;
  EXPECT_EQ(c.currentGear, 1);
  EXPECT_FLOAT_EQ(c.currentGearRatio, 2.0f);
  // lastGearRatio is the ratio of the highest gear, 0.8, and not that of the gear before the
  // current one.
  EXPECT_FLOAT_EQ(c.lastGearRatio, 0.8f);
  EXPECT_FLOAT_EQ(c.differentialRatio, 4.0f);
  // 0.3 m wheels: 6400 rpm / 0.8 / 4 = 2000 wheel rpm = 2000 × 2π × 0.3 × 60 / 1000 km/h.
  EXPECT_NEAR(c.maximumSpeed, 0.3f * 6.2831855f * (6400.0f / 0.8f / 4.0f * 60.0f / 1000.0f), 1e-3f);
  // 3000 rpm / 2 / 4 = 375 wheel rpm; with 0.3 m wheels that is about 42.4 km/h. The factor 0.06
  // is 60 / 1000, from metres per minute to kilometres per hour.
  EXPECT_NEAR(c.targetWheelSpeedForCurrentGear, (3000.0f / 2.0f / 4.0f) * (0.3f * 3.1415927f * 2.0f * 0.06f),
              1e-3f);
}

TEST_F(ControllerTest, AGearOutsideTheRatiosKeepsTheLastRatio) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  Step();
  car.gearbox->gearRatios = {3.0f, 2.0f};
  car.gearbox->currentGear = 1;
  car.controller->Drivetrain();
  // Index 5 lies past the two ratios, so the current ratio is not updated and 2.0 from the call
  // before stays.
  car.gearbox->currentGear = 5;
  car.controller->Drivetrain();
  EXPECT_FLOAT_EQ(car.controller->currentGearRatio, 2.0f);
  car.gearbox->gearRatios.clear();
  car.controller->Drivetrain();
  EXPECT_FLOAT_EQ(car.controller->lastGearRatio, 2.0f);
}

TEST_F(ControllerTest, InputAveragesDivideByAtMostTwentyAxles) {
  UseNeutralSettings();
  TestCarShape shape;
  shape.drivetrain = false;
  TestCar car = BuildTestCar(nullptr, shape);
  for (int i = 0; i < 23; ++i) {  // 25 powered axles in all
    engine::GameObject* node = engine::GameObject::Create("ExtraAxle");
    node->transform()->SetParent(car.axles->transform(), false);
    node->AddComponent<Kestro_Axle>()->isPower = true;
  }
  car.front->isPower = car.rear->isPower = true;
  car.input->overrideInternalInputs = true;
  car.input->inputs->throttleInput = 1.0f;
  Step(3);
  EXPECT_EQ(car.controller->poweredAxles.size(), 25u);
  // Each powered axle adds 1, but the divisor stops at 20, so the result is 1.25 and not 1. Code
  // using this value cannot count on a ceiling of 1.
  EXPECT_FLOAT_EQ(car.controller->throttleInput_V, 25.0f / 20.0f);
}

// ---- front and rear axle ----

TEST_F(ControllerTest, WithOneAxleThereIsNoFrontOrRearAxleAndNoSteerAngle) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  engine::DestroyImmediate(car.rear->gameObject());
  // The angle is on the axle that remains, so a 0 from the controller shows that it does not take
  // a lone axle for the front one.
  car.front->steerAngle = 12.0f;
  Step(2);
  EXPECT_EQ(car.controller->FrontAxle(), nullptr);
  EXPECT_EQ(car.controller->RearAxle(), nullptr);
  EXPECT_FLOAT_EQ(car.controller->steerAngle, 0.0f);
}

TEST_F(ControllerTest, FrontAndRearAxlesAreTheExtremesOfTheLeftWheelsAndTiesGoToTheFirst) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  // A middle axle, and a second "front" axle at exactly the front axle's z.
  auto addAxle = [&](const char* name, float z) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(car.axles->transform(), false);
    engine::GameObject* wheel = engine::GameObject::Create(std::string(name) + "_L");
    wheel->transform()->SetParent(node->transform(), false);
    // Only z differs between the axles made here, as it decides which is front and which is rear.
    // There is no right wheel, since the search looks at the left ones.
    wheel->transform()->SetLocalPosition({-0.8f, 0.5f, z});
    wheel->AddComponent<engine::WheelCollider>();
    auto* axle = node->AddComponent<Kestro_Axle>();
    axle->leftWheelCollider = wheel->AddComponent<Kestro_WheelCollider>();
    return axle;
  };
  Kestro_Axle* middle = addAxle("Middle", 0.0f);
  Kestro_Axle* twin = addAxle("Twin", 1.3f);
  ASSERT_EQ(car.axles->Axles()->size(), 4u);
  // Front and twin share their z of 1.3, and the one listed first wins; an axle added later at the
  // same place takes nothing over.
  EXPECT_EQ(car.controller->FrontAxle(), car.front);
  EXPECT_EQ(car.controller->RearAxle(), car.rear);
  EXPECT_NE(car.controller->FrontAxle(), twin);
  EXPECT_NE(car.controller->RearAxle(), middle);
}

// ---- the components-taken window ----

TEST_F(ControllerTest, GettersSearchTheChildrenOnlyDuringTheFirstMoments) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  engine::GameObject* node = engine::GameObject::Create("Audio");
  node->SetActive(false);
  node->transform()->SetParent(car.root->transform(), false);
  auto* early = node->AddComponent<Kestro_Audio>();  // inactive: never registers itself
  // The first getter call finds the component even in an inactive child, since it searches while
  // the window is open.
  EXPECT_EQ(car.controller->Audio(), early);
  Step(3);  // 0.06 s
  EXPECT_TRUE(car.controller->componentsTaken);
  // The call with an argument sets the stored reference, here to null, so that the next read has
  // to search or give up.
  car.controller->Audio(nullptr);
  EXPECT_EQ(car.controller->Audio(), nullptr);  // taken: no more searching
  // Opens the window again, after which the same getter searches and finds the component that was
  // there all along.
  car.controller->UpdateComponents();
  EXPECT_FALSE(car.controller->componentsTaken);
  EXPECT_EQ(car.controller->Audio(), early);
}

TEST_F(ControllerTest, ComponentsRegisterThemselvesAndDisableWithoutAController) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  EXPECT_EQ(car.controller->_inputs.Get(), car.input);
  EXPECT_EQ(car.controller->_engine.Get(), car.engine);
  EXPECT_EQ(car.controller->_gearbox.Get(), car.gearbox);

  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* stage = loose->AddComponent<Kestro_Input>();
  EXPECT_FALSE(stage->enabled());
}

// ---- per-frame work and the state byte ----

TEST_F(ControllerTest, StateByteFollowsTheEngineGearboxAndLights) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  auto* lights = car.root->AddComponent<Kestro_Lights>();
  lights->lowBeamHeadlights = true;
  lights->indicatorsAll = true;
  car.engine->engineRunning = true;
  Step();
  // Written after the step, so only the two direct calls below can carry it into the byte.
  car.gearbox->shiftingNow = true;
  car.controller->Drivetrain();
  car.controller->VehicleInputs();
  const std::uint8_t expected =
      static_cast<std::uint8_t>(CarParams::ShiftingNow | CarParams::EngineRunning | CarParams::LowBeamLights |
                                CarParams::IndicatorsAllLights);
  EXPECT_EQ(car.controller->GetCarParams(), expected);
  // Writes every flag at once. Clearing the high beam alone then takes 0xFF to 0xEF, so its bit is
  // 0x10 and the other seven stay.
  car.controller->SetCarParams(0xFF);
  EXPECT_TRUE(car.controller->highBeamLights());
  car.controller->highBeamLights(false);
  EXPECT_EQ(car.controller->GetCarParams(), 0xEF);
}

TEST_F(ControllerTest, WithoutControlTheDerivedValuesKeepTheirLastValues) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  Step();
  car.body->SetVelocity({0, 0, 10});
  Step();
  const float speed = car.controller->speed;
  // 10 m/s is 36 km/h; the margin leaves room for what one physics step takes off.
  EXPECT_GT(speed, 30.0f);
  car.controller->SetCanControl(false);
  car.body->SetVelocity({0, 0, 0});
  Step();
  EXPECT_FLOAT_EQ(car.controller->speed, speed);
}

TEST_F(ControllerTest, EngineSwitchesActAtOnceWithoutTheStartSequence) {
  UseNeutralSettings();
  TestCar car = BuildTestCar();
  // No step runs in this test, so each switch must have taken effect when its call returns.
  car.controller->KillEngine();
  EXPECT_FALSE(car.engine->engineRunning);
  car.controller->StartEngine();
  EXPECT_TRUE(car.engine->engineRunning);
  EXPECT_FALSE(car.engine->engineStarting);
  Kestro::SetEngine(car.controller, false);
  EXPECT_FALSE(car.engine->engineRunning);
}

TEST_F(ControllerTest, ContactsReachTheEventDamageParticlesAndAudio) {
  // The templates have to be in place before the car's particles build their pools from the paths
  // named in the settings.
  Kestro_Particles::InstallTemplates();
  Kestro_Settings& settings = UseNeutralSettings();
  settings.effectsCar = true;
  settings.contactParticles = Kestro_Particles::ContactTemplatePath;
  settings.scratchParticles = Kestro_Particles::ScratchTemplatePath;
  TestCar car = BuildTestCar();
  auto* damage = car.root->AddComponent<Kestro_Damage>();
  auto* particles = car.root->AddComponent<Kestro_Particles>();
  auto* audio = car.root->AddComponent<Kestro_Audio>();
  audio->crashSound.audioClips = {engine::AudioClip::Create("Crash", 44100, 2, 44100)};
  Step();  // the particles make their spark pools
  ASSERT_FALSE(particles->contactSparkeList.empty());
  ASSERT_FALSE(particles->scratchSparkeList.empty());
  engine::ParticleSystem* contact = particles->contactSparkeList[0].Get();
  engine::ParticleSystem* scratch = particles->scratchSparkeList[0].Get();

  // Counts 1 for this car and 100 for another, so a wrong sender cannot pass as the right total.
  int events = 0;
  auto sub = Kestro_Events::OnKestroCollision().Subscribe(
      [&](Kestro_CarController* c, const engine::Collision&) { events += c == car.controller ? 1 : 100; });
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  // Far from the car, so the physics makes no contact of its own and only the hand-made collision
  // below is seen.
  wall->transform()->SetPosition({100, 0, 100});
  engine::Collision hit;
  hit.SetOther(wall->AddComponent<engine::BoxCollider>(), nullptr);
  hit.relativeVelocity = {0, 0, -8};
  hit.impulse = {0, 0, 30000};
  hit.contacts.resize(1);
  hit.contacts[0].point = {0.4f, 0.6f, 2.1f};

  car.controller->OnCollisionEnter(hit);
  EXPECT_TRUE(contact->isPlaying()) << "the knock throws sparks";
  EXPECT_EQ(contact->transform()->position(), hit.contacts[0].point);
  car.controller->OnCollisionStay(hit);
  car.controller->OnCollisionStay(hit);
  EXPECT_TRUE(scratch->isPlaying()) << "the scrape scratches";
  EXPECT_EQ(scratch->transform()->position(), hit.contacts[0].point);
  car.controller->OnCollisionExit(hit);
  EXPECT_FALSE(scratch->isPlaying()) << "the scratch ends with the contact";
  // One for the enter and one for each of the two stays; the exit raises none.
  EXPECT_EQ(events, 3);
  EXPECT_TRUE(damage->deformingNow) << "the knock reached the damage once";
  EXPECT_EQ(damage->contactPoint.point, hit.contacts[0].point);
  std::size_t crashes = 0;
  for (engine::Transform* t : car.root->transform()->Find(Kestro_AudioSource::ContainerName)->children())
    crashes += t->gameObject()->name() == Kestro_Audio::CrashName ? 1 : 0;
  EXPECT_EQ(crashes, 1u) << "one crash sound, on contact only";
}

// ---- handling presets ----

Kestro_Settings::BehaviorType Preset(float sidewaysF, float sidewaysR) {
  // Apart from the name and the two sideways grip values, the preset keeps the type's defaults; a
  // test sets what else it needs on the returned copy.
  Kestro_Settings::BehaviorType p;
  p.behaviorName = "Test";
  p.sidewaysExtremumValue_F = sidewaysF;
  p.sidewaysExtremumValue_R = sidewaysR;
  return p;
}

class PresetTest : public ControllerTest {
 protected:
  Kestro_Settings& WithPresets(std::vector<Kestro_Settings::BehaviorType> presets, int selected = 0) {
    // Returns the settings in use, not the local that was moved from, so a test may change them
    // after the car is built. An index outside the list is passed on unchecked.
    Kestro_Settings s;
    s.behaviorTypes = std::move(presets);
    s.behaviorSelectedIndex = selected;
    return UseSettings(std::move(s));
  }
};

TEST_F(PresetTest, HighSidewaysGripLowersTheCentreOfMassOnceAndAModestOneRestoresIt) {
  // The centre is lowered when the sideways extremum of either axle is above 1.5. Preset 0 sits on
  // the limit, 1 and 2 pass it on one axle each, and 3 on both.
  Kestro_Settings& settings =
      WithPresets({Preset(1.5f, 1.5f), Preset(1.51f, 1.0f), Preset(1.0f, 1.51f), Preset(1.8f, 1.8f)});
  TestCar car = BuildTestCar();
  car.body->SetCenterOfMass({0.0f, 0.8f, 0.1f});
  const glm::vec3 original = car.body->centerOfMass();
  Step();

  Kestro::SetBehavior(0);  // 1.5 on both: not lowered
  Step();
  EXPECT_FALSE(car.controller->_centerOfMassLowered);
  EXPECT_EQ(car.body->centerOfMass(), original);

  // The default record's wheels: nodes at 0.5, travel 0.2 with target 0.5, radius 0.35, force point 0.15.
  const float forceHeight = 0.5f - 0.2f * 0.5f - 0.35f + 0.15f;
  // The force height comes to 0.2, so y falls from 0.8 to 0.2 while x and z stay.
  for (int lowering : {1, 2}) {
    Kestro::SetBehavior(lowering);
    Step();
    EXPECT_TRUE(car.controller->_centerOfMassLowered) << lowering;
    EXPECT_NEAR(car.body->centerOfMass().y, forceHeight, 1e-5f) << lowering;
    EXPECT_EQ(car.body->centerOfMass().x, original.x);
    EXPECT_EQ(car.body->centerOfMass().z, original.z);
    // A second lowering must not save the centre again: it would store the lowered 0.2 as the
    // original, and the car would never get 0.8 back.
    Kestro::SetBehavior(3);  // higher still: already lowered, nothing moves again
    Step();
    EXPECT_NEAR(car.body->centerOfMass().y, forceHeight, 1e-5f);
    EXPECT_EQ(car.controller->_centerOfMassBeforeLowering, original);
    Kestro::SetBehavior(0);
    Step();
    EXPECT_FALSE(car.controller->_centerOfMassLowered);
    EXPECT_EQ(car.body->centerOfMass(), original);  // exactly
  }
  EXPECT_EQ(settings.behaviorSelectedIndex, 0);
}

TEST_F(PresetTest, APresetIsAppliedAtTheNextPhysicsStepToEveryComponent) {
  Kestro_Settings::BehaviorType p = Preset(1.0f, 1.0f);
  p.ABS = false;
  p.turnHelper = true;
  p.steeringHelperStrengthMinimum = 0.3f;  // 0.1 is raised to 0.3
  p.steeringHelperStrengthMaximum = 0.6f;
  p.tractionHelperStrengthMinimum = 0.0f;  // 0.1 is inside: kept
  p.tractionHelperStrengthMaximum = 0.5f;
  p.turnHelperStrengthMinimum = 0.0f;  // 0.1 is lowered to 0.05
  p.turnHelperStrengthMaximum = 0.05f;
  p.angularDrag = 0.7f;
  p.limitSteering = false;
  p.counterSteeringMinimum = 0.6f;
  p.counterSteeringMaximum = 0.9f;
  p.antiRollMinimum = 2500.0f;
  p.steeringSpeedMinimum = 1.5f;
  p.steeringSpeedMaximum = 2.0f;
  p.gearShiftingThreshold = 0.65f;
  p.gearShiftingDelayMinimum = 0.3f;
  p.gearShiftingDelayMaximum = 0.4f;
  p.differentialType = 2;
  p.driftMode = true;
  p.forwardExtremumValue_F = 1.1f;
  p.forwardExtremumValue_R = 0.9f;
  p.sidewaysAsymptoteValue_F = 0.7f;
  p.sidewaysAsymptoteValue_R = 0.6f;
  p.steeringCurve = engine::AnimationCurve::Constant(0.0f, 100.0f, 0.5f);
  WithPresets({p});
  TestCar car = BuildTestCar();
  auto* stability = car.root->AddComponent<Kestro_Stability>();
  // Only asks for the preset. Nothing on the car changes until the physics step, so code reading a
  // component right after this call still sees the old values.
  car.controller->CheckBehavior();
  EXPECT_TRUE(stability->ABS);  // not before the step
  Step();

  EXPECT_FALSE(stability->ABS);
  EXPECT_TRUE(stability->turnHelper);
  EXPECT_FLOAT_EQ(stability->steerHelperStrength, 0.3f);
  EXPECT_FLOAT_EQ(stability->tractionHelperStrength, 0.1f);
  EXPECT_FLOAT_EQ(stability->turnHelperStrength, 0.05f);
  EXPECT_FLOAT_EQ(car.body->angularDrag(), 0.7f);
  EXPECT_FALSE(car.input->steeringLimiter);
  EXPECT_FLOAT_EQ(car.input->counterSteerFactor, 0.6f);
  EXPECT_EQ(car.input->steeringCurve, p.steeringCurve);
  for (Kestro_Axle* axle : {car.front, car.rear}) {
    // antiRollMinimum is a floor and not a value to copy, so an axle with a greater force may keep
    // it.
    EXPECT_GE(axle->antirollForce, 2500.0f);
    EXPECT_FLOAT_EQ(axle->steerSpeed, 1.5f);
  }
  EXPECT_FLOAT_EQ(car.gearbox->shiftThreshold, 0.65f);
  EXPECT_FLOAT_EQ(car.gearbox->shiftingTime, 0.3f);
  EXPECT_EQ(car.differential->differentialType, DifferentialType::FullLocked);
  // Wheels 0 and 1 are the front ones and take the _F values, 2 and 3 the _R values.
  for (int i = 0; i < 4; ++i) {
    const Kestro_WheelCollider& w = *car.wheels[i];
    const bool front = i < 2;
    EXPECT_TRUE(w.driftMode);
    EXPECT_FLOAT_EQ(w.forwardFrictionCurve.extremumValue, front ? 1.1f : 0.9f) << i;
    EXPECT_FLOAT_EQ(w.sidewaysFrictionCurve.asymptoteValue, front ? 0.7f : 0.6f) << i;
    EXPECT_FLOAT_EQ(w.forwardFrictionCurve.stiffness, 0.0f);
    EXPECT_EQ(w.forwardFrictionCurve_Def, w.forwardFrictionCurve);
  }
}

TEST_F(PresetTest, ReapplyingKeepsValuesAlreadyInsideTheRanges) {
  Kestro_Settings::BehaviorType p = Preset(1.0f, 1.0f);
  p.steeringHelperStrengthMinimum = 0.0f;
  p.steeringHelperStrengthMaximum = 1.0f;
  WithPresets({p});
  TestCar car = BuildTestCar();
  auto* stability = car.root->AddComponent<Kestro_Stability>();
  // Inside the range of 0 to 1, so applying the preset leaves it; only values outside are moved to
  // the nearer end.
  stability->steerHelperStrength = 0.42f;
  int raised = 0;
  auto sub = Kestro_SceneManager::OnBehaviorChanged().Subscribe([&] { ++raised; });
  Kestro::SetBehavior(0);
  Step();
  // Changed by hand between the two calls, so true afterwards can only come from applying the same
  // preset again.
  stability->ABS = false;
  Kestro::SetBehavior(0);
  Step();
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(stability->ABS);  // re-applied
  EXPECT_FLOAT_EQ(stability->steerHelperStrength, 0.42f);
}

TEST_F(PresetTest, IneffectiveCarsAndSwitchedOffPresetsChangeNothing) {
  Kestro_Settings::BehaviorType p = Preset(2.0f, 2.0f);
  p.angularDrag = 3.0f;
  Kestro_Settings& settings = WithPresets({p});
  TestCar car = BuildTestCar();
  car.body->SetAngularDrag(0.25f);
  // The preset's grip of 2.0 would lower the centre of mass; a car marked like this takes neither
  // that nor the drag of 3.0.
  car.controller->ineffectiveBehavior = true;
  Kestro::SetBehavior(0);
  Step(2);
  EXPECT_FLOAT_EQ(car.body->angularDrag(), 0.25f);
  EXPECT_FALSE(car.controller->_centerOfMassLowered);

  car.controller->ineffectiveBehavior = false;
  // Now the car would accept a preset, but the settings switch presets off.
  settings.overrideBehavior = false;
  car.controller->CheckBehavior();
  Step(2);
  EXPECT_FLOAT_EQ(car.body->angularDrag(), 0.25f);
}

TEST_F(PresetTest, ABadSelectedIndexAppliesNoPresetAndLogsOnce) {
  Kestro_Settings::BehaviorType p = Preset(1.0f, 1.0f);
  p.angularDrag = 3.0f;
  // One preset and index 4: there is nothing to apply, so the drag stays 0.25.
  WithPresets({p}, 4);
  TestCar car = BuildTestCar();
  car.body->SetAngularDrag(0.25f);
  car.controller->CheckBehavior();
  Step(2);
  EXPECT_FLOAT_EQ(car.body->angularDrag(), 0.25f);
  EXPECT_EQ(log().Errors().size(), 1u);
}

TEST_F(PresetTest, AnUnknownDifferentialTypeKeepsTheDifferentialsTypeWithOneError) {
  Kestro_Settings::BehaviorType p = Preset(1.0f, 1.0f);
  p.differentialType = 7;
  WithPresets({p});
  TestCar car = BuildTestCar();
  car.differential->differentialType = DifferentialType::Open;
  Kestro::SetBehavior(0);
  Step();
  // The same unknown type is applied a second time and must not log again.
  Kestro::SetBehavior(0);
  Step();
  EXPECT_EQ(car.differential->differentialType, DifferentialType::Open);
  EXPECT_EQ(log().Errors().size(), 1u);
}

}  // namespace
}  // namespace tarn
