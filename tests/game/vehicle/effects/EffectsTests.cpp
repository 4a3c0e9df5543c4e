/*
 * Builds small cars with pipes, wheels and spark pools, puts chosen values into them, advances the
 * frame clock and reads back what the lights, particle systems and sound sources show. The
 * fixtures install the particle templates, clips and settings first, because a car is built
 * against whatever is registered at that moment. Exhaust tests write speed, throttle, rpm and
 * nitrous straight into the controller, while particle tests push the body or hand over made-up
 * collisions. The siren and prop tests need no car and use bare objects. Results of per-frame work
 * show up only after a Step, whereas contact calls act at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/addons/Kestro_Prop.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/effects/Kestro_Exhaust.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/effects/Kestro_PoliceSiren.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"

namespace tarn {
namespace {

using engine::ParticleSystem;
using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

// A tail pipe: smoke on the pipe, a flame with its light and flare below it.
struct Pipe {
  Kestro_Exhausts* group = nullptr;
  Kestro_Exhaust* exhaust = nullptr;
  ParticleSystem* smoke = nullptr;
  ParticleSystem* flame = nullptr;
  engine::Light* light = nullptr;
  engine::LensFlare* flare = nullptr;
};

// Hangs the pipe's tree under a car that already exists. The group stays inactive until the smoke,
// flame, light, flare and both exhaust components are in place and flameOnCutOff is set, so
// nothing goes live on a half-built tree. Call it after BuildTestCar, and Step before reading
// per-frame results.
Pipe AddPipe(engine::GameObject* car) {
  Pipe p;
  engine::GameObject* group = engine::GameObject::Create("Exhausts");
  group->SetActive(false);
  group->transform()->SetParent(car->transform(), false);
  engine::GameObject* pipe = engine::GameObject::Create("Exhaust");
  pipe->transform()->SetParent(group->transform(), false);
  pipe->transform()->SetLocalPosition({0.5f, 0.4f, -2.2f});
  // Half a turn makes the pipe's forward axis point away behind the car; the lens flare test
  // measures its camera angles from that axis.
  pipe->transform()->SetLocalRotation(engine::Euler(0, 180, 0));  // facing back
  p.smoke = pipe->AddComponent<ParticleSystem>();
  engine::GameObject* flame = engine::GameObject::Create("Flame");
  flame->transform()->SetParent(pipe->transform(), false);
  p.flame = flame->AddComponent<ParticleSystem>();
  p.light = flame->AddComponent<engine::Light>();
  p.flare = flame->AddComponent<engine::LensFlare>();
  p.exhaust = pipe->AddComponent<Kestro_Exhaust>();
  p.exhaust->flameOnCutOff = true;
  p.group = group->AddComponent<Kestro_Exhausts>();
  group->SetActive(true);
  return p;
}

// Settings with the game's effect switches and particle templates, effects on or off.
Kestro_Settings EffectSettings(bool effects) {
  // The effects flag is the one difference between the two variants: clips and template paths are
  // filled in either way, so a car without effects can't be quiet merely because a resource path
  // is absent.
  Kestro_Settings s;
  s.overrideBehavior = false;
  s.effectsCar = effects;
  s.exhaustFlameClips = {"Test/Pop1", "Test/Pop2"};
  s.contactParticles = Kestro_Particles::ContactTemplatePath;
  s.scratchParticles = Kestro_Particles::ScratchTemplatePath;
  s.wheelSparkleParticles = Kestro_Particles::WheelSparkleTemplatePath;
  return s;
}

// Registers what EffectSettings refers to by path. This has to come before a car is built, and a
// test that calls Restart must repeat it by hand, as WithEffectsOffNothingAppears does.
class EffectsTest : public test::VehicleFixture {
 protected:
  EffectsTest() {
    Kestro_Particles::InstallTemplates();
    Kestro_Skidmarks::InstallTemplates();
    for (const char* path : {"Test/Pop1", "Test/Pop2"})
      engine::Resources::Register<engine::AudioClip>(path, engine::AudioClip::Create(path, 22050, 1, 44100));
  }

  // The car's derived values, as its controller would leave them.
  static void Drive(Kestro_CarController* car, float speed, float throttle, float rpm = 2000.0f,
                    float nitrous = 0.0f, bool running = true) {
    // These are plain writes into the controller, so they only hold while it isn't computing the
    // same values from input; callers therefore switch control off first. The default 2000 rpm and
    // zero nitrous light no flame, which leaves a smoke test free of them.
    car->speed = speed;
    car->throttleInput_V = throttle;
    car->engineRPM = rpm;
    car->nosInput_V = nitrous;
    car->engineRunning(running);
  }
};

// ---- exhausts ----

class ExhaustTest : public EffectsTest {
 protected:
  ExhaustTest() {
    // The order matters: settings before the car, control off before values are written, the pipe
    // after the car it hangs under, then one frame so that the components have run once before a
    // test reads them.
    settings_ = &UseSettings(EffectSettings(true));
    TestCarShape shape;
    shape.addOns = true;
    car_ = BuildTestCar(nullptr, shape);
    car_.controller->SetCanControl(false);  // the test writes the car's values
    pipe_ = AddPipe(car_.root);
    Step();
  }
  // Hides the static version of the base class and fills in this fixture's car, so tests here pass
  // only the driving values.
  void Drive(float speed, float throttle, float rpm = 2000.0f, float nitrous = 0.0f, bool running = true) {
    EffectsTest::Drive(car_.controller, speed, throttle, rpm, nitrous, running);
  }
  Kestro_Settings* settings_ = nullptr;
  TestCar car_;
  Pipe pipe_;
};

// Checks the links made at start in both directions: the group lists its pipe, the pipe knows the
// car's controller, and the car's add-on holder knows the group. The smoke, flame and pop source
// fields were never assigned by AddPipe, so finding them filled shows that the pipe looked up the
// first two and created the third.
TEST_F(ExhaustTest, TheGroupHandsItsCarToThePipesWhichMakeTheirPopEmitter) {
  ASSERT_EQ(pipe_.group->Exhaust.size(), 1u);
  EXPECT_EQ(pipe_.group->Exhaust[0].Get(), pipe_.exhaust);
  EXPECT_EQ(pipe_.exhaust->CarController(), car_.controller);
  EXPECT_EQ(car_.otherAddons->Exhausts(), pipe_.group) << "found through the car's add-on holder";
  EXPECT_EQ(pipe_.exhaust->particle.Get(), pipe_.smoke);
  EXPECT_EQ(pipe_.exhaust->flame.Get(), pipe_.flame);
  EXPECT_EQ(pipe_.light->renderMode(), engine::LightRenderMode::ForceVertex);
  engine::AudioSource* pop = pipe_.exhaust->flameSource.Get();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->gameObject()->name(), Kestro_Exhaust::FlameSourceName);
  EXPECT_EQ(pop->minDistance(), 10.0f);
  EXPECT_EQ(pop->maxDistance(), 25.0f);
  EXPECT_EQ(pop->volume(), 0.5f);
  EXPECT_EQ(pop->clip(), engine::AudioClip::Load("Test/Pop1"));
  EXPECT_FALSE(pop->loop());
  EXPECT_FALSE(pop->isPlaying());

  // Without a car above it the group has nothing to hand to its pipes, and it disables itself as
  // soon as it is added, with no frame in between.
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* group = loose->AddComponent<Kestro_Exhausts>();
  EXPECT_FALSE(group->enabled()) << "no car";
}

// AddPipe ends by activating the group, so an inactive group right after it means the group turned
// itself off during that activation. The car is built anew after the scene load, because the check
// depends on the scene that is current when the group wakes.
TEST_F(ExhaustTest, InTheMainMenuTheGroupSwitchesItsObjectOff) {
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  engine::SceneManager::LoadScene(0);
  Step();
  TestCarShape shape;
  shape.addOns = true;
  TestCar showroom = BuildTestCar(nullptr, shape);
  Pipe pipe = AddPipe(showroom.root);
  EXPECT_FALSE(pipe.group->gameObject()->activeSelf());
}

// The limit applies to the size of the speed, not its sign: -15 still smokes, -25 does not, and
// exactly 20 still does. The rows fit a rate of 20 times the throttle with a floor of 5: throttle
// 0.5 gives 10, full throttle gives 20, and a closed throttle gives 5 instead of 0. Size follows
// the same pattern from 4 with a floor of 1, and start speed from 1 with a floor of 0.1.
TEST_F(ExhaustTest, SmokeFollowsTheThrottleAndStopsAboveTwentyKilometresPerHour) {
  struct Case {
    float speed, throttle;
    bool running;
    bool smoke;
    float rate, startSpeed, startSize;
  };
  const Case cases[] = {
      {0, 0, true, true, 5, 0.1f, 1},      {10, 0.5f, true, true, 10, 0.5f, 2},
      {-15, 1, true, true, 20, 1, 4},      {20, 0.5f, true, true, 10, 0.5f, 2},
      {20.5f, 0.5f, true, false, 0, 0, 0}, {-25, 0.2f, true, false, 0, 0, 0},
      {0, 0.5f, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Drive(c.speed, c.throttle, 2000.0f, 0.0f, c.running);
    Step();
    const std::string name = "speed " + std::to_string(c.speed) + ", throttle " + std::to_string(c.throttle) +
                             (c.running ? "" : ", engine off");
    EXPECT_EQ(pipe_.smoke->emission().enabled, c.smoke) << name;
    // Rows without smoke carry zeros as fillers, so their rate, speed and size are not compared.
    if (!c.smoke) continue;
    EXPECT_FLOAT_EQ(pipe_.smoke->emission().rateOverTimeMultiplier(), c.rate) << name;
    EXPECT_FLOAT_EQ(pipe_.smoke->main().startSpeed.constant(), c.startSpeed) << name;
    EXPECT_FLOAT_EQ(pipe_.smoke->main().startSize.constant(), c.startSize) << name;
  }
}

// Covers two independent ways to light the flame. The cut-off way needs the switch on, a closed
// throttle (0.25 still counts, 0.3 does not) and revs inside a band that includes 5200 and 5500
// but neither 4900 nor 5600. The nitrous rows turn that switch off and stay at 3000 rpm, so only
// nitrous can explain their flame: 0.8 lights it and 0.7 does not. Colour tells the two apart, red
// for a cut-off and blue for nitrous.
TEST_F(ExhaustTest, FlamesBurnOnACutOffOrUnderNitrous) {
  const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
  struct Case {
    const char* name;
    bool cutOffFlames;
    float rpm, throttle, nitrous;
    bool burns;
    engine::Color color;
  };
  const Case cases[] = {
      {"rev cut", true, 5200, 0.1f, 0, true, red},
      {"rev cut at its edges", true, 5500, 0.25f, 0, true, red},
      {"cut-off flames switched off", false, 5200, 0.1f, 0, false, red},
      {"below the cut", true, 4900, 0.1f, 0, false, red},
      {"above the cut", true, 5600, 0.1f, 0, false, red},
      {"throttle open", true, 5200, 0.3f, 0, false, red},
      {"nitrous", false, 3000, 1.0f, 0.8f, true, blue},
      {"too little nitrous", false, 3000, 1.0f, 0.7f, false, red},
  };
  for (const Case& c : cases) {
    pipe_.exhaust->flameOnCutOff = c.cutOffFlames;
    // Clears the burn time left by the previous row; a cut-off flame has a limited life, so rows
    // sharing one timer would depend on their order.
    pipe_.exhaust->flameTime = 0.0f;
    Drive(0, c.throttle, c.rpm, c.nitrous);
    Step();
    EXPECT_EQ(pipe_.flame->emission().enabled, c.burns) << c.name;
    EXPECT_EQ(pipe_.exhaust->flameSource->isPlaying(), c.burns) << c.name;
    // A dark row must also have its light at exactly zero; its colour is a filler and is not
    // compared.
    if (!c.burns) {
      EXPECT_EQ(pipe_.light->intensity(), 0.0f) << c.name;
      continue;
    }
    // Brightness is only held to a range, so the test doesn't depend on the exact value the light
    // has in this frame.
    EXPECT_GE(pipe_.light->intensity(), 0.75f) << c.name;
    EXPECT_LE(pipe_.light->intensity(), 3.0f) << c.name;
    EXPECT_EQ(pipe_.light->color(), c.color) << c.name;
    EXPECT_EQ(pipe_.flame->main().startColor.color(), c.color) << c.name;
  }
}

// Holds the same lift-off for 60 frames, 1.2 s, which is well past the half second the flame may
// burn. Counting lit frames, rather than looking at one moment, shows both that it lasts long
// enough and that it doesn't light again while the throttle stays closed.
TEST_F(ExhaustTest, ACutOffFlameBurnsHalfASecondUntilTheThrottleOpensAgain) {
  Drive(0, 0.1f, 5200);
  int burning = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    burning += pipe_.flame->emission().enabled ? 1 : 0;
  }
  // 0.5 s of 0.02 s frames; whether the frame at 0.5 s burns depends on the rounding of the sum.
  EXPECT_GE(burning, 25);
  EXPECT_LE(burning, 26);
  EXPECT_FALSE(pipe_.exhaust->flameSource->isPlaying()) << "the pop stops with the flame";
  // Opening the throttle is what sets the burn timer back to zero. Without this frame the used-up
  // timer would keep the next lift-off dark.
  Drive(0, 0.6f, 5200);
  Step();
  EXPECT_EQ(pipe_.exhaust->flameTime, 0.0f);
  Drive(0, 0.1f, 5200);
  Step();
  EXPECT_TRUE(pipe_.flame->emission().enabled) << "a new lift-off lights it again";
}

// Places the camera at known angles and distances around the pipe and compares the flare with a
// formula. At 60 degrees and 4 m it gives 1 * (100 - 66.6) / 100 / 2 = 0.167; at 90 degrees and 2
// m the angle term has shrunk to 0.001, so the flare is almost gone although the camera is closer.
TEST_F(ExhaustTest, TheLensFlareFadesWithTheAngleAndDistanceToTheCamera) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
  cameraObject->SetTag(engine::Camera::kMainCameraTag);
  cameraObject->AddComponent<engine::Camera>();
  car_.body->SetIsKinematic(true);  // the pipe holds still while the camera moves
  Step();
  // Position and axes are read once, after the body was made kinematic; if the car still moved,
  // the later camera placements would no longer have the stated angle and distance.
  const glm::vec3 pipe = pipe_.exhaust->transform()->position();
  const glm::vec3 back = pipe_.exhaust->transform()->forward();
  const glm::vec3 side = pipe_.exhaust->transform()->right();
  Drive(0, 1.0f, 3000, 1.0f);  // nitrous: the flame burns every frame

  struct Case {
    float angle, distance;  // degrees off the pipe's axis, m
  };
  for (const Case& c : {Case{60, 4}, Case{30, 8}, Case{90, 2}}) {
    const float a = c.angle * engine::Deg2Rad;
    // The pipe's forward and right are perpendicular unit vectors, so this cosine and sine mix has
    // length one, and the camera ends up exactly c.distance away at the wanted angle.
    cameraObject->transform()->SetPosition(pipe + (back * std::cos(a) + side * std::sin(a)) * c.distance);
    Step();
    const float expected = 1.0f * (4.0f / c.distance) * ((100.0f - 1.11f * c.angle) / 100.0f) / 2.0f;
    EXPECT_NEAR(pipe_.exhaust->finalFlareBrightness, expected, 1e-4f) << c.angle;
    // The flare's shown brightness is the angle and distance factor times the light's intensity in
    // the same frame, so the expected value is taken from the live light and not from a constant.
    EXPECT_NEAR(pipe_.flare->brightness(), expected * pipe_.light->intensity(), 1e-4f) << c.angle;
    EXPECT_EQ(pipe_.flare->color(), pipe_.light->color());
  }
  // An angle of exactly 0 (straight down the pipe, or no direction at all) keeps the last value.
  const float last = pipe_.exhaust->finalFlareBrightness;
  cameraObject->transform()->SetPosition(pipe + back * 2.0f);
  Step();
  EXPECT_EQ(pipe_.exhaust->finalFlareBrightness, last) << "straight down the pipe";
  // With the camera at the pipe the distance is zero, and dividing 4 by it would give infinity.
  // The kept value and the finite check below pin down that this division never reaches the flare.
  cameraObject->transform()->SetPosition(pipe);
  Step();
  EXPECT_EQ(pipe_.exhaust->finalFlareBrightness, last) << "the camera inside the pipe";
  EXPECT_TRUE(std::isfinite(pipe_.flare->brightness()));
}

// ---- particles ----

class ParticlesTest : public EffectsTest {
 protected:
  // Settings go in before the car is built, since its particle systems are made from the template
  // paths at start. The frames afterwards let the suspension settle; otherwise the landing itself
  // could disturb the wheel checks. The default position matches the contact points that Hit makes
  // up.
  TestCar Car(bool effects, glm::vec3 position = {50, 0, 50}) {
    UseSettings(EffectSettings(effects));
    TestCarShape shape;
    shape.addOns = true;
    shape.input = false;
    shape.position = position;
    TestCar car = BuildTestCar(nullptr, shape);
    Step(20);  // settled on its wheels
    return car;
  }
  // Counts the ground systems of one wheel that are emitting; a null entry counts as quiet. A
  // skidding wheel should give 1, since it stands on one ground at a time.
  static int Emitting(const Kestro_Particles::WheelParticles& wheel) {
    int n = 0;
    for (const auto& system : wheel.allWheelParticles) n += system && system->emission().enabled ? 1 : 0;
    return n;
  }
  // Makes up a collision so that speed, impulse and number of contacts can be set separately,
  // without a real crash. The points lie one metre apart along x, from 50 upwards, so a spark
  // system's position tells which contact it was given.
  static engine::Collision Hit(engine::Collider* other, glm::vec3 velocity, glm::vec3 impulse, int points) {
    engine::Collision hit;
    hit.SetOther(other, nullptr);
    hit.relativeVelocity = velocity;
    hit.impulse = impulse;
    for (int i = 0; i < points; ++i) {
      engine::ContactPoint& p = hit.contacts.emplace_back();
      p.point = {50.0f + static_cast<float>(i), 0.5f, 52.0f};
    }
    return hit;
  }
};

// Collision sparks and scratches come from two fixed pools of five under the car. Wheels have one
// spark system apiece, plus one system per entry in the ground materials table, in the table's
// order, so a groundIndex also picks the particle system.
TEST_F(ParticlesTest, EverySystemIsMadeAtStartAndStartsQuiet) {
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  ASSERT_EQ(p.contactSparkeList.size(), 5u);
  ASSERT_EQ(p.scratchSparkeList.size(), 5u);
  for (const auto& s : p.contactSparkeList) {
    EXPECT_EQ(s->transform()->parent(), p.transform());
    EXPECT_FALSE(s->emission().enabled);
  }
  ASSERT_EQ(p.wheelSparkleList.size(), 4u);
  ASSERT_EQ(p.wheelParticles.size(), 4u);
  const std::size_t grounds = Kestro_GroundMaterials::Instance()->frictions.size();
  for (std::size_t w = 0; w < 4; ++w) {
    const Kestro_Particles::WheelParticles& wheel = p.wheelParticles[w];
    EXPECT_EQ(wheel.wheelCollider.Get(), car.wheels[w]);
    EXPECT_EQ(p.wheelSparkleList[w]->transform()->parent(), car.wheels[w]->transform());
    ASSERT_EQ(wheel.allWheelParticles.size(), grounds);
    for (const auto& system : wheel.allWheelParticles) {
      ASSERT_NE(system.Get(), nullptr);
      EXPECT_EQ(system->transform()->position(), car.wheels[w]->transform()->position());
    }
    EXPECT_EQ(Emitting(wheel), 0) << "standing still";
  }
}

// Sparks need both speed and a contact point: 4.9 m/s is too slow, and 6 m/s without a point has
// nowhere to spark.
TEST_F(ParticlesTest, AKnockThrowsSparksFromTheFirstIdleSystem) {
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  engine::Collider* wall = engine::GameObject::Create("Wall")->AddComponent<engine::BoxCollider>();
  p.OnContact(Hit(wall, {0, 0, 4.9f}, {0, 0, 1000}, 1));
  for (const auto& s : p.contactSparkeList) EXPECT_FALSE(s->isPlaying()) << "too slow to spark";
  p.OnContact(Hit(wall, {0, 0, 6}, {0, 0, 0}, 0));
  for (const auto& s : p.contactSparkeList) EXPECT_FALSE(s->isPlaying()) << "no contact point";

  // No frame passes between these six knocks, so no system can finish in the meantime. Impulses of
  // 1000, 2000 and so on give rates of 2, 4 and so on, that is the impulse divided by 500. The
  // sixth knock is dropped: a play count of 1 throughout shows that it didn't restart a busy
  // system.
  for (int i = 0; i < 6; ++i)
    p.OnContact(Hit(wall, {0, 0, 6}, {0, 0, 1000.0f * static_cast<float>(i + 1)}, 1));
  for (int i = 0; i < 5; ++i) {
    ParticleSystem* s = p.contactSparkeList[static_cast<std::size_t>(i)].Get();
    EXPECT_TRUE(s->isPlaying()) << i;
    EXPECT_EQ(s->playCount(), 1) << i << ": the sixth knock finds no idle system";
    EXPECT_FLOAT_EQ(s->emission().rateOverTimeMultiplier(), 2.0f * static_cast<float>(i + 1)) << i;
    EXPECT_EQ(s->transform()->position(), glm::vec3(50, 0.5f, 52));
  }
  // 80 frames are 1.6 s, enough for the first system to go idle; the next knock takes it again,
  // and its play count becomes 2.
  Step(80);  // the sparks burn out and wait for the next knock
  EXPECT_FALSE(p.contactSparkeList[0]->isPlaying());
  p.OnContact(Hit(wall, {0, 0, 6}, {0, 0, 500}, 1));
  EXPECT_EQ(p.contactSparkeList[0]->playCount(), 2);
}

// Scratches are assigned by contact index, so seven contacts use the five systems and the last two
// are ignored. The rate equals the sliding speed, 3 for 3 m/s.
TEST_F(ParticlesTest, AScrapeScratchesAtEachContactWhileFastEnough) {
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  engine::GameObject* rail = engine::GameObject::Create("Rail");
  rail->SetLayer(4);
  engine::Collider* railCollider = rail->AddComponent<engine::BoxCollider>();

  p.OnContactStay(Hit(railCollider, {0, 0, 3}, {}, 7));
  for (std::size_t i = 0; i < 5; ++i) {
    ParticleSystem* s = p.scratchSparkeList[i].Get();
    EXPECT_TRUE(s->isPlaying()) << i;
    EXPECT_TRUE(s->emission().enabled) << i;
    EXPECT_FLOAT_EQ(s->emission().rateOverTimeMultiplier(), 3.0f) << i;
    EXPECT_EQ(s->transform()->position(), glm::vec3(50.0f + static_cast<float>(i), 0.5f, 52.0f)) << i;
  }
  // Slowing down only has to stop the emission; the systems themselves are required to stop when
  // the contact ends.
  p.OnContactStay(Hit(railCollider, {0, 0, 1.5f}, {}, 1));
  for (const auto& s : p.scratchSparkeList) EXPECT_FALSE(s->emission().enabled) << "slowed below 2 m/s";
  p.OnContactExit();
  for (const auto& s : p.scratchSparkeList) EXPECT_FALSE(s->isPlaying()) << "contact over";

  // The mask has every bit set but bit 4, the rail's layer. The exit call above stopped all the
  // systems, so one playing now could only have been started by this filtered contact.
  p.collisionFilter = ~(1 << 4);
  p.OnContactStay(Hit(railCollider, {0, 0, 3}, {}, 1));
  EXPECT_FALSE(p.scratchSparkeList[0]->isPlaying()) << "the rail's layer is filtered out";
}

TEST_F(ParticlesTest, ASkiddingWheelRaisesTheParticlesOfItsGroundOnly) {
  auto grass = engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Grass");
  ASSERT_NE(grass, nullptr);
  // The ground gets its grass before the car is built, so the wheels never touch another surface,
  // and the skid must raise entry 2 of the ground table.
  engine::GameObject::Find("Ground")->GetComponent<engine::BoxCollider>()->SetSharedMaterial(grass);
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  for (const auto& wheel : p.wheelParticles) EXPECT_EQ(Emitting(wheel), 0);
  // The car faces along z, so a push along x drags the tyres sideways and makes them skid without
  // any steering or throttle.
  car.body->SetVelocity({12, 0, 0});
  Step(6);
  int skidding = 0;
  for (std::size_t w = 0; w < 4; ++w) {
    const Kestro_Particles::WheelParticles& wheel = p.wheelParticles[w];
    if (!car.wheels[w]->isSkidding) {
      EXPECT_EQ(Emitting(wheel), 0) << w;
      continue;
    }
    ++skidding;
    EXPECT_EQ(car.wheels[w]->groundIndex, 2) << w;
    EXPECT_EQ(Emitting(wheel), 1) << w;
    EXPECT_TRUE(wheel.allWheelParticles[2]->emission().enabled) << w;
  }
  // Wheels that don't skid take the other branch above, so without this check the test would pass
  // even if no wheel skidded at all.
  EXPECT_GT(skidding, 0);

  car.wheels[0]->WheelCollider()->SetEnabled(false);
  Step();
  EXPECT_EQ(Emitting(p.wheelParticles[0]), 0) << "a disabled wheel raises nothing";
}

// The effects switched off mid-skid put every wheel system out; switched on again, a
// wheel that skidded all along raises its ground's particles once more.
TEST_F(ParticlesTest, EffectsBackOnRaiseTheParticlesOfAWheelStillSkidding) {
  auto grass = engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Grass");
  ASSERT_NE(grass, nullptr);
  engine::GameObject::Find("Ground")->GetComponent<engine::BoxCollider>()->SetSharedMaterial(grass);
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  Kestro_Settings& settings = *Kestro_Settings::Instance();
  // Returns the first wheel that is both skidding and raising grass particles, or -1. The rest of
  // the test follows that one wheel through the switch.
  auto skidding = [&] {
    for (std::size_t w = 0; w < 4; ++w)
      if (car.wheels[w]->isSkidding && p.wheelParticles[w].allWheelParticles[2]->emission().enabled)
        return static_cast<int>(w);
    return -1;
  };
  car.body->SetVelocity({12, 0, 0});
  Step(6);
  const int w = skidding();
  ASSERT_GE(w, 0) << "no wheel skids on the grass";
  settings.effectsCar = false;
  // Tyre friction slows the slide from frame to frame, so the sideways speed is set again before
  // each step. If the skid ended, quiet particles would prove nothing, and switching the effects
  // back on would begin a fresh skid instead of continuing the old one.
  car.body->SetVelocity({12, 0, 0});
  Step();
  ASSERT_TRUE(car.wheels[w]->isSkidding);
  for (const auto& wheel : p.wheelParticles) EXPECT_EQ(Emitting(wheel), 0) << "effects off";
  settings.effectsCar = true;
  car.body->SetVelocity({12, 0, 0});
  Step();
  ASSERT_TRUE(car.wheels[w]->isSkidding);
  EXPECT_EQ(Emitting(p.wheelParticles[w]), 1);
  EXPECT_TRUE(p.wheelParticles[w].allWheelParticles[2]->emission().enabled);
}

// Being flat is not enough: the rim must also turn at WheelSparkleRPM or more, in either
// direction. Both asserts on rpm confirm that the wheel really is on the intended side of the
// limit before the sparks are judged.
TEST_F(ParticlesTest, AFlatTyreSparksWhileItsRimSpinsFast) {
  TestCar car = Car(true);
  Kestro_Particles& p = *car.particles;
  car.wheels[0]->Deflate();
  car.body->SetVelocity({0, 0, 15});
  Step(25);  // the flat tyre takes longer to spin up
  ASSERT_GE(std::fabs(car.wheels[0]->rpm()), Kestro_Particles::WheelSparkleRPM);
  EXPECT_TRUE(p.wheelSparkleList[0]->emission().enabled);
  EXPECT_FALSE(p.wheelSparkleList[1]->emission().enabled) << "a sound tyre does not spark";
  car.body->SetVelocity({0, 0, 0});
  car.body->SetAngularVelocity({0, 0, 0});
  Step(60);
  ASSERT_LT(std::fabs(car.wheels[0]->rpm()), Kestro_Particles::WheelSparkleRPM);
  EXPECT_FALSE(p.wheelSparkleList[0]->emission().enabled);
}

// With the effects switched off a car shows none of them: no smoke or flame from its
// pipes, no wheel particles or sparks, no collision sparks and no skid marks.
TEST_F(ParticlesTest, WithEffectsOffNothingAppears) {
  // The first pass is the control: the same car, with the same push and knocks, must show every
  // effect when they are on, so the silence of the second pass comes from the switch alone.
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    // Restart clears away what the fixture's constructors set up, so the ground, templates and
    // clips are made again before the next car.
    Restart();
    test::BuildFlatGround();
    Kestro_Particles::InstallTemplates();
    Kestro_Skidmarks::InstallTemplates();
    for (const char* path : {"Test/Pop1", "Test/Pop2"})
      engine::Resources::Register<engine::AudioClip>(path, engine::AudioClip::Create(path, 22050, 1, 44100));
    TestCar car = Car(effects);
    Pipe pipe = AddPipe(car.root);
    car.controller->SetCanControl(false);
    // Full throttle at zero speed calls for smoke, and full nitrous calls for a flame, so both
    // pipe effects are due at once.
    Drive(car.controller, 0, 1.0f, 3000, 1.0f);
    car.wheels[0]->Deflate();
    // The sideways part makes the tyres skid, and the forward part turns the wheels, which the
    // flat one needs for its rim sparks.
    car.body->SetVelocity({9, 0, 16});
    Step(8);
    EXPECT_EQ(pipe.smoke->emission().enabled, effects);
    EXPECT_EQ(pipe.flame->emission().enabled, effects);
    EXPECT_EQ(pipe.light->intensity() > 0.0f, effects);
    int raised = 0;
    for (const auto& wheel : car.particles->wheelParticles) raised += Emitting(wheel);
    EXPECT_EQ(raised > 0, effects);
    EXPECT_EQ(Kestro_SkidmarksManager::Existing() != nullptr, effects);
    Step(40);  // the flat tyre spins up
    ASSERT_GE(std::fabs(car.wheels[0]->rpm()), Kestro_Particles::WheelSparkleRPM);
    EXPECT_EQ(car.particles->wheelSparkleList[0]->emission().enabled, effects);
    engine::Collider* wall = engine::GameObject::Create("Wall")->AddComponent<engine::BoxCollider>();
    // The hits go in through the controller, so its passing them on to the particles is covered
    // too. At 8 m/s they are fast enough for both knock sparks and scratches.
    car.controller->OnCollisionEnter(Hit(wall, {0, 0, 8}, {0, 0, 800}, 1));
    car.controller->OnCollisionStay(Hit(wall, {0, 0, 8}, {0, 0, 800}, 1));
    EXPECT_EQ(car.particles->contactSparkeList[0]->isPlaying(), effects);
    EXPECT_EQ(car.particles->scratchSparkeList[0]->isPlaying(), effects);
  }
}

// ---- police light bar ----

TEST_F(EffectsTest, ThePoliceBarFlashesRedInEvenSecondsAndBlueInOddOnes) {
  engine::GameObject* bar = engine::GameObject::Create("Siren");
  auto* siren = bar->AddComponent<Kestro_PoliceSiren>();
  for (int i = 0; i < 2; ++i) {
    siren->redLights.emplace_back(engine::GameObject::Create("Red")->AddComponent<engine::Light>());
    siren->blueLights.emplace_back(engine::GameObject::Create("Blue")->AddComponent<engine::Light>());
  }
  // All lamps start dark, so an intensity they had before the siren ran can't be mistaken for a
  // flash or for blue light in the even second.
  for (const auto& l : siren->redLights) l->SetIntensity(0.0f);
  for (const auto& l : siren->blueLights) l->SetIntensity(0.0f);
  siren->SetSiren(true);
  EXPECT_EQ(siren->sirenMode, SirenMode::On);

  float maxBlueEven = 0.0f, maxRedEven = 0.0f, maxBlueOdd = 0.0f;
  int redFlashes = 0, redRisesInOdd = 0;
  float lastRed = 0.0f;
  // Runs for two seconds, one even and one odd. Stopping half a frame early keeps rounding in the
  // summed time from adding an extra frame.
  while (engine::Time::timeAsDouble() < 2.0 - kStep / 2) {
    Step();
    const double t = engine::Time::timeAsDouble();
    const float red = siren->redLights[0]->intensity(), blue = siren->blueLights[0]->intensity();
    EXPECT_EQ(siren->redLights[1]->intensity(), red);
    EXPECT_EQ(siren->blueLights[1]->intensity(), blue);
    if (static_cast<long long>(std::floor(t)) % 2 == 0) {
      maxBlueEven = std::max(maxBlueEven, blue);
      maxRedEven = std::max(maxRedEven, red);
      // Counts only the moment red reaches full intensity, so a lamp that stays lit over several
      // frames is one flash.
      redFlashes += red == 1.0f && lastRed < 1.0f ? 1 : 0;
    } else {
      maxBlueOdd = std::max(maxBlueOdd, blue);
      // Red may still be fading when the odd second begins, so the test doesn't demand darkness,
      // only that red never gets brighter there.
      redRisesInOdd += red > lastRed ? 1 : 0;
    }
    lastRed = red;
  }
  EXPECT_EQ(maxBlueEven, 0.0f);
  EXPECT_EQ(maxRedEven, 1.0f);
  // Twentieths 0, 3, 6 and on to 18 make seven possible flashes in the second; six are enough to
  // pass.
  EXPECT_GE(redFlashes, 6) << "on every third twentieth of the second";
  EXPECT_EQ(maxBlueOdd, 1.0f);
  EXPECT_EQ(redRisesInOdd, 0);

  siren->SetSiren(false);
  Step();
  for (const auto& l : siren->redLights) EXPECT_EQ(l->intensity(), 0.0f);
  for (const auto& l : siren->blueLights) EXPECT_EQ(l->intensity(), 0.0f);
}

// ---- props ----

TEST_F(EffectsTest, APropRestsUntilSomethingKnocksIt) {
  engine::GameObject* cone = engine::GameObject::Create("Cone");
  cone->SetActive(false);
  cone->transform()->SetPosition({0, 3, 0});
  cone->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.6f, 0.4f});
  auto* body = cone->AddComponent<engine::Rigidbody>();
  cone->AddComponent<Kestro_Prop>();
  // Activated only once collider, body and prop are all attached, so the body is already asleep at
  // the check below, before any frame could move it.
  cone->SetActive(true);
  EXPECT_TRUE(body->IsSleeping());
  Step(10);
  EXPECT_FLOAT_EQ(cone->transform()->position().y, 3.0f);
}

}  // namespace
}  // namespace tarn
