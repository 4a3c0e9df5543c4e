/*
 * Checks that the world is moved back along z in chunks of 500 units as the player's car drives
 * on, and that clients in one room keep track of the chunk the master is in. The single-client
 * tests build a scene in an offline room, place a car, run frames and compare chunk numbers,
 * positions and the shifts seen by a recording subscriber. The room tests run two clients, act
 * inside one of them through Do, then step the room until the network events have arrived. There
 * the master sends event 91 with an offset and event 92 with its chunk number, and the receiver
 * turns both into shifts of its own trackers. The order of building, joining and registering
 * matters, since it decides which shifts and answers a client sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/network/NetworkSetup.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/road/IFloatingOriginSubscriber.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::GameObject;

constexpr float kTolerance = 1e-3f;

// A subscriber that records its shifts and may act from inside them.
class RecordingSubscriber : public IFloatingOriginSubscriber {
 public:
  struct Shift {
    glm::vec3 offset;
    bool isNetworkShift;
  };
  void OnShift(const glm::vec3& offset, bool isNetworkShift) override {
    // Recorded before the hook runs, so when the hook starts a nested shift, this recorder lists
    // the outer shift first and the nested one after it.
    shifts.push_back({offset, isNetworkShift});
    if (onShift) onShift();
  }
  std::vector<Shift> shifts;
  std::function<void()> onShift;
};

// One driving scene: the registry, the floating origin and what it moves.
struct DrivingScene {
  // Plain pointers to objects that live in the engine's world. They are of no use once that world
  // is replaced, so a test that recreates the app has to build a new scene.
  Linker* linker = nullptr;
  Tarn_FixFloatingOrigin* origin = nullptr;
  GameObject* car = nullptr;

  // A scene object that moves with the world, at z.
  FloatingOriginTracker* Prop(const std::string& name, float z, bool ignoreNetworkShift = false) const {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({3.0f, 0.0f, z});
    auto* tracker = go->AddComponent<FloatingOriginTracker>();
    // The flag is set after AddComponent has returned, so it can only take effect through what the
    // tracker reads later, when a shift arrives.
    tracker->ignoreNetworkShift = ignoreNetworkShift;
    return tracker;
  }
  // The player's car, registered with the vehicle kit and moved with the world.
  GameObject* Car(float z) {
    Kestro_SceneManager* vehicles = Kestro_SceneManager::Instance();
    car = GameObject::Create("PlayerCar");
    car->transform()->SetPosition({0.0f, 0.5f, z});
    auto* controller = car->AddComponent<Kestro_CarController>();
    // Without a registered player car the origin has no position to watch and does not shift,
    // however far out other objects are; NoPlayerCarNoShift relies on that.
    vehicles->RegisterPlayer(controller, false);
    car->AddComponent<FloatingOriginTracker>();
    return car;
  }
  // Needs an earlier call to Car(), because car is null until then.
  float CarZ() const { return car->transform()->position().z; }
};

DrivingScene BuildDrivingScene() {
  DrivingScene scene;
  GameObject* root = GameObject::Create("Scene");
  scene.linker = root->AddComponent<Linker>();
  scene.origin = root->AddComponent<Tarn_FixFloatingOrigin>();
  return scene;
}

float Z(const engine::Component* c) { return c->transform()->position().z; }

// ---- one client in its offline room (always the master) ----

class FloatingOriginTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // The table test calls SetUp once per case, and each case expects only its own offsets in this
    // list.
    resetOffsets.clear();
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    Tick();
    // Being master matters to the tests that follow: a client that is not the master starts with
    // _blockChunkReset set, and a blocked client does not shift.
    ASSERT_TRUE(mp::Network::IsMasterClient());
    scene = BuildDrivingScene();
    resets = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
        [this](glm::vec3 offset) { resetOffsets.push_back(offset); });
  }

  DrivingScene scene;
  std::vector<glm::vec3> resetOffsets;
  // Kept as a member so that the subscription lasts as long as the test; a repeated SetUp replaces
  // it with one for the new scene.
  engine::Subscription resets;
};

// The band runs from -0.5 to 500 with both ends inside it. A car at 500.01 gives chunk 1 and a
// shift of -500, which leaves it at 0.01. A car at -0.51 gives chunk -1 and a shift of +500, which
// leaves it at 499.49. The half unit below zero keeps a car that has just been shifted back from
// 500 from being sent forward again by a small backward move.
TEST_F(FloatingOriginTest, TheWorldShiftsOnlyWhenTheCarLeavesTheBand) {
  struct Case {
    float carZ;
    int chunkId;    // after one frame
    float offsetZ;  // of every subscriber, 0 for none
  };
  const std::vector<Case> cases = {
      {500.0f, 0, 0.0f},     {-0.5f, 0, 0.0f},     {250.0f, 0, 0.0f},     {0.0f, 0, 0.0f},
      {500.01f, 1, -500.0f}, {-0.51f, -1, 500.0f}, {-300.0f, -1, 500.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carZ);
    // Each case starts from a fresh app, because the chunk number and the accumulated world offset
    // of the previous case would otherwise carry over. SetUp then has to be called by hand to join
    // the offline room and build the scene again.
    Recreate(DefaultOptions());
    SetUp();
    scene.Car(c.carZ);
    FloatingOriginTracker* prop = scene.Prop("Cone", 100.0f);
    RecordingSubscriber recorder;
    Tarn_FixFloatingOrigin::Register(&recorder);

    Tick();

    EXPECT_EQ(scene.origin->ChunkId, c.chunkId);
    EXPECT_EQ(scene.origin->MasterChunkId, c.chunkId) << "the master follows its own chunk";
    EXPECT_NEAR(scene.CarZ(), c.carZ + c.offsetZ, kTolerance);
    EXPECT_NEAR(Z(prop), 100.0f + c.offsetZ, kTolerance);
    EXPECT_NEAR(scene.origin->Service().CurrentWorldOffset().z, c.offsetZ, kTolerance);
    if (c.offsetZ == 0.0f) {
      EXPECT_TRUE(recorder.shifts.empty());
      EXPECT_TRUE(resetOffsets.empty());
    } else {
      ASSERT_EQ(recorder.shifts.size(), 1u);
      EXPECT_EQ(recorder.shifts[0].offset, glm::vec3(0.0f, 0.0f, c.offsetZ));
      EXPECT_FALSE(recorder.shifts[0].isNetworkShift);
      EXPECT_EQ(resetOffsets, std::vector<glm::vec3>{glm::vec3(0.0f, 0.0f, c.offsetZ)});
    }
    // The recorder goes out of scope at the end of this pass, and it was registered by address.
    Tarn_FixFloatingOrigin::Unregister(&recorder);
  }
}

// One frame takes off one chunk at most: 1700, 1200, 700, 200. The fourth frame finds the car
// inside the band and leaves it at 200, so three resets of -500 are raised and the chunk number
// ends at 3.
TEST_F(FloatingOriginTest, AFarCarComesBackOneChunkPerFrame) {
  scene.Car(1700.0f);
  std::vector<float> carAtReset;  // the car has not moved yet when the event is raised
  engine::Subscription before = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this, &carAtReset](glm::vec3) { carAtReset.push_back(scene.CarZ()); });

  for (float expected : {1200.0f, 700.0f, 200.0f, 200.0f}) {
    Tick();
    EXPECT_NEAR(scene.CarZ(), expected, kTolerance);
  }
  EXPECT_EQ(scene.origin->ChunkId, 3);
  EXPECT_EQ(resetOffsets, std::vector<glm::vec3>(3, glm::vec3(0.0f, 0.0f, -500.0f)));
  EXPECT_EQ(carAtReset, (std::vector<float>{1700.0f, 1200.0f, 700.0f}));
}

// The car at 600 causes one shift of -500, which takes the barrier from 100 to -400. The body's
// own position is checked as well as the ray casts, since a tracker with a Rigidbody has to move
// the body and not just the transform.
TEST_F(FloatingOriginTest, ABodyOnATrackerMovesWithItAndQueriesSeeItAtOnce) {
  GameObject* box = GameObject::Create("Barrier");
  box->transform()->SetPosition({0.0f, 0.0f, 100.0f});
  box->AddComponent<engine::BoxCollider>()->SetSize({4.0f, 1.0f, 4.0f});
  auto* body = box->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  auto* tracker = box->AddComponent<FloatingOriginTracker>();
  tracker->Rigidbody = body;
  scene.Car(600.0f);
  Tick();
  ASSERT_EQ(scene.origin->ChunkId, 1);

  EXPECT_NEAR(body->position().z, -400.0f, kTolerance);
  // No physics step has run since the shift: the query sees the synced transform.
  EXPECT_TRUE(engine::Physics::Raycast({0.0f, 10.0f, -400.0f}, {0.0f, -1.0f, 0.0f}, 20.0f));
  // The car now stands at z = 100 too, having come from 600, so this miss also depends on a car
  // built by Car() having nothing a ray can hit.
  EXPECT_FALSE(engine::Physics::Raycast({0.0f, 10.0f, 100.0f}, {0.0f, -1.0f, 0.0f}, 20.0f));
}

// The local chunk is z divided by 500 and rounded down, not towards zero: -0.1 and -500 both give
// -1, while -500.1 gives -2. The world chunk adds ChunkId, so with 4 these become 3, 3 and 2; the
// traffic chunk leaves it out. For 1e30 both results stop at the largest int, and adding the 4
// must not wrap that round.
TEST_F(FloatingOriginTest, ChunkOfALocalPosition) {
  scene.origin->ChunkId = 4;
  struct Case {
    float z;
    int chunk;
    int trafficChunk;
  };
  const Case cases[] = {{0.0f, 4, 0},
                        {499.9f, 4, 0},
                        {500.0f, 5, 1},
                        {-0.1f, 3, -1},
                        {-500.0f, 3, -1},
                        {-500.1f, 2, -2},
                        {1e30f, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(scene.origin->GetChunkIdFromWorldPosition({7.0f, 1.0f, c.z}), c.chunk);
    EXPECT_EQ(scene.origin->GetTrafficChunkIdFromWorldPosition({7.0f, 1.0f, c.z}), c.trafficChunk);
  }
}

// A peer's position moves by 500 for each chunk between the peer and this client: from chunk 7
// seen in chunk 5, z = 30 becomes 30 + 2 * 500 = 1030. Traffic chunks count from the master's
// chunk instead, so traffic chunk 1 with the master in 6 is world chunk 7, and z = 10 becomes
// 1010. The master's own traffic goes the other way: 1100 in traffic chunk 2 is 1100 - 1000 = 100.
TEST_F(FloatingOriginTest, NetworkPositionsAreTurnedIntoLocalOnes) {
  scene.origin->ChunkId = 5;
  scene.origin->MasterChunkId = 6;
  using O = Tarn_FixFloatingOrigin;
  struct Case {
    const char* name;
    glm::vec3 got;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"peer two chunks ahead", O::DeserializePosition(7, {1.0f, 2.0f, 30.0f}), {1.0f, 2.0f, 1030.0f}},
      {"peer in this chunk", O::DeserializePosition(5, {1.0f, 2.0f, 30.0f}), {1.0f, 2.0f, 30.0f}},
      {"peer behind", O::DeserializePosition(3, {0.0f, 0.0f, 30.0f}), {0.0f, 0.0f, -970.0f}},
      {"relative", O::GetRelativeWorldPosition(3), {0.0f, 0.0f, -1000.0f}},
      {"traffic", O::DeserializeTrafficPosition(1, {0.0f, 0.0f, 10.0f}), {0.0f, 0.0f, 1010.0f}},
      {"traffic in the master's chunk",
       O::DeserializeTrafficPosition(0, {2.0f, 1.0f, 10.0f}),
       {2.0f, 1.0f, 510.0f}},
      {"master's own traffic", O::ToLocalTrafficPosition(2, {3.0f, 4.0f, 1100.0f}), {3.0f, 4.0f, 100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(glm::distance(c.got, c.expected), 0.0f, kTolerance);
  }
  EXPECT_EQ(scene.origin->GetShiftOffset(true), glm::vec3(0.0f, 0.0f, -500.0f));
  EXPECT_EQ(scene.origin->GetShiftOffset(false), glm::vec3(0.0f, 0.0f, 500.0f));
}

// Five static calls are made with no instance, two for registration and three for conversion. The
// conversions must hand the input back unchanged, and all five together may log just one error.
TEST_F(FloatingOriginTest, WithoutAFloatingOriginPositionsStayAsTheyCameAndTheAbsenceIsSaidOnce) {
  engine::DestroyImmediate(scene.origin);
  ASSERT_EQ(Tarn_FixFloatingOrigin::Instance(), nullptr);
  RecordingSubscriber recorder;
  Tarn_FixFloatingOrigin::Register(&recorder);  // nothing to register with
  Tarn_FixFloatingOrigin::Unregister(&recorder);

  EXPECT_EQ(Tarn_FixFloatingOrigin::DeserializePosition(7, {1.0f, 2.0f, 30.0f}),
            glm::vec3(1.0f, 2.0f, 30.0f));
  EXPECT_EQ(Tarn_FixFloatingOrigin::DeserializeTrafficPosition(1, {0.0f, 0.0f, 10.0f}),
            glm::vec3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(Tarn_FixFloatingOrigin::ToLocalTrafficPosition(1, {0.0f, 0.0f, 10.0f}),
            glm::vec3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(log().Errors().size(), 1u);
}

TEST_F(FloatingOriginTest, AnUnusableChunkLengthFallsBackToTheDefault) {
  for (float zLimit : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
    log().Clear();
    // Holding construction open lets zLimit be set before the component checks it; by the time
    // EndConstruction returns, the value must have been replaced. NaN needs its own case because
    // an ordinary comparison such as zLimit <= 0 is false for it.
    app().world().BeginConstruction();
    GameObject* go = GameObject::Create("Origin");
    auto* origin = go->AddComponent<Tarn_FixFloatingOrigin>();
    origin->zLimit = zLimit;
    app().world().EndConstruction();
    EXPECT_EQ(origin->zLimit, Tarn_FixFloatingOrigin::DefaultZLimit);
    EXPECT_EQ(log().Errors().size(), 1u);
    engine::DestroyImmediate(go);
  }
}

TEST_F(FloatingOriginTest, WithUseResetOffNothingShifts) {
  scene.origin->UseReset = false;
  scene.Car(900.0f);
  FloatingOriginTracker* prop = scene.Prop("Cone", 100.0f);
  Frames(3);
  EXPECT_EQ(scene.origin->ChunkId, 0);
  EXPECT_NEAR(scene.CarZ(), 900.0f, kTolerance);
  EXPECT_NEAR(Z(prop), 100.0f, kTolerance);
  EXPECT_TRUE(resetOffsets.empty());
}

TEST_F(FloatingOriginTest, NoPlayerCarNoShift) {
  FloatingOriginTracker* prop = scene.Prop("Cone", 900.0f);
  Frames(3);
  EXPECT_EQ(scene.origin->ChunkId, 0);
  EXPECT_NEAR(Z(prop), 900.0f, kTolerance);
}

// Ten frames with the car at 650 would show a counter that rises without a shift, as the car stays
// outside the band in each of them. Once unblocked, a single frame does the one shift that is due,
// from 650 to 150.
TEST_F(FloatingOriginTest, ABlockedClientNeitherShiftsNorCountsChunks) {
  scene.origin->_blockChunkReset = true;
  scene.Car(650.0f);
  FloatingOriginTracker* prop = scene.Prop("Cone", 100.0f);
  Frames(10);
  EXPECT_EQ(scene.origin->ChunkId, 0) << "a chunk per frame would make every position it sends wrong";
  EXPECT_EQ(scene.origin->MasterChunkId, 0);
  EXPECT_NEAR(scene.CarZ(), 650.0f, kTolerance);
  EXPECT_NEAR(Z(prop), 100.0f, kTolerance);
  EXPECT_TRUE(resetOffsets.empty());

  scene.origin->_blockChunkReset = false;  // as the master's chunk does
  Tick();
  EXPECT_EQ(scene.origin->ChunkId, 1);
  EXPECT_NEAR(scene.CarZ(), 150.0f, kTolerance);
}

// Both handlers go, the fixture's and the one subscribed here, although their owners stay alive.
// Switching the component on again does not bring them back: the shift at 600 still happens, but
// nobody hears of it until they subscribe anew.
TEST_F(FloatingOriginTest, GoingInactiveDropsEveryResetRoadHandler) {
  GameObject* other = GameObject::Create("RoadPool");
  int calls = 0;
  engine::Subscription elsewhere =
      Tarn_FixFloatingOrigin::OnResetRoad().Subscribe([&](glm::vec3) { ++calls; });
  ASSERT_EQ(Tarn_FixFloatingOrigin::OnResetRoad().Count(), 2u);

  scene.origin->gameObject()->SetActive(false);
  EXPECT_FALSE(Tarn_FixFloatingOrigin::OnResetRoad().HasSubscribers());
  EXPECT_TRUE(other->activeSelf()) << "their owners are still alive";

  scene.origin->gameObject()->SetActive(true);
  scene.Car(600.0f);
  Tick();
  EXPECT_EQ(scene.origin->ChunkId, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(resetOffsets.empty());
}

// The first walk covers first, second, third, first. The first call removes second before its turn
// and adds late, third removes itself, and the repeated call of first adds late once more. The
// list is then first, first, late, late, so the next walk brings first to four shifts and late to
// two.
TEST_F(FloatingOriginTest, TheShiftWalksTheSubscribersAsTheyWereWhenItBegan) {
  RecordingSubscriber first, second, third, late;
  first.onShift = [&] {
    Tarn_FixFloatingOrigin::Unregister(&second);  // not moved by this shift
    Tarn_FixFloatingOrigin::Register(&late);      // moved from the next one on
  };
  second.onShift = [&] { Tarn_FixFloatingOrigin::Unregister(&second); };
  third.onShift = [&] { Tarn_FixFloatingOrigin::Unregister(&third); };  // itself: fine
  for (RecordingSubscriber* s : {&first, &second, &third}) Tarn_FixFloatingOrigin::Register(s);
  Tarn_FixFloatingOrigin::Register(&first);  // twice: moved twice

  scene.origin->Service().ShiftWorld({0.0f, 0.0f, -500.0f}, false, false);

  EXPECT_EQ(first.shifts.size(), 2u);
  EXPECT_TRUE(second.shifts.empty());
  EXPECT_EQ(third.shifts.size(), 1u);
  EXPECT_TRUE(late.shifts.empty());
  first.onShift = nullptr;
  scene.origin->Service().ShiftWorld({0.0f, 0.0f, -500.0f}, false, false);
  EXPECT_EQ(first.shifts.size(), 4u);
  EXPECT_EQ(late.shifts.size(), 2u) << "registered twice by the two walks of the first shift";
  EXPECT_EQ(third.shifts.size(), 1u);
  EXPECT_EQ(scene.origin->Service().CurrentWorldOffset(), glm::vec3(0.0f, 0.0f, -1000.0f));
}

// The walks nest as follows: outer is called and starts the inner walk, which calls outer, leaving
// and kept; the outer walk then resumes, skips leaving, which has just unregistered, and calls
// kept. Both shifts count towards the world offset, which stands at -1000 until the later shift of
// +1000 brings it back to zero. Registering leaving again afterwards must give it one call per
// shift, with no trace of its earlier entry.
TEST_F(FloatingOriginTest, AShiftFromInsideAShiftKeepsBothWalksToTheirRegistrations) {
  RecordingSubscriber outer, leaving, kept;
  FloatingOriginService& service = scene.origin->Service();
  outer.onShift = [&] {
    outer.onShift = nullptr;
    service.ShiftWorld({0.0f, 0.0f, -500.0f}, true, true);
  };
  leaving.onShift = [&] { Tarn_FixFloatingOrigin::Unregister(&leaving); };
  for (RecordingSubscriber* s : {&outer, &leaving, &kept}) Tarn_FixFloatingOrigin::Register(s);

  service.ShiftWorld({0.0f, 0.0f, -500.0f}, false, false);
  EXPECT_EQ(outer.shifts.size(), 2u);
  EXPECT_EQ(leaving.shifts.size(), 1u) << "unregistered by the inner walk, skipped by the outer one";
  ASSERT_EQ(kept.shifts.size(), 2u);
  EXPECT_TRUE(kept.shifts[0].isNetworkShift) << "the inner walk reaches it first";
  EXPECT_FALSE(kept.shifts[1].isNetworkShift);

  Tarn_FixFloatingOrigin::Register(&leaving);  // back, once
  leaving.onShift = nullptr;
  service.ShiftWorld({0.0f, 0.0f, 1000.0f}, false, false);
  EXPECT_EQ(outer.shifts.size(), 3u);
  EXPECT_EQ(leaving.shifts.size(), 2u);
  EXPECT_EQ(kept.shifts.size(), 3u);
  EXPECT_EQ(service.CurrentWorldOffset(), glm::vec3(0.0f));
  for (RecordingSubscriber* s : {&outer, &leaving, &kept}) Tarn_FixFloatingOrigin::Unregister(s);
  service.ShiftWorld({0.0f, 0.0f, -500.0f}, false, false);
  EXPECT_EQ(kept.shifts.size(), 3u) << "every registration gone";
}

TEST_F(FloatingOriginTest, ATrackerDestroyedByAnotherDuringTheShiftIsSkipped) {
  FloatingOriginTracker* doomed = nullptr;
  RecordingSubscriber killer;
  killer.onShift = [&] { engine::DestroyImmediate(doomed->gameObject()); };
  // Registered before the two props are created, so the walk reaches the killer first and the
  // doomed tracker is still waiting for its turn when it is destroyed.
  Tarn_FixFloatingOrigin::Register(&killer);
  doomed = scene.Prop("Doomed", 100.0f);
  FloatingOriginTracker* kept = scene.Prop("Kept", 100.0f);

  scene.origin->Service().ShiftWorld({0.0f, 0.0f, -500.0f}, false, false);
  EXPECT_NEAR(Z(kept), -400.0f, kTolerance);
  Tarn_FixFloatingOrigin::Unregister(&killer);
}

// ---- players in one room over the loopback hub ----

class FloatingOriginRoom : public test::GamesInRoom {
 public:
  FloatingOriginRoom() : GamesInRoom({"Ann", "Bo"}, [](std::size_t) { NetworkSetup::Apply(); }) {
    for (auto& app : apps) logs.push_back(std::make_unique<test::LogCapture>(*app));
  }
  DrivingScene& Build(std::size_t i) {
    // Sized for all the apps at once, so building a second scene does not move the first and the
    // references returned by Build stay valid.
    scenes.resize(apps.size());
    Do(i, [&] {
      scenes[i] = BuildDrivingScene();
      return 0;
    });
    return scenes[i];
  }
  Tarn_FixFloatingOrigin& Origin(std::size_t i) { return *scenes.at(i).origin; }
  template <class F>
  void Raise(std::size_t i, std::uint8_t code, mp::Value content, F&& extra) {
    // The event is raised directly on the network, past the sender's floating origin component, so
    // that component's ChunkId does not change. The callers use extra to run the frames that
    // deliver the event.
    Do(i, [&] { return mp::Network::RaiseEvent(code, std::move(content)); });
    extra();
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) Step();
  }

  std::vector<DrivingScene> scenes;
  std::vector<std::unique_ptr<test::LogCapture>> logs;
};

// Each time the master passes 500, event 91 moves the other client's world by -500, and event 92
// moves it by the change in chunk number times 500, here +500. The prop therefore ends each round
// at 100. This client has no car, so its own ChunkId stays 0 while MasterChunkId rises.
TEST(FloatingOriginRoomTest, AnotherPlayersTrackersStayThroughTheMastersShiftsWhileItsChunkRises) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Build(0);
  room.Do(0, [&] { return room.scenes[0].Car(100.0f); });
  DrivingScene& bo = room.Build(1);
  EXPECT_TRUE(room.Origin(1)._blockChunkReset);
  EXPECT_FALSE(room.Origin(0)._blockChunkReset) << "the master is never blocked";
  RecordingSubscriber recorder;
  FloatingOriginTracker* prop = room.Do(1, [&] {
    Tarn_FixFloatingOrigin::Register(&recorder);
    return bo.Prop("Cone", 100.0f);
  });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }))
      << "the master answers the request made on enable";
  EXPECT_FALSE(room.Origin(1)._blockChunkReset);
  EXPECT_EQ(room.Origin(1).MasterChunkId, 0);

  for (int chunk = 1; chunk <= 2; ++chunk) {
    room.Do(0, [&] {
      // Just past the band's end, so exactly one chunk is taken off and the car returns to z = 1,
      // ready for the next round.
      room.scenes[0].car->transform()->SetPosition({0.0f, 0.5f, 501.0f});
      return 0;
    });
    ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkId == chunk; }));
    EXPECT_EQ(room.Origin(0).ChunkId, chunk);
    EXPECT_NEAR(Z(prop), 100.0f, kTolerance) << "91 and 92 cancel out";
  }
  EXPECT_EQ(room.Origin(1).ChunkId, 0);
  ASSERT_EQ(recorder.shifts.size(), 5u) << "the answer to the request, then 91 and 92 twice";
  // Entry 0 is the answer to the request made on enable. After it, odd entries come from event 91
  // and even ones from event 92.
  for (std::size_t k = 1; k < 5; ++k) {
    EXPECT_TRUE(recorder.shifts[k].isNetworkShift);
    EXPECT_EQ(recorder.shifts[k].offset.z, k % 2 == 1 ? -500.0f : 500.0f);
  }
  room.Do(1, [&] {
    Tarn_FixFloatingOrigin::Unregister(&recorder);
    return 0;
  });
}

// The master reaches chunk 3 before the other client joins, so none of its earlier events can be
// the source. The answer alone must carry the difference: (3 - 0) * 500 = 1500 takes the cone from
// 100 to 1600, while the marker that ignores network shifts stays put.
TEST(FloatingOriginRoomTest, ALateJoinerIsAlignedToTheMastersChunkAndUnblocked) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  room.Build(0);
  room.Do(0, [&] { return room.scenes[0].Car(1700.0f); });
  room.Frames(3);
  ASSERT_EQ(room.Origin(0).ChunkId, 3);

  ASSERT_TRUE(room.Join(1, "road"));
  DrivingScene& bo = room.Build(1);
  auto [moving, fixed] = room.Do(1, [&] {
    return std::pair{bo.Prop("Cone", 100.0f), bo.Prop("Marker", 100.0f, /*ignoreNetworkShift=*/true)};
  });
  EXPECT_FALSE(room.Origin(1).MasterChunkReceived);
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }));
  EXPECT_EQ(room.Origin(1).MasterChunkId, 3);
  EXPECT_FALSE(room.Origin(1)._blockChunkReset);
  EXPECT_NEAR(Z(moving), 1600.0f, kTolerance);
  EXPECT_NEAR(Z(fixed), 100.0f, kTolerance);
}

// Two requests bring two answers of 2. The first shifts by (2 - 0) * 500 = 1000 and the second by
// (2 - 2) * 500 = 0, yet it still counts as a shift. A handler attached once per request would
// hear each answer twice and leave four entries instead of two.
TEST(FloatingOriginRoomTest, AComponentActiveBeforeTheRoomAsksAgainWithOneHandler) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  room.Build(0);
  room.Do(0, [&] { return room.scenes[0].Car(100.0f); });
  room.Do(0, [&] {
    room.Origin(0).ChunkId = room.Origin(0).MasterChunkId = 2;
    return 0;
  });
  DrivingScene& bo = room.Build(1);  // before joining: no handler, no request
  ASSERT_TRUE(room.Join(1, "road"));
  RecordingSubscriber recorder;
  room.Do(1, [&] {
    Tarn_FixFloatingOrigin::Register(&recorder);
    return 0;
  });
  room.Frames(20);
  EXPECT_FALSE(room.Origin(1).MasterChunkReceived);

  room.Do(1, [&] {
    room.Origin(1).RequestMasterChunkIdAgain();
    room.Origin(1).RequestMasterChunkIdAgain();
    return 0;
  });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }));
  room.Frames(5);  // the second answer
  EXPECT_EQ(room.Origin(1).MasterChunkId, 2);
  ASSERT_EQ(recorder.shifts.size(), 2u) << "one shift per answer: the handler is attached once";
  EXPECT_EQ(recorder.shifts[0].offset.z, 1000.0f);
  EXPECT_EQ(recorder.shifts[1].offset.z, 0.0f);

  // Inactive, it hears nothing; active again, it hears each event once.
  room.Do(1, [&] {
    bo.origin->gameObject()->SetActive(false);
    return 0;
  });
  // From 2 to 5 is a step of three chunks, small enough to be accepted, so the unchanged
  // MasterChunkId shows that the inactive component did not hear the event.
  room.Raise(0, RoomProtocol::MasterChunkEvent, mp::Value(std::int32_t{5}), [&] { room.Frames(5); });
  EXPECT_EQ(room.Origin(1).MasterChunkId, 2);
  room.Do(1, [&] {
    bo.origin->gameObject()->SetActive(true);
    return 0;
  });
  room.Frames(5);  // the request made on enable is answered with 2
  // The master's own ChunkId is still 2, so the answer after enabling was a third shift, of zero.
  // This event is the fourth, (3 - 2) * 500 = 500.
  room.Raise(0, RoomProtocol::MasterChunkEvent, mp::Value(std::int32_t{3}), [&] { room.Frames(5); });
  EXPECT_EQ(room.Origin(1).MasterChunkId, 3);
  ASSERT_EQ(recorder.shifts.size(), 4u);
  EXPECT_EQ(recorder.shifts[3].offset.z, 500.0f);
  room.Do(1, [&] {
    Tarn_FixFloatingOrigin::Unregister(&recorder);
    return 0;
  });
}

// Ignoring event 91 while following event 92 leaves the +500 uncancelled, so the prop goes from
// 100 to 600.
TEST(FloatingOriginRoomTest, UseResetOffKeepsItsOwnWorldButStillFollowsTheMastersChunk) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Build(0);
  room.Do(0, [&] { return room.scenes[0].Car(100.0f); });
  DrivingScene& bo = room.Build(1);
  FloatingOriginTracker* prop = room.Do(1, [&] { return bo.Prop("Cone", 100.0f); });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }));

  // A receiver with resets off ignores 91 but still follows 92.
  room.Do(1, [&] {
    room.Origin(1).UseReset = false;
    return 0;
  });
  room.Do(0, [&] {
    room.scenes[0].car->transform()->SetPosition({0.0f, 0.5f, 501.0f});
    return 0;
  });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkId == 1; }));
  EXPECT_NEAR(Z(prop), 600.0f, kTolerance);

  // A master with resets off neither shifts nor broadcasts, but answers a request.
  room.Do(0, [&] {
    room.Origin(0).UseReset = false;
    room.scenes[0].car->transform()->SetPosition({0.0f, 0.5f, 900.0f});
    room.Origin(0).BroadcastMasterChunkId();
    return 0;
  });
  room.Frames(10);
  EXPECT_EQ(room.Origin(0).ChunkId, 1);
  EXPECT_NEAR(room.scenes[0].CarZ(), 900.0f, kTolerance);
  room.Do(0, [&] {
    // The other client already holds 1, so a broadcast of 1 could not be told from silence. With
    // 4, an unchanged value proves that nothing was sent, and the later request shows that the
    // master still answers with its current number.
    room.Origin(0).ChunkId = 4;
    return 0;
  });
  room.Do(0, [&] {
    room.Origin(0).BroadcastMasterChunkId();
    return 0;
  });
  room.Frames(10);
  EXPECT_EQ(room.Origin(1).MasterChunkId, 1) << "nothing was broadcast";
  room.Do(1, [&] {
    room.Origin(1).RequestMasterChunkIdAgain();
    return 0;
  });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkId == 4; }));
}

// A shift event must hold a vector of exactly one chunk along z, and a chunk event a whole number
// that fits an int. Anything else must change neither the prop nor MasterChunkId, and must log one
// line naming the event, the sender and the reason.
TEST(FloatingOriginRoomTest, MalformedShiftAndChunkEventsAreDroppedAndLogged) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Build(0);
  DrivingScene& bo = room.Build(1);
  FloatingOriginTracker* prop = room.Do(1, [&] { return bo.Prop("Cone", 100.0f); });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }));
  room.logs[1]->Clear();

  struct Case {
    const char* name;
    std::uint8_t code;
    mp::Value content;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"91 text", 91, mp::Value("far"),
       "[FloatingOrigin] Event 91 from actor 1 dropped: its content is not a Vector3"},
      {"91 number", 91, mp::Value(-500.0f),
       "[FloatingOrigin] Event 91 from actor 1 dropped: its content is not a Vector3"},
      {"91 half chunk", 91, mp::Value(glm::vec3(0.0f, 0.0f, -250.0f)),
       "[FloatingOrigin] Event 91 from actor 1 dropped: the offset is not one chunk along z"},
      {"91 sideways", 91, mp::Value(glm::vec3(3.0f, 0.0f, -500.0f)),
       "[FloatingOrigin] Event 91 from actor 1 dropped: the offset is not one chunk along z"},
      {"91 nan", 91, mp::Value(glm::vec3(0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN())),
       "[FloatingOrigin] Event 91 from actor 1 dropped: the offset is not one chunk along z"},
      {"92 text", 92, mp::Value("3"),
       "[FloatingOrigin] Event 92 from actor 1 dropped: its content is not a chunk number"},
      {"92 fraction", 92, mp::Value(2.5),
       "[FloatingOrigin] Event 92 from actor 1 dropped: its content is not a chunk number"},
      {"92 beyond int", 92, mp::Value(std::int64_t{1} << 40),
       "[FloatingOrigin] Event 92 from actor 1 dropped: its content is not a chunk number"},
      {"92 empty", 92, mp::Value(),
       "[FloatingOrigin] Event 92 from actor 1 dropped: its content is not a chunk number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room.Origin(1)._dropLog.Clear();  // each case's line, though they come within a window
    room.Raise(0, c.code, c.content, [&] { room.Frames(4); });
    EXPECT_EQ(room.logs[1]->Count(c.log), 1u);
    room.logs[1]->Clear();
    EXPECT_NEAR(Z(prop), 100.0f, kTolerance);
    EXPECT_EQ(room.Origin(1).MasterChunkId, 0);
  }
  // A whole chunk as a 64-bit integer that fits is a chunk number.
  room.Raise(0, 92, mp::Value(std::int64_t{1}), [&] { room.Frames(4); });
  EXPECT_EQ(room.Origin(1).MasterChunkId, 1);
  EXPECT_NEAR(Z(prop), 600.0f, kTolerance);
}

// A chunk number is taken only if it is at most four away from the last one taken, and a refused
// number does not become the new base. From 0, a 5 is refused and a 4 is taken, which puts the
// prop at 100 + 4 * 500 = 2100. Then -1 is five back and refused, and 3 is one back and taken,
// giving 1600.
TEST(FloatingOriginRoomTest, AHostileMastersChunkNumbersMoveNothingOutOfPlace) {
  FloatingOriginRoom room;
  ASSERT_TRUE(room.Join(0, "road"));
  ASSERT_TRUE(room.Join(1, "road"));
  room.Build(0);
  DrivingScene& bo = room.Build(1);
  FloatingOriginTracker* prop = room.Do(1, [&] { return bo.Prop("Cone", 100.0f); });
  ASSERT_TRUE(room.StepUntil([&] { return room.Origin(1).MasterChunkReceived; }));
  room.logs[1]->Clear();

  struct Case {
    const char* name;
    std::int32_t chunk;
    bool taken;
  };
  const Case cases[] = {
      {"the int range's end", std::numeric_limits<std::int32_t>::max(), false},
      {"its other end", std::numeric_limits<std::int32_t>::min(), false},
      {"five chunks on in one step", 5, false},
      {"four chunks on", 4, true},
      {"five back in one step", -1, false},
      {"one back", 3, true},
  };
  float z = 100.0f;
  int master = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room.Raise(0, RoomProtocol::MasterChunkEvent, mp::Value(c.chunk), [&] { room.Frames(4); });
    if (c.taken) {
      // Worked out for accepted cases only, where the difference is small; with the int limits in
      // the table the subtraction could overflow.
      z += 500.0f * static_cast<float>(c.chunk - master);
      master = c.chunk;
    }
    EXPECT_EQ(room.Origin(1).MasterChunkId, master);
    EXPECT_TRUE(std::isfinite(Z(prop)));
    EXPECT_NEAR(Z(prop), z, kTolerance);
  }
  // A flood of them is one line per reason.
  for (int i = 0; i < 200; ++i) {
    room.Do(0, [&] {
      return mp::Network::RaiseEvent(RoomProtocol::MasterChunkEvent,
                                     mp::Value(std::numeric_limits<std::int32_t>::max()));
    });
  }
  room.Frames(4);
  // The log has not been cleared since before the table ran, so lines from its refused cases count
  // towards both limits along with those from the 200 events.
  EXPECT_LE(room.logs[1]->Count("dropped: its chunk is more than 1000 chunks from this client's"), 1u);
  EXPECT_LE(room.logs[1]->Warnings().size(), 4u);
  EXPECT_NEAR(Z(prop), z, kTolerance);
}

}  // namespace
}  // namespace tarn
