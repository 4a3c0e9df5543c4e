/*
 * Puts a traffic car on a small three-lane road, steps the game world and checks how its states
 * drive speed, lights, sound, wheels and lane. SpawnCar links the lanes, instantiates the template
 * on the middle one and, by default, adds a caller for the car's late update, without which the
 * car stays in its accelerating state. Blocks on the traffic layer stand in for other cars. Time
 * moves in frames of 0.02 s, so the frame counts decide on which side of a timer a check falls.
 * Tests that spawn a car per table row recreate the app and call SetUp again themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/world/Tarn_LightBox.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/lanecar/CarStates.h"
#include "game/traffic/lanecar/LaneStateCarTemplate.h"
#include "game/traffic/lanecar/TrafficCar.h"
#include "game/traffic/lanecar/TrafficSignals.h"
#include "game/traffic/lanecar/TrafficSound.h"
#include "game/traffic/lanecar/TrafficWheel.h"
#include "game/traffic/sensors/Casters.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Stands in for the caller the game does not have: runs the car's late update each frame.
class LateUpdateCaller : public engine::Component {
 public:
  engine::Ref<TrafficCar> car;
  void LateUpdate() override {
    // The reference reads as null once the car is destroyed, so a caller that outlives its car
    // does nothing.
    if (TrafficCar* c = car.Get()) c->CarLateUpdate();
  }
};

class LaneStateCarTest : public test::AppFixture {
 protected:
  static constexpr float kStep = 0.02f;  // s, one physics step per frame
  static constexpr float kLaneWidth = LaneStateCarTemplate::LaneWidth;

  // gtest calls this once per test. A test that calls Recreate between table rows has to call it
  // again, or LoadTemplate would depend on a registration made for the previous app.
  void SetUp() override { LaneStateCarTemplate::RegisterTemplate(); }

  // The car on the middle of three lanes (x = -3.5, 0, 3.5), driving along +z.
  TrafficCar* SpawnCar(bool driven = true) {
    // Lanes are numbered from the left: index 0 gives (0 - 1) * 3.5 = -3.5, index 1 gives 0 and
    // index 2 gives 3.5. The expected lanes in the tests use the same numbering.
    for (int i = 0; i < 3; ++i) {
      GameObject* marker = GameObject::Create("Lane" + std::to_string(i));
      marker->transform()->SetPosition({(static_cast<float>(i) - 1.0f) * kLaneWidth, 0.0f, 0.0f});
      lanes[static_cast<std::size_t>(i)] = marker->AddComponent<LinesData>();
    }
    // Neighbours are linked in both directions. The outer sides of lanes 0 and 2 are not set, so
    // the road ends there.
    lanes[1]->leftLine = lanes[0];
    lanes[1]->rightLine = lanes[2];
    lanes[0]->rightLine = lanes[1];
    lanes[2]->leftLine = lanes[1];
    const engine::Template* source = engine::Resources::LoadTemplate(LaneStateCarTemplate::Path);
    // An ASSERT cannot be used here: it returns without a value, and this function returns a
    // pointer.
    EXPECT_NE(source, nullptr);
    GameObject* root = engine::Instantiate(*source);
    auto* car = root->GetComponent<TrafficCar>();
    // The lane is handed over after the links are made and before the first frame, so the car
    // starts with its neighbours in place.
    car->SetLinesSetting(lanes[1]);
    if (driven) GameObject::Create("Caller")->AddComponent<LateUpdateCaller>()->car = car;
    return car;
  }
  // A static block on the traffic layer: `z` its near face, across `x`.
  GameObject* Block(const std::string& name, float x, float z, float length = 1.0f) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(engine::LayerMask::NameToLayer("TrafficCar"));
    // The collider is centred on its object, so half the length is added to put the near face at
    // `z`: z = 7 with length 1 centres it at 7.5 and fills 7 to 8. The height of 0.75 is half of
    // 1.5, which rests the box on the ground.
    go->transform()->SetPosition({x, 0.75f, z + length * 0.5f});
    go->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.5f, length});
    return go;
  }
  void Step(int frames = 1) { Frames(frames, kStep); }
  void StepSeconds(float seconds) { Seconds(seconds, kStep); }
  // Mean intensity of a group of lamps. With lamps that are either 0 or 1, a result of 1 means the
  // whole group is lit and 0 that it is dark. An empty group gives 0 / 0, a NaN that fails the
  // float comparisons, so a template that lost its lamps does not pass unnoticed.
  static float Intensity(const std::vector<engine::Ref<Tarn_LightBox>>& lights) {
    float sum = 0.0f;
    for (const auto& light : lights) sum += light->intensity;
    return sum / static_cast<float>(lights.size());
  }

  // Not owned: the components belong to the lane objects. SpawnCar fills the array again, so after
  // Recreate the old pointers must not be used before the next spawn.
  std::array<LinesData*, 3> lanes{};
};

// ---- content ----

TEST_F(LaneStateCarTest, TheTemplateCarriesTheWholeCarAndNoPoolListsIt) {
  // No frame is stepped here, so the values read are those that creation and SetLinesSetting leave
  // behind.
  TrafficCar* car = SpawnCar(false);
  engine::Rigidbody* body = car->rig.Get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::Interpolate);
  EXPECT_FLOAT_EQ(body->mass(), 1500.0f);
  EXPECT_FLOAT_EQ(body->drag(), 1.0f);
  EXPECT_FLOAT_EQ(body->maxAngularVelocity(), 2.5f);
  // What stays free is travel along x and z and turning about the vertical axis, enough for
  // driving and changing lanes.
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezePositionY |
                                     engine::RigidbodyConstraints::FreezeRotationX |
                                     engine::RigidbodyConstraints::FreezeRotationZ);
  ASSERT_NE(car->BodyCollider(), nullptr);
  // This is the layer Block uses too, so a spawned car and a block are told apart by their
  // components and not by layer.
  EXPECT_EQ(car->BodyCollider()->gameObject()->layer(), engine::LayerMask::NameToLayer("TrafficCar"));
  for (Vistel::Caster* caster : {car->forwardCaster.Get(), car->LeftCaster(), car->RightCaster()}) {
    ASSERT_NE(dynamic_cast<Vistel::BoxCaster*>(caster), nullptr);
    EXPECT_TRUE(caster->isSortedByDistance());
  }
  const TrafficSignals* signals = car->trafficSignals.Get();
  ASSERT_NE(signals, nullptr);
  EXPECT_EQ(signals->allLights.size(), 8u);
  EXPECT_EQ(car->trafficWheel->wheels.size(), 4u);
  EXPECT_NE(car->trafficSounds->engineSound, nullptr);
  // m/s, copied from the settings asset when the car is created.
  ASSERT_NE(car->settingsData, nullptr);
  EXPECT_FLOAT_EQ(car->maximumSpeed, car->settingsData->MaxSpeed());
  EXPECT_FLOAT_EQ(car->minSpeed, car->settingsData->MinSpeed());
  EXPECT_FLOAT_EQ(car->brakeForce, car->settingsData->BrakeForce());
  EXPECT_GT(car->maximumSpeed, car->minSpeed);
  // 40 m/s is 144 km/h, which leaves room for a plausible traffic speed in m/s.
  EXPECT_LT(car->maximumSpeed, 40.0f);  // a km/h figure would be far above it
  EXPECT_FLOAT_EQ(car->lineXPosition, 0.0f);
  for (const std::string& path : TrafficTemplateBuilder::TemplatePaths())
    EXPECT_NE(path, LaneStateCarTemplate::Path);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(LaneStateCarTest, TheFirstUpdateStartsAcceleratingAndBuildsTheEngineVolume) {
  TrafficCar* car = SpawnCar(false);
  // One frame is enough for the first update to enter the accelerating state and for the sound to
  // create its volume and source.
  Step();
  EXPECT_EQ(car->currentState, CarState::Accelerating);
  EXPECT_FLOAT_EQ(car->currentSpeed, CarAcceleratingState::EntrySpeed);
  EXPECT_TRUE(car->trafficSignals->NeedLights);

  const TrafficSound* sound = car->trafficSounds.Get();
  ASSERT_TRUE(sound->isInitialize);
  const engine::BoxCollider* volume = sound->triggerCollider.Get();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger());
  EXPECT_EQ(volume->gameObject()->name(), "TriggerVolume");
  EXPECT_EQ(volume->gameObject()->layer(), engine::LayerMask::NameToLayer("TrafficCarVolume"));
  const glm::vec3 body = LaneStateCarTemplate::BodySize;
  EXPECT_NEAR(volume->size().x, body.x * 1.5f, 1e-4f);
  // The volume is four body lengths long, so its half length is two body lengths. That is where
  // the `body.z * 2.0f` in the centre below comes from.
  EXPECT_NEAR(volume->size().z, body.z * 4.0f, 1e-4f);
  // The volume reaches ahead of the car: its rear 0.3 m in front of the body's.
  EXPECT_NEAR(volume->center().z, body.z * 2.0f - body.z * 0.5f - 0.3f, 1e-4f);
  const engine::AudioSource* engineSource = sound->engineSoundSource.Get();
  ASSERT_NE(engineSource, nullptr);
  EXPECT_EQ(engineSource->gameObject()->name(), "Engine Sound");
  EXPECT_TRUE(engineSource->isPlaying());
  EXPECT_TRUE(engineSource->loop());
  EXPECT_FLOAT_EQ(engineSource->pitch(), 1.5f);
  EXPECT_FLOAT_EQ(engineSource->maxDistance(), 5.0f);
}

// ---- the machine ----

TEST_F(LaneStateCarTest, TheStoppedStateIsNotRegisteredAndTheFirstRegistrationStays) {
  TrafficCar* car = SpawnCar(false);
  Step();
  CarStateMachine& machine = *car->CarStateMachine();
  ICarState* accelerating = machine.Find<CarAcceleratingState>();
  ASSERT_EQ(machine.currentState(), accelerating);
  EXPECT_EQ(machine.Find<CarStoppedState>(), nullptr);
  // Set by hand because the lights are already off while accelerating. Without it the Off checked
  // below could not show that the state's exit ran.
  car->signalsOn = SignalsOn::Back;

  // The current state is exited before the lookup fails, which is why its signals go off although
  // it remains the current one.
  machine.TransitionToState<CarStoppedState>();
  EXPECT_TRUE(log().Contains("Cant find state in _states CarStoppedState"));
  EXPECT_EQ(log().Errors().size(), 1u);
  // The state was exited (signals off) and stays current.
  EXPECT_EQ(machine.currentState(), accelerating);
  EXPECT_EQ(car->signalsOn, SignalsOn::Off);
  EXPECT_EQ(car->currentState, CarState::Accelerating);

  // A second state of a type already held is dropped: the 1 s wait set here must not replace the 5
  // s of the registered brake state.
  auto second = std::make_unique<CarBrakeState>();
  second->_waitTime = 1.0f;
  machine.RegisterState(std::move(second));
  EXPECT_FLOAT_EQ(machine.Find<CarBrakeState>()->_waitTime, 5.0f);

  // Cleared so that the count below belongs to UnregisterState alone. It says the same line as the
  // failed transition, but not as an error.
  log().Clear();
  machine.UnregisterState<CarStoppedState>();
  EXPECT_TRUE(log().Errors().empty());
  EXPECT_EQ(log().Count("Cant find state in _states CarStoppedState"), 1u);
  // Removing the state that is current also clears the current pointer, so UpdateState has to cope
  // with null.
  machine.UnregisterState<CarAcceleratingState>();
  EXPECT_EQ(machine.currentState(), nullptr);
  machine.UpdateState();  // nothing current: nothing runs
}

TEST_F(LaneStateCarTest, WithoutACallerTheCarNeverLeavesAccelerating) {
  TrafficCar* car = SpawnCar(false);
  // This is 150 frames, longer than the 2 s in which a driven car reaches cruising, so the missing
  // late update is what holds it back.
  StepSeconds(3.0f);
  EXPECT_EQ(car->currentState, CarState::Accelerating);
  EXPECT_FLOAT_EQ(car->currentSpeed, CarAcceleratingState::EntrySpeed);
}

TEST_F(LaneStateCarTest, AnOpenRoadAcceleratesToCruising) {
  TrafficCar* car = SpawnCar();
  StepSeconds(2.0f);
  EXPECT_EQ(car->currentState, CarState::Cruising);
  const glm::vec3 velocity = car->rig->velocity();
  // The speed is read from the rigidbody and not from currentSpeed, so this also shows that the
  // state's speed reaches the physics.
  EXPECT_NEAR(velocity.z, car->maximumSpeed, 0.2f);
  EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
  EXPECT_GT(car->transform()->position().z, 10.0f);
  EXPECT_NE(car->trafficWheel->rotation, 0.0f);
}

// A car ahead in the lane: the car brakes with its brake lights on; once 5 s have
// passed with the car still there it changes lane, the left one first when free.
TEST_F(LaneStateCarTest, ABrakeThatTimesOutChangesLaneLeftFirst) {
  struct Case {
    const char* name;
    bool leftBlocked, rightBlocked, leftLaneMissing;
    int expectedLane;  // -1: none taken
  };
  for (const Case c :
       {Case{"both free", false, false, false, 0}, Case{"left taken", true, false, false, 2},
        Case{"no left lane", false, false, true, 2}, Case{"both taken", true, true, false, -1}}) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh world, or the blocks and the car of the previous row would still
    // stand on the road.
    Recreate(DefaultOptions());
    SetUp();
    TrafficCar* car = SpawnCar();
    // Cut after SpawnCar, which makes the link. The car already has its lane by then, so the
    // missing neighbour has to be noticed when the lane change looks for it.
    if (c.leftLaneMissing) lanes[1]->leftLine = nullptr;
    Block("Ahead", 0.0f, 7.0f);
    // The side blocks fill z = -1 to 2, next to where the car starts, and so occupy the
    // neighbouring lane at the height of the car.
    if (c.leftBlocked) Block("Left", -kLaneWidth, -1.0f, 3.0f);
    if (c.rightBlocked) Block("Right", kLaneWidth, -1.0f, 3.0f);
    // The times add up around the 5 s wait: 0.1 s here, then 0.5 s and 4.3 s make 4.9 s, and the
    // last 0.2 s makes 5.1 s. Braking starts within the first 0.1 s, so the timeout falls between
    // the last two checks.
    Step(5);
    EXPECT_EQ(car->currentState, CarState::Braking);
    EXPECT_EQ(car->signalsOn, SignalsOn::Back);
    EXPECT_FLOAT_EQ(Intensity(car->trafficSignals->brakeLights), 1.0f);
    EXPECT_FLOAT_EQ(Intensity(car->trafficSignals->headLights), 0.0f);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(car->currentSpeed, 0.0f);
    StepSeconds(4.3f);
    EXPECT_EQ(car->currentState, CarState::Braking);  // 4.9 s: still waiting
    StepSeconds(0.2f);
    if (c.expectedLane < 0) {
      // Nowhere to go: back to braking, and round again.
      EXPECT_EQ(car->currentState, CarState::Braking);
      EXPECT_EQ(car->RoadLineSettings(), lanes[1]);
      continue;
    }
    EXPECT_EQ(car->currentState, CarState::ChangeLine);
    EXPECT_EQ(car->RoadLineSettings(), lanes[static_cast<std::size_t>(c.expectedLane)]);
    // The target x follows the new lane: lane 0 gives (0 - 1) * 3.5 = -3.5 and lane 2 gives 3.5.
    EXPECT_FLOAT_EQ(car->lineXPosition, (static_cast<float>(c.expectedLane) - 1.0f) * kLaneWidth);
    const auto* state = car->CarStateMachine()->Find<CarChangeLineState>();
    EXPECT_EQ(state->isLeftMoving, c.expectedLane == 0);
    EXPECT_EQ(state->isRightMoving, c.expectedLane == 2);
    // The indicator is checked a frame after the transition, once the lane-changing state has had
    // an update.
    Step();
    EXPECT_EQ(car->signalsOn, c.expectedLane == 0 ? SignalsOn::Left : SignalsOn::Right);
  }
}

TEST_F(LaneStateCarTest, TheObstacleGoingAwayEndsTheBrake) {
  TrafficCar* car = SpawnCar();
  GameObject* ahead = Block("Ahead", 0.0f, 7.0f);
  Step(5);
  ASSERT_EQ(car->currentState, CarState::Braking);
  // The block goes about 0.1 s into the brake, so a car accelerating again three frames later
  // cannot have waited out the 5 s.
  engine::Destroy(ahead);
  Step(3);
  EXPECT_EQ(car->currentState, CarState::Accelerating);
  EXPECT_FLOAT_EQ(Intensity(car->trafficSignals->brakeLights), 0.0f);
}

// ---- contacts and the crash ----

TEST_F(LaneStateCarTest, ContactsWithThePlayerOrAnotherCarCrashIt) {
  struct Case {
    const char* name;
    const char* tag;
    bool otherCar;
    bool crashes;
  };
  // The player is known by its tag, another traffic car by its component: the wall has the same
  // tag as the traffic car and does not cause a crash.
  for (const Case c : {Case{"player", "Player", false, true}, Case{"traffic car", "Untagged", true, true},
                       Case{"road", "Road", false, false}, Case{"wall", "Untagged", false, false}}) {
    SCOPED_TRACE(c.name);
    Recreate(DefaultOptions());
    SetUp();
    TrafficCar* car = SpawnCar(false);
    Step();
    // Starts as true so that a road contact, which clears it, can be told from the contacts that
    // leave it alone.
    car->isBorderCollision = true;
    GameObject* other = GameObject::Create("Other");
    other->SetTag(c.tag);
    GameObject* part = GameObject::Create("Bumper");
    // The collider sits on a child while the TrafficCar is on the parent, so the search for the
    // component has to climb from the collider that was hit.
    part->transform()->SetParent(other->transform(), false);
    auto* collider = part->AddComponent<engine::BoxCollider>();
    if (c.otherCar) other->AddComponent<TrafficCar>();
    part->SetTag(c.tag);
    engine::Collision collision;
    // No rigidbody is given, so the other side must be identified through its collider.
    collision.SetOther(collider, nullptr);
    car->OnCollisionEnter(collision);
    EXPECT_EQ(car->currentState, c.crashes ? CarState::Crashed : CarState::Accelerating);
    EXPECT_EQ(car->signalsOn, c.crashes ? SignalsOn::All : SignalsOn::Off);
    EXPECT_EQ(car->isBorderCollision, std::string(c.tag) != "Road");
  }
}

TEST_F(LaneStateCarTest, ACrashedCarRecoversAfterTwoSecondsWithNothingAhead) {
  TrafficCar* car = SpawnCar();
  Step(3);
  ASSERT_EQ(car->currentState, CarState::Accelerating);
  // Hit while still gaining speed: the crash only ever slows the car.
  car->CarStateMachine()->TransitionToState<CarCrushedState>();
  // Compared frame by frame over 0.4 s, since a start and end value alone would miss a brief gain
  // in between.
  float speed = car->currentSpeed;
  for (int i = 0; i < 20; ++i) {
    Step();
    EXPECT_LE(car->currentSpeed, speed);
    speed = car->currentSpeed;
  }
  // 0.4 s in the loop and 1.5 s here make 1.9 s, just short of the 2 s the crash lasts. The next
  // 0.2 s takes it to 2.1 s.
  StepSeconds(1.5f);
  EXPECT_EQ(car->currentState, CarState::Crashed);
  EXPECT_LT(car->currentSpeed, car->maximumSpeed);
  StepSeconds(0.2f);
  EXPECT_EQ(car->currentState, CarState::Accelerating);
  EXPECT_EQ(car->CarStateMachine()->Find<CarCrushedState>()->time, 2.0f);  // ready for the next crash
  EXPECT_FLOAT_EQ(Intensity(car->trafficSignals->allLights), 0.0f);
}

TEST_F(LaneStateCarTest, ACrashedCarWithACarAheadStaysStopped) {
  TrafficCar* car = SpawnCar();
  Step();
  car->CarStateMachine()->TransitionToState<CarCrushedState>();
  // Far enough that the swept box starts clear of it: a box starting inside reports nothing.
  Block("Ahead", 0.0f, 6.0f);
  // A second longer than the recovery time, so it is the block and not the timer that keeps the
  // car crashed.
  StepSeconds(3.0f);
  EXPECT_EQ(car->currentState, CarState::Crashed);
  EXPECT_FLOAT_EQ(car->currentSpeed, 0.0f);
}

// ---- lights and wheels ----

TEST_F(LaneStateCarTest, IndicatorsBlinkHalfASecondOnAndHalfASecondOff) {
  TrafficCar* car = SpawnCar(false);
  Step();
  TrafficSignals& signals = *car->trafficSignals;
  // Given straight to the signals component. The car has no caller, so its states do not overwrite
  // the request while the blinking is sampled.
  signals.UpdateSignal(SignalsOn::Left);
  std::vector<float> samples;  // the left indicators every 0.1 s, from 0.04 s on (clear of the edges)
  Step(2);
  for (int i = 0; i < 25; ++i) {
    samples.push_back(Intensity(signals.signalLeftLights));
    Step(5);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Samples 0 to 4 lie at 0.04 to 0.44 s and are lit, 5 to 9 at 0.54 to 0.94 s and are dark, and
    // sample 10 at 1.04 s is lit again. The 25 samples cover five half periods.
    const bool on = (i / 5) % 2 == 0;
    EXPECT_FLOAT_EQ(samples[i], on ? 1.0f : 0.0f) << "at " << 0.04 + 0.1 * static_cast<double>(i) << " s";
  }
  EXPECT_FLOAT_EQ(Intensity(signals.signalRightLights), 0.0f);
  EXPECT_FLOAT_EQ(Intensity(signals.brakeLights), 0.0f);
}

TEST_F(LaneStateCarTest, EachSignalLightsItsOwnSet) {
  TrafficCar* car = SpawnCar(false);
  Step();
  TrafficSignals& signals = *car->trafficSignals;
  struct Case {
    SignalsOn state;
    float head, brake, right, left;
  };
  // Neighbouring rows must differ, because UpdateSignal ignores a state it already has. Each row
  // after the first also checks that the set before it went dark. Left is covered by the blinking
  // test.
  for (const Case c : {Case{SignalsOn::Front, 1, 0, 0, 0}, Case{SignalsOn::Back, 0, 1, 0, 0},
                       Case{SignalsOn::Right, 0, 0, 1, 0}, Case{SignalsOn::All, 1, 1, 1, 1},
                       Case{SignalsOn::Off, 0, 0, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    signals.UpdateSignal(c.state);
    // A single frame stays inside the first lit half second, so the indicators read 1 in the Right
    // and All rows.
    Step();
    EXPECT_FLOAT_EQ(Intensity(signals.headLights), c.head);
    EXPECT_FLOAT_EQ(Intensity(signals.brakeLights), c.brake);
    EXPECT_FLOAT_EQ(Intensity(signals.signalRightLights), c.right);
    EXPECT_FLOAT_EQ(Intensity(signals.signalLeftLights), c.left);
  }
  // An unchanged state leaves the lamps as they are; so does a car that wants no lights.
  signals.UpdateSignal(SignalsOn::Back);
  // A value no signal state writes, so it survives only if the repeated call leaves the lamps
  // untouched.
  signals.brakeLights[0]->intensity = 0.25f;
  signals.UpdateSignal(SignalsOn::Back);
  EXPECT_FLOAT_EQ(signals.brakeLights[0]->intensity, 0.25f);
  signals.NeedLights = false;
  signals.UpdateSignal(SignalsOn::Front);
  // The refused request is not remembered either: the state stays Back and does not become Front.
  EXPECT_EQ(signals.signalsOn, SignalsOn::Back);
  EXPECT_FLOAT_EQ(Intensity(signals.headLights), 0.0f);
  // Destroyed: every lamp off, and no blink turns one on again.
  signals.NeedLights = true;
  signals.UpdateSignal(SignalsOn::All);
  // Copied, because the list inside the component goes with it while the lamps themselves live on.
  const std::vector<engine::Ref<Tarn_LightBox>> lamps = signals.allLights;
  EXPECT_FLOAT_EQ(Intensity(lamps), 1.0f);
  engine::Destroy(&signals);
  // 1.2 s is more than a whole blink of 1 s, so a blink still running would have lit a lamp again
  // or had its chance to.
  StepSeconds(1.2f);
  EXPECT_EQ(car->trafficSignals.Get(), nullptr);
  EXPECT_FLOAT_EQ(Intensity(lamps), 0.0f);
}

TEST_F(LaneStateCarTest, WheelsTurnInTurnAndWrapPastAFullTurn) {
  GameObject* go = GameObject::Create("Wheels");
  auto* wheel = go->AddComponent<TrafficWheel>();
  std::vector<GameObject*> models;
  for (int i = 0; i < 4; ++i) {
    models.push_back(GameObject::Create("Wheel"));
    wheel->wheels.emplace_back(models.back()->transform());
  }
  // The rotation is one running total shared by the wheels: each adds its 1.5° and takes the sum,
  // so wheel 0 stands at 1.5° and wheel 3 at 6°.
  wheel->ChangeSpeed(10.0f);  // 1.5° a wheel
  EXPECT_FLOAT_EQ(wheel->rotation, 6.0f);
  EXPECT_NEAR(engine::EulerAngles(models[0]->transform()->localRotation()).x, 1.5f, 1e-3f);
  EXPECT_NEAR(engine::EulerAngles(models[3]->transform()->localRotation()).x, 6.0f, 1e-3f);
  // The part beyond 360 is thrown away and not carried over, which is why the result is 4.5 and
  // not 5.
  wheel->rotation = 359.0f;
  wheel->ChangeSpeed(10.0f);
  EXPECT_FLOAT_EQ(wheel->rotation, 4.5f);  // 360.5 is reset to 0, then three more steps
}

}  // namespace
}  // namespace tarn
