/*
 * Exercises a group of mostly unrelated scene components, along with a wheel table and some static
 * helpers. A typical test builds its objects by hand, fills in their public fields and then calls
 * Step, since the components do most of their work while the scene advances. A value written
 * between two steps therefore shows its effect only after the next one. Results are read back from
 * the same fields, from the physics bodies, or from the materials, lights and sounds that the
 * components drive.
 */
#include <gtest/gtest.h>

#include <utility>

#include "../support/DrivingScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventData.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/road/Tarn_BarrierCollisionProtector.h"
#include "game/scene/world/Ball.h"
#include "game/scene/world/Tarn_Bomb.h"
#include "game/scene/world/Tarn_LightBox.h"
#include "game/scene/world/Tarn_ShowroomCamera.h"
#include "game/scene/world/Tarn_TemplateUtilities.h"
#include "game/scene/world/Tarn_Wheels.h"
#include "game/scene/world/VehicleController2017.h"

namespace tarn {
namespace {

using engine::GameObject;

class TemplateObjectsTest : public test::DrivingSceneTest {};

// ---- light box ----

TEST_F(TemplateObjectsTest, ALightBoxWritesItsColourOnlyWhenTheIntensityChanges) {
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->AddComponent<engine::MeshFilter>();
  auto* renderer = lamp->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(engine::Material::Create("Lit"));
  auto* box = lamp->AddComponent<Tarn_LightBox>();
  box->boxRenderer = renderer;
  box->color = engine::Color(1.0f, 0.5f, 0.0f, 1.0f);
  box->intensity = 2.0f;
  Step();
  ASSERT_TRUE(box->material);
  // Intensity scales all four channels, alpha included: (1, 0.5, 0, 1) × 2 = (2, 1, 0, 2).
  EXPECT_EQ(box->material->GetColor("_EmissionColor"), engine::Color(2.0f, 1.0f, 0.0f, 2.0f));
  // Marked by hand: a steady lamp leaves its material alone.
  box->material->SetColor("_BaseColor", engine::Color::black());
  Step(5);
  EXPECT_EQ(box->material->GetColor("_BaseColor"), engine::Color::black());
  box->intensity = 0.5f;
  Step();
  // The new intensity triggers a write, which replaces the black mark with (1, 0.5, 0, 1) × 0.5.
  EXPECT_EQ(box->material->GetColor("_BaseColor"), engine::Color(0.5f, 0.25f, 0.0f, 0.5f));
}

TEST_F(TemplateObjectsTest, ALightBoxWithoutARendererSwitchesItselfOff) {
  // boxRenderer stays null, so there is no material to write to, and the component has to disable
  // itself within the first step.
  auto* box = GameObject::Create("Lamp")->AddComponent<Tarn_LightBox>();
  Step();
  EXPECT_FALSE(box->enabled());
}

// ---- barrier guard ----

TEST_F(TemplateObjectsTest, ACarInsideABarrierVolumeIsPushedBackAndLosesItsSidewaysSpeed) {
  for (auto side : {Tarn_BarrierCollisionProtector::CollisionSide::Right,
                    Tarn_BarrierCollisionProtector::CollisionSide::Left}) {
    const bool right = side == Tarn_BarrierCollisionProtector::CollisionSide::Right;
    SCOPED_TRACE(right ? "right" : "left");
    // Loading the scene again clears away the barrier and car of the side before, which would
    // otherwise stand in the same place.
    engine::SceneManager::LoadScene(kSceneIndex);
    GameObject* barrier = GameObject::Create("Barrier");
    barrier->transform()->SetPosition({0.0f, 1.0f, 0.0f});
    auto* volume = barrier->AddComponent<engine::BoxCollider>();
    // Centred at y = 1, the box spans x from -3 to 3, y from 0 to 2 and z from -5 to 5. The car
    // spawns inside it, and at 10 m/s it covers only about 1.2 m in the six steps that follow, so
    // it stays inside throughout.
    volume->SetSize({6.0f, 2.0f, 10.0f});
    // As a trigger the volume lets the car overlap it, so the push measured below comes from the
    // component and not from a solid contact.
    volume->SetIsTrigger(true);
    barrier->AddComponent<Tarn_BarrierCollisionProtector>()->collisionSide = side;
    CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
    Step();
    car.body->SetVelocity({right ? 4.0f : -4.0f, 0.0f, 10.0f});
    car.body->SetAngularVelocity({0.3f, 1.0f, 1.0f});
    Step();
    // Each step the volume zeroes the sideways speed it finds and adds 1 m/s (50 m/s²
    // over 0.02 s) away from the barrier for the next step.
    EXPECT_EQ(car.body->velocity().x, 0.0f);
    EXPECT_EQ(car.body->angularVelocity().y, 0.0f);
    EXPECT_EQ(car.body->angularVelocity().z, 0.0f);
    EXPECT_GT(car.body->angularVelocity().x, 0.2f);  // the pitch rate stays
    const float x = car.body->position().x;
    Step(5);
    // Five steps of 0.02 s at 1 m/s make 0.1 m, towards negative x for the right side and positive
    // x for the left.
    EXPECT_NEAR(car.body->position().x - x, right ? -0.1f : 0.1f, 1e-3f);
  }
}

// ---- the older car ----

struct OldCar {
  // Plain pointers into the loaded scene: the struct does not own the objects, so it must not be
  // used after another scene is loaded.
  GameObject* root;
  engine::Rigidbody* body;
  VehicleController2017* controller;
  VehicleAudio2017* audio;
  std::array<engine::WheelCollider*, 4> wheels;
};

// Builds a car with body, engine sound and four wheels, and leaves it under player control. Tests
// that set the speed themselves switch canControll off afterwards.
OldCar BuildOldCar() {
  OldCar car{};
  car.root = GameObject::Create("OldCar");
  car.root->transform()->SetPosition({0.0f, 0.8f, 0.0f});
  car.root->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 0.6f, 4.0f});
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(1200.0f);
  car.root->AddComponent<engine::AudioSource>();
  car.controller = car.root->AddComponent<VehicleController2017>();
  car.audio = car.root->AddComponent<VehicleAudio2017>();
  car.audio->EngineSound = engine::AudioClip::Create("Engine", 44100, 1, 44100);
  // Wheels 0 and 1 are the front pair and 2 and 3 the rear pair. The tests depend on this order,
  // because the front pair steers and the rear pair drives.
  const glm::vec3 at[] = {{-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    GameObject* node = GameObject::Create("Wheel");
    node->transform()->SetParent(car.root->transform(), false);
    node->transform()->SetLocalPosition(at[i]);
    car.wheels[static_cast<std::size_t>(i)] = node->AddComponent<engine::WheelCollider>();
    car.controller->Wheel_Colliders.emplace_back(car.wheels[static_cast<std::size_t>(i)]);
  }
  car.controller->canControll = true;
  return car;
}

TEST_F(TemplateObjectsTest, TheOlderCarSteersFullLockAtAStandstillAndHalfAt20Mph) {
  OldCar car = BuildOldCar();
  Step();
  engine::VirtualInput input;
  input.Press(engine::KeyCode::RightArrow);
  // Holding the key for thirty steps gives the steering time to reach its full lock of 43 degrees.
  Step(30);
  EXPECT_NEAR(car.wheels[0]->steerAngle, 43.0f, 0.5f);
  // High up and without gravity, neither the ground nor a fall disturbs the speed set next.
  car.body->SetUseGravity(false);
  car.body->SetPosition({0.0f, 50.0f, 0.0f});
  // The body works in metres per second, so the 20 mph are converted here. The controller reports
  // its currentSpeed in mph again.
  car.body->SetVelocity({0.0f, 0.0f, 20.0f / VehicleController2017::MphPerMetrePerSecond});
  Step(2);
  EXPECT_NEAR(car.controller->currentSpeed, 20.0f, 0.3f);
  // Half of the full lock at 20 mph: 43 × 0.5 = 21.5.
  EXPECT_NEAR(car.wheels[0]->steerAngle, 21.5f, 0.5f);
  EXPECT_EQ(car.wheels[0]->steerAngle, car.wheels[1]->steerAngle);
  EXPECT_EQ(car.wheels[2]->steerAngle, 0.0f);
}

TEST_F(TemplateObjectsTest, TheOlderCarBrakesAndLightsByItsThrottle) {
  OldCar car = BuildOldCar();
  GameObject* lamp = GameObject::Create("BrakeLight");
  auto* brake = lamp->AddComponent<engine::Light>();
  car.controller->brakeLights.emplace_back(brake);
  Step(5);
  const float power = car.controller->enginePower;
  // The holding brake is a fifth of the engine power and leaves the brake light dark. Only the
  // brake key, pressed below, applies the full power and lights the lamp.
  EXPECT_EQ(car.wheels[0]->brakeTorque, power / 5.0f);  // no throttle: held
  EXPECT_EQ(brake->intensity(), 0.0f);
  engine::VirtualInput input;
  input.Press(engine::KeyCode::Space);
  Step(2);
  EXPECT_EQ(car.wheels[3]->brakeTorque, power);
  EXPECT_EQ(brake->intensity(), 1.0f);
  input.Release(engine::KeyCode::Space);
  input.Press(engine::KeyCode::UpArrow);
  Step(40);
  EXPECT_EQ(car.wheels[0]->brakeTorque, 0.0f);
  // A lower bound is enough here, since the test is about which wheels drive: the rear pair gets
  // torque and the front pair none.
  EXPECT_GT(car.wheels[2]->motorTorque, 0.5f * power);
  EXPECT_EQ(car.wheels[0]->motorTorque, 0.0f);
}

TEST_F(TemplateObjectsTest, TheEngineSoundRisesWithTheRevsAndTheSkidMarkBendsIt) {
  OldCar car = BuildOldCar();
  auto* drift = GameObject::Create("DriftManager")->AddComponent<DriftManager>();
  drift->driftMode = 1;
  auto* skid = car.wheels[3]->gameObject()->AddComponent<SkidMarks>();
  skid->CorrespondingCollider = car.wheels[3];
  Step();
  // The test assigns neither reference: the skid component has found the car's audio and the drift
  // manager by itself by the end of the first step.
  EXPECT_EQ(skid->vehicleAudio.Get(), car.audio);
  EXPECT_EQ(skid->manager.Get(), drift);
  // Revs, multiplier and control are reset before the step, so that the pitch read next is the one
  // at idle.
  car.controller->Revs = 0.0f;
  car.audio->pitchMultiplier = 1.0f;
  car.controller->canControll = false;
  Step();
  EXPECT_NEAR(car.audio->audioSource->pitch(), 0.4343f, 0.01f);
  EXPECT_TRUE(car.audio->audioSource->isPlaying());
  EXPECT_FALSE(skid->isDrifting);  // a wheel standing still does not skid
  EXPECT_EQ(car.audio->pitchMultiplier, 1.0f);

  GameObject* markObject = GameObject::Create("SkidMark");
  markObject->AddComponent<engine::MeshFilter>();
  auto* mark = markObject->AddComponent<engine::MeshRenderer>();
  skid->skidMarkTemplate = mark;
  for (int i = 0; i < 10; ++i) {
    // Set again before each step, because tyre grip would otherwise eat up the slide. The vertical
    // speed is kept, so that the car goes on resting on its wheels.
    car.body->SetVelocity({6.0f, car.body->velocity().y, 0.0f});  // sliding sideways
    Step();
  }
  EXPECT_TRUE(skid->isDrifting);
  EXPECT_TRUE(mark->enabled());
  // One skidding wheel is enough to raise the flags of the shared drift manager.
  EXPECT_TRUE(drift->isDrifting);
  EXPECT_TRUE(drift->isDriftingTemp);
  EXPECT_GT(car.audio->pitchMultiplier, 1.3f);  // towards 1.4 at 10 per second
  // The upper bound shows that the multiplier does not overshoot its target.
  EXPECT_LE(car.audio->pitchMultiplier, 1.4f);
  // The mark lies on the ground under the wheel: a radius above the hit point.
  EXPECT_NEAR(mark->transform()->position().y, car.wheels[3]->radius, 0.05f);
}

TEST_F(TemplateObjectsTest, TheOlderCarShiftsUpAfterTheShiftDelayAndHoldsFirstWhileReversing) {
  OldCar car = BuildOldCar();
  car.controller->canControll = false;
  car.body->SetUseGravity(false);
  car.body->SetPosition({0.0f, 50.0f, 0.0f});
  // Renews the speed before each step, so that the gear logic sees a constant speed for the given
  // number of frames.
  auto fly = [&](float mph, int frames) {
    for (int i = 0; i < frames; ++i) {
      car.body->SetVelocity({0.0f, 0.0f, mph / VehicleController2017::MphPerMetrePerSecond});
      Step();
    }
  };
  fly(45.0f, 5);  // 0.15 of the gear span: above the first gear's tenth
  // Gears count from 0. After 5 frames the shift is only pending: the gear is unchanged, but the
  // volume has already dropped. The 15 frames that follow complete it and bring the volume back,
  // so at 0.02 s a step the delay lies between 0.1 s and 0.4 s.
  EXPECT_EQ(car.controller->currentGear, 0);
  EXPECT_EQ(car.audio->audioSource->volume(), VehicleController2017::UpshiftVolume);
  fly(45.0f, 15);
  EXPECT_EQ(car.controller->currentGear, 1);
  EXPECT_EQ(car.audio->audioSource->volume(), 1.0f);
  // A negative forward speed counts as reversing and brings the car back to first gear within 5
  // frames.
  fly(-20.0f, 5);
  EXPECT_TRUE(car.controller->reversing);
  EXPECT_EQ(car.controller->currentGear, 0);
}

// ---- showroom camera and bomb ----

TEST_F(TemplateObjectsTest, TheShowroomCameraOrbitsItsTargetAndClampsItsHeight) {
  GameObject* target = GameObject::Create("Car");
  target->transform()->SetPosition({2.0f, 0.0f, 3.0f});
  auto* orbit = GameObject::Create("Showroom")->AddComponent<Tarn_ShowroomCamera>();
  orbit->target = target->transform();
  // Starts beyond the upper limit, so that one second of orbiting must bring it back to 35.
  orbit->orbitY = 80.0f;
  Seconds(1.0f, kStep);
  EXPECT_NEAR(orbit->orbitX, 5.0f, 0.01f);
  EXPECT_EQ(orbit->orbitY, 35.0f);
  const glm::vec3 at = orbit->transform()->position();
  EXPECT_NEAR(glm::distance(at, target->transform()->position()), 8.0f, 1e-3f);
  EXPECT_GT(at.y, 0.0f);

  // Switched off so that the drag alone moves the camera. The ten steps after the drag confirm
  // that orbitX then stays where it is.
  orbit->ToggleAutoRotation(false);
  engine::ui::PointerEventData drag(nullptr);
  drag.delta = {10.0f, 50.0f};
  orbit->OnDrag(drag);
  // A drag counts 0.2 degrees per unit: orbitX goes from 5 to 5 + 10 × 0.2 = 7, and orbitY from 35
  // to 35 - 50 × 0.2 = 25, as dragging with positive y lowers the angle.
  EXPECT_NEAR(orbit->orbitX, 7.0f, 0.01f);
  EXPECT_NEAR(orbit->orbitY, 25.0f, 0.01f);
  Step(10);
  EXPECT_NEAR(orbit->orbitX, 7.0f, 0.01f);

  // Pairs of input and expected result for the limits 5 and 35, including inputs beyond a full
  // turn.
  const std::pair<float, float> angles[] = {{-400.0f, 5.0f}, {400.0f, 35.0f}, {20.0f, 20.0f}, {-10.0f, 5.0f}};
  for (const auto& [in, out] : angles) EXPECT_EQ(Tarn_ShowroomCamera::ClampAngle(in, 5.0f, 35.0f), out) << in;
}

TEST_F(TemplateObjectsTest, ABombStartsOffAndBeepsFasterAsItsHealthDrops) {
  CarParts car = SpawnCar({0.0f, 0.6f, 0.0f});
  GameObject* bombObject = GameObject::Create("Bomb");
  bombObject->transform()->SetParent(car.root->transform(), false);
  bombObject->AddComponent<engine::Light>();
  auto* bomb = bombObject->AddComponent<Tarn_Bomb>();
  // Adding the component is enough to switch the object off. Its audio source exists and its light
  // is dark before any step has run.
  EXPECT_FALSE(bombObject->activeSelf());
  ASSERT_TRUE(bomb->bombTimerAudioSource);
  EXPECT_EQ(bomb->bombTimerAudioSource->gameObject()->name(), Tarn_Bomb::AudioSourceName);
  EXPECT_EQ(bomb->bombLight->intensity(), 0.0f);
  // An inactive object is not updated, so the timer must still be at 0 after ten steps.
  Step(10);
  EXPECT_EQ(bomb->bombTimer, 0.0f);

  bombObject->SetActive(true);
  car.playerHandler->bombTriggered = true;
  car.playerHandler->bombHealth = 0.0f;  // five beeps a second
  Step(5);
  // The timer counts in beeps: 5 steps × 0.02 s × 5 beeps a second = 0.5. Five more steps bring it
  // to 1, where it starts again from 0.
  EXPECT_NEAR(bomb->bombTimer, 0.5f, 1e-4f);
  EXPECT_GT(bomb->bombLight->intensity(), 0.0f);
  Step(5);
  EXPECT_EQ(bomb->bombTimer, 0.0f);  // a full period: the beep restarts it
}

// ---- ball, wheel table and utilities ----

TEST_F(TemplateObjectsTest, ABallTakesAColourOfItsListOnItsOwnMaterial) {
  auto shared = engine::Material::Create("Lit");
  GameObject* go = GameObject::Create("Ball");
  go->AddComponent<engine::MeshFilter>();
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  auto* ball = go->AddComponent<Ball>();
  ball->material = shared;
  ball->meshRenderer = renderer;
  // With a single entry the choice of colour is certain, whichever way it is made.
  ball->colorList = {engine::Color::red()};
  Step();
  // The ball must colour a copy. Writing to the shared material would recolour each object that
  // uses it.
  ASSERT_NE(renderer->sharedMaterial(), shared);
  EXPECT_EQ(renderer->sharedMaterial()->GetColor("_BaseColor"), engine::Color::red());
  EXPECT_NE(shared->GetColor("_BaseColor"), engine::Color::red());
  ball->colorList.clear();
  // An empty list offers nothing to pick, so the call has to end with a log entry instead of
  // reading an element.
  ball->ChangeColor();
  EXPECT_TRUE(log().Contains("[Ball] No colours to choose from"));
}

TEST_F(TemplateObjectsTest, TheWheelTableIsReadFromItsAsset) {
  const auto table = Tarn_Wheels::Instance();
  ASSERT_TRUE(table);
  // Calling front() on an empty list is undefined, so the test has to stop here if nothing was
  // loaded.
  ASSERT_FALSE(table->wheels.empty());
  EXPECT_TRUE(table->wheels.front().unlocked);
  EXPECT_EQ(table->wheels.front().price, 0);
  // A second call returns the same table, so a change made through one reference is seen through
  // the other.
  EXPECT_EQ(Tarn_Wheels::Instance(), table);
}

TEST_F(TemplateObjectsTest, TheAngleBetweenTwoHeadingsIsTheShorterTurn) {
  struct Case {
    float from, to, angle;
  };
  // The result is signed, and positive when the heading grows. From 350 to 10 the plain difference
  // is -340, and a full turn added gives 20. A half turn is equally long both ways, and the table
  // expects +180.
  const Case cases[] = {{0.0f, 90.0f, 90.0f},
                        {90.0f, 0.0f, -90.0f},
                        {350.0f, 10.0f, 20.0f},
                        {10.0f, 350.0f, -20.0f},
                        {0.0f, 180.0f, 180.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Tarn_CalculateAngle::CalculateAngle(engine::Euler(0.0f, c.from, 0.0f),
                                                    engine::Euler(0.0f, c.to, 0.0f)),
                c.angle, 1e-3f)
        << c.from << " to " << c.to;
  }
}

TEST_F(TemplateObjectsTest, LightmapsAreCopiedRendererByRendererAndBoundsAreJoined) {
  auto make = [](const char* name, glm::vec3 at, int lightmap) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::MeshFilter>();
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetLightmapIndex(lightmap);
    return go;
  };
  GameObject* source = make("Source", {0.0f, 0.0f, 0.0f}, 3);
  GameObject* target = make("Target", {10.0f, 0.0f, 0.0f}, -1);
  // The child gives the target two renderers against one in the source. Only the first pair is
  // copied, and the surplus is logged.
  make("Extra", {0.0f, 0.0f, 0.0f}, 7)->transform()->SetParent(target->transform());
  Tarn_SetLightmapsManually::AlignLightmaps(source, target);
  EXPECT_EQ(target->GetComponent<engine::MeshRenderer>()->lightmapIndex(), 3);
  EXPECT_TRUE(log().Contains(
      "[Tarn_SetLightmapsManually] 1 source and 2 target renderers: the extra ones are left alone"));

  // With no renderer there are no bounds to join, and the centre falls back to the origin.
  EXPECT_EQ(Tarn_GetBounds::GetBoundsCenter(GameObject::Create("Empty")), glm::vec3(0.0f));
  const engine::Bounds box({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  const engine::Bounds far({5.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  // A box contains itself, so touching faces count as inside. The far box spans x from 4 to 6,
  // clear of the first one, which ends at 1.
  EXPECT_TRUE(Tarn_BoundsExtension::ContainBounds(*source->transform(), box, box));
  EXPECT_FALSE(Tarn_BoundsExtension::ContainBounds(*source->transform(), box, far));
}

}  // namespace
}  // namespace tarn
