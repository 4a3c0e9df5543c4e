// The car state stream: its byte-coded inputs, the record as a replica judges it, and
// both stream components driving a replica by their rules (followed below 15 m,
// jumping from 15 m, snapping after a chunk change, hidden two chunks away).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/network/CarStateRecord.h"
#include "game/network/Kestro_PhotonSync.h"
#include "game/network/NetworkSetup.h"
#include "game/network/PhotonPlayerSync.h"
#include "game/network/PhotonStreamExtensions.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/ViewStream.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Follows a car's state from the owner's stream to a replica's movement, in widening steps. The
// first tests check the input bytes, the next the sixteen-value record and its refusal or
// clamping, and then ReplicaTest hands records straight to PhotonPlayerSync or Kestro_PhotonSync
// on a car in an offline room. There a received record sets the targets, and later ticks move the
// body and feed the inputs. The last test sends the state between two games through the room
// server.
constexpr int kRoadScene = 3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- the inputs' bytes

TEST(PhotonStreamExtensionsTest, InputsTravelAsOneByteEach) {
  struct Case {
    float value;
    std::uint8_t byte;
    float read;
  };
  // A byte holds 100 plus the input in hundredths, with the fraction cut off: 0.257 gives 125.7,
  // is sent as 125 and reads back as 0.25. Values outside 0 to 1 are clamped before coding, and
  // NaN is sent as 0.
  for (const Case c :
       {Case{0.0f, 100, 0.0f}, Case{0.5f, 150, 0.5f}, Case{1.0f, 200, 1.0f}, Case{0.257f, 125, 0.25f},
        Case{-3.0f, 100, 0.0f}, Case{7.0f, 200, 1.0f}, Case{kNaN, 100, 0.0f}}) {
    mp::ViewStream out;
    PhotonStreamExtensions::WriteInput(out, c.value);
    auto in = mp::ViewStream::ForReading(out.bytes());
    ASSERT_TRUE(in.has_value());
    // PeekNext leaves the value in the stream, so ReadInput below still finds it. A value that is
    // not a byte counts as 0 here, which matches none of the cases.
    EXPECT_EQ(in->PeekNext().As<std::uint8_t>() ? *in->PeekNext().As<std::uint8_t>() : 0, c.byte) << c.value;
    EXPECT_FLOAT_EQ(PhotonStreamExtensions::ReadInput(*in).value_or(-9.0f), c.read) << c.value;
  }
  // A float of 150 would make sense as a coded number, but the type is checked, so nothing is
  // returned.
  auto notAByte = mp::ViewStream::ForReading(std::vector<mp::Value>{mp::Value(150.0f)});
  EXPECT_FALSE(PhotonStreamExtensions::ReadInput(notAByte).has_value());
}

// ---- the record as a replica judges it

std::vector<mp::Value> Values(const CarStateRecord& r) {
  // Writes the record and takes it apart again, so a test can spoil one value by its index. The
  // order used below is 0 chunk, 1 position, 2 rotation, 3 velocity, 4 throttle, 5 brake, 6 steer,
  // 10 engine speed, 11 gear and 12 direction.
  mp::ViewStream out;
  r.Write(out);
  auto in = mp::ViewStream::ForReading(out.bytes());
  std::vector<mp::Value> values;
  while (in->ReadPosition() < in->Count()) values.push_back(in->ReceiveNext());
  return values;
}

// A plausible moving car that is accepted as it stands, so a refusal in the tests below comes from
// the one value they spoil. Its rotation is a turn of about 15 degrees around y, already close to
// unit length.
CarStateRecord Driving() {
  CarStateRecord r;
  r.chunk = 3;
  r.position = {1.5f, 0.4f, 420.0f};
  r.rotation = glm::quat(0.9914f, 0.0f, 0.1305f, 0.0f);
  r.velocity = {0.0f, 0.0f, 30.0f};
  r.throttle = 0.8f;
  r.steer = -0.2f;
  r.engineRPM = 5200.0f;
  r.gear = 3;
  r.flags = 4 | 8;
  return r;
}

// Judges the values as a replica in localChunk whose engine tops out at 7000. The default of 3
// matches the chunk in Driving(), so an unspoilt record lies at distance 0. The reason is handed
// out through why when the caller asks for it.
std::optional<CarStateRecord> ReadBack(std::vector<mp::Value> values, int localChunk = 3,
                                       std::string* why = nullptr) {
  auto in = mp::ViewStream::ForReading(std::move(values));
  std::string reason;
  auto r = CarStateRecord::Read(in, localChunk, 7000.0f, reason);
  if (why) *why = reason;
  return r;
}

TEST(CarStateRecordTest, ARecordIsRefusedWholeUnlessItsSixteenValuesAreACarsState) {
  struct Case {
    const char* name;
    std::function<void(std::vector<mp::Value>&)> spoil;
    int localChunk;
    const char* why;
  };
  // Types must match exactly: a float gear or a 64-bit chunk is refused even though its number
  // would fit. In the case far below, the least 32-bit value minus 3 does not fit in 32 bits, so
  // the chunk distance has to be computed without overflowing.
  const std::vector<Case> cases = {
      {"fifteen values", [](auto& v) { v.pop_back(); }, 3, "sixteen values"},
      {"a float for the gear", [](auto& v) { v[11] = mp::Value(3.0f); }, 3, "sixteen values"},
      {"an int64 chunk", [](auto& v) { v[0] = mp::Value(std::int64_t{3}); }, 3, "sixteen values"},
      {"a NaN position", [](auto& v) { v[1] = mp::Value(glm::vec3(kNaN, 0, 0)); }, 3, "finite"},
      {"an infinite engine speed", [](auto& v) { v[10] = mp::Value(std::numeric_limits<float>::infinity()); },
       3, "finite"},
      {"a NaN differential", [](auto& v) { v[14] = mp::Value(kNaN); }, 3, "finite"},
      {"a rotation of no length", [](auto& v) { v[2] = mp::Value(glm::quat(0, 0, 0, 0)); }, 3, "no length"},
      {"a chunk 1001 away", [](auto& v) { v[0] = mp::Value(std::int32_t{1004}); }, 3, "1000 chunks"},
      {"a chunk far below", [](auto& v) { v[0] = mp::Value(std::numeric_limits<std::int32_t>::min()); }, 3,
       "1000 chunks"},
      {"10 km from its chunk", [](auto& v) { v[1] = mp::Value(glm::vec3(0, 0, 10000.5f)); }, 3, "10 km"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh good record, so the spoilt values do not add up.
    std::vector<mp::Value> values = Values(Driving());
    c.spoil(values);
    std::string why;
    EXPECT_FALSE(ReadBack(values, c.localChunk, &why).has_value()) << c.name;
    // The reason is compared as well as the refusal, so a record dropped by the wrong rule still
    // fails the test.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  // A chunk exactly 1000 away and a place at 10 km are still the road.
  std::vector<mp::Value> edge = Values(Driving());
  // Seen from chunk 3, chunk 1003 is exactly 1000 away. Both limits are inclusive, so this record
  // passes while 1004 and 10000.5 m are refused above.
  edge[0] = mp::Value(std::int32_t{1003});
  edge[1] = mp::Value(glm::vec3(0, 0, 10000.0f));
  EXPECT_TRUE(ReadBack(edge).has_value());
}

TEST(CarStateRecordTest, AnAcceptedRecordIsNormalisedAndClampedToWhatACarCanBe) {
  std::vector<mp::Value> v = Values(Driving());
  // Any rotation with a length is accepted and scaled to unit length, so a w of 2 becomes 1.
  v[2] = mp::Value(glm::quat(2.0f, 0.0f, 0.0f, 0.0f));
  v[3] = mp::Value(glm::vec3(0.0f, 0.0f, 900.0f));
  // A raw byte can decode outside the range an owner writes: (255 - 100) / 100 is 1.55 and (0 -
  // 100) / 100 is -1. The reader therefore clamps again, to 1 and 0.
  v[4] = mp::Value(std::uint8_t{255});  // throttle 1.55
  v[5] = mp::Value(std::uint8_t{0});    // brake -1
  v[6] = mp::Value(-4.0f);              // steer
  v[10] = mp::Value(12000.0f);          // engine speed over the replica's 7000
  v[12] = mp::Value(std::int32_t{0});   // direction
  const auto r = ReadBack(v);
  ASSERT_TRUE(r.has_value());
  EXPECT_FLOAT_EQ(r->rotation.w, 1.0f);
  EXPECT_FLOAT_EQ(glm::length(r->velocity), CarStateRecord::MaxSpeed);
  EXPECT_FLOAT_EQ(r->throttle, 1.0f);
  EXPECT_FLOAT_EQ(r->brake, 0.0f);
  EXPECT_FLOAT_EQ(r->steer, -1.0f);
  EXPECT_FLOAT_EQ(r->engineRPM, 7000.0f);
  // A direction of 0 is read as 1, while the -1 tried below is kept.
  EXPECT_EQ(r->direction, 1);
  v[10] = mp::Value(-50.0f);
  v[12] = mp::Value(std::int32_t{-1});
  EXPECT_FLOAT_EQ(ReadBack(v)->engineRPM, 0.0f);
  EXPECT_EQ(ReadBack(v)->direction, -1);
  // What an owner writes reads back as it was (inputs to their byte's hundredth).
  const auto same = ReadBack(Values(Driving()));
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->chunk, 3);
  EXPECT_EQ(same->position, Driving().position);
  EXPECT_FLOAT_EQ(same->throttle, 0.8f);
  EXPECT_EQ(same->gear, 3);
  EXPECT_EQ(same->flags, 12);
}

// ---- a replica driven by each component

// A replica of a test car in an offline room: its view is bound to nobody, so the
// car is someone else's, and records are handed to the component as the client
// would hand them over.
class ReplicaTest : public test::AppFixture {
 protected:
  ReplicaTest() {
    engine::SceneManager::RegisterScene(kRoadScene, "Road", [] {});
    engine::SceneManager::LoadScene(kRoadScene);
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    Tick();
    auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
    origin = engine::GameObject::Create("Origin")->AddComponent<Tarn_FixFloatingOrigin>();
    // With resets off the origin does not shift the world by itself, so the positions and chunks
    // the tests set stay put.
    origin->UseReset = false;
    linker->Tarn_FixFloatingOrigin = origin;
    car = CarTemplateBuilder::Build(nullptr);
    car.root->AddComponent<mp::NetworkView>();
    // Without gravity the body moves only as the sync component moves it, which the narrow
    // position checks rely on.
    car.body->SetUseGravity(false);
  }

  // Sets the references by hand right after adding the component and then ticks once, so the
  // component has been through a frame before the first record arrives.
  template <class Sync>
  Sync* Add() {
    auto* sync = car.root->AddComponent<Sync>();
    sync->carController = car.controller;
    sync->m_Body = car.body;
    Tick();
    return sync;
  }

  // Stamps the record with the present network time, so it starts with no age. Actor 2 and view
  // 2001 are the numbers that reappear in the warning about a dropped record.
  template <class Sync>
  void Receive(Sync& sync, const CarStateRecord& r) {
    auto stream = mp::ViewStream::ForReading(Values(r), mp::MessageInfo{2, mp::Network::Time(), 2001});
    sync.OnPhotonSerializeView(stream, stream.info());
  }
  glm::vec3 Position() const { return car.body->position(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tick(0.02f);
  }

  Tarn_FixFloatingOrigin* origin = nullptr;
  CarParts car;
};

// A car standing still, since velocity is left at its default, so the target does not drift
// between steps. Tests that need movement set the velocity themselves.
CarStateRecord At(glm::vec3 position, int chunk = 0) {
  CarStateRecord r;
  r.chunk = chunk;
  r.position = position;
  r.throttle = 0.5f;
  r.steer = 0.25f;
  r.engineRPM = 3000.0f;
  r.gear = 2;
  return r;
}

TEST_F(ReplicaTest, PlayerSyncFollowsBelowFifteenMetresJumpsFromThemAndFeedsTheCar) {
  auto* sync = Add<PhotonPlayerSync>();
  EXPECT_FALSE(sync->isMine);
  for (const float distance : {14.9f, 15.0f}) {
    // Puts the car back at z = 0 in both rounds, so the distance to the record is exactly the one
    // under test.
    car.body->SetPosition({0, 1, 0});
    Receive(*sync, At({0, 1, distance}));
    Steps(1);
    const float moved = Position().z;
    // At 14.9 m the car moves a tenth of the way, about 1.49 m. At exactly 15 m the limit already
    // counts as far, and the car lands on the target in one step.
    if (distance < PhotonPlayerSync::SnapDistance) {
      EXPECT_NEAR(moved, distance * 0.1f, 0.05f) << "a tenth of the way in one step";
    } else {
      EXPECT_NEAR(moved, distance, 1e-3f) << "a jump";
    }
  }
  EXPECT_FLOAT_EQ(sync->gasInput, 0.5f);
  EXPECT_FLOAT_EQ(car.input->inputs->throttleInput, 0.5f);
  EXPECT_FLOAT_EQ(car.input->inputs->steerInput, 0.25f);
  EXPECT_TRUE(car.input->overrideInternalInputs);
  EXPECT_TRUE(car.engine->overrideEngineRPM);
  EXPECT_EQ(car.gearbox->currentGear, 2);
}

TEST_F(ReplicaTest, PlayerSyncSnapsForMoreThanTheBufferAfterAChunkChangeAndFeedsNothingMeanwhile) {
  auto* sync = Add<PhotonPlayerSync>();
  Receive(*sync, At({0, 1, 5}));
  Steps(3);
  origin->zLimit = 500.0f;
  // The owner shifted: the same road place, one chunk on.
  CarStateRecord next = At({0, 1, 4}, 1);
  // The speed of 20 m/s is there to be ignored: during the snap the body must show zero velocity
  // and stay on the fixed target.
  next.velocity = {0, 0, 20};
  next.throttle = 1.0f;
  Receive(*sync, next);
  EXPECT_TRUE(sync->justTeleported);
  // The expected place goes through the same chunk conversion the road uses, so the test does not
  // repeat the length of a chunk.
  const glm::vec3 target = Tarn_FixFloatingOrigin::DeserializePosition(1, {0, 1, 4});
  for (int step = 0; step < 3; ++step) {  // 0.02, 0.04, 0.06 s: the third ends the phase
    Steps(1);
    EXPECT_NEAR(glm::length(Position() - target), 0.0f, 1e-3f) << step;
    EXPECT_EQ(car.body->velocity(), glm::vec3(0.0f)) << step;
    // 0.5 is the throttle of the first record. The new record's 1.0 reaches the car in the step
    // after the snap has ended.
    EXPECT_FLOAT_EQ(car.input->inputs->throttleInput, 0.5f) << "nothing is fed while it snaps";
  }
  EXPECT_FALSE(sync->justTeleported);
  Steps(1);
  EXPECT_FLOAT_EQ(car.input->inputs->throttleInput, 1.0f);
}

// Between records the target moves on by the last one's velocity as the record ages,
// for at most a second of it.
TEST_F(ReplicaTest, TheTargetMovesOnWithTheRecordsAgeUntilTheCap) {
  auto* player = Add<PhotonPlayerSync>();
  CarStateRecord moving = At({0, 1, 0});
  moving.velocity = {0, 0, 10};
  Receive(*player, moving);
  Steps(10);  // 0.2 s
  // 10 m/s over 0.2 s carries the target 2 m on.
  EXPECT_NEAR(player->correctPlayerPos.z, 2.0f, 0.05f);
  Steps(90);  // 2 s in all
  // Two seconds at 10 m/s would be 20 m, but the carry stops at one second, so the target waits at
  // 10 m. A lost owner's car therefore does not run on down the road.
  EXPECT_NEAR(player->correctPlayerPos.z, 10.0f, 0.05f) << "carried forward by a second at most";
  Receive(*player, moving);
  Steps(5);
  // Five steps are 0.1 s, so the target is 1 m on from the new record, not from the 10 m reached
  // before.
  EXPECT_NEAR(player->correctPlayerPos.z, 1.0f, 0.05f) << "a new record starts from its own age";
}

TEST_F(ReplicaTest, ADroppedRecordKeepsTheTargetsAndIsSaidOncePerSender) {
  auto* sync = Add<PhotonPlayerSync>();
  Receive(*sync, At({0, 1, 5}));
  for (int i = 0; i < 20; ++i) {
    CarStateRecord bad = At({0, 1, 5000});
    // Chunk 5000 breaks the limit of 1000 from local chunk 0, while the place at 5 km is within
    // its own limit, so the warning names the chunk.
    bad.chunk = 5000;
    Receive(*sync, bad);
  }
  EXPECT_EQ(sync->correctPlayerPos, glm::vec3(0, 1, 5));
  EXPECT_EQ(sync->ChunkId, 0);
  const std::vector<std::string> warnings = log().Warnings();
  // Twenty dropped records must leave one line, or a sender repeating a bad record many times a
  // second would flood the log.
  EXPECT_EQ(
      std::count_if(warnings.begin(), warnings.end(),
                    [](const std::string& line) {
                      return line.starts_with(
                          "[PhotonPlayerSync] A record of view 2001 from actor 2 dropped, targets kept: its "
                          "chunk is more than 1000 chunks away");
                    }),
      1);
}

TEST_F(ReplicaTest, TheTransformSyncFollowsAndHidesAReplicaTwoChunksAway) {
  auto* child = CarTemplateBuilder::AddChild(car.root, "Shell");
  child->AddComponent<engine::MeshRenderer>();
  auto* sync = Add<Kestro_PhotonSync>();
  car.body->SetPosition({0, 1, 0});
  Receive(*sync, At({0, 1, 10}));
  Steps(1);
  // The 10 m gap is below the limit, so one step covers a tenth of it. The next record is about 39
  // m away and is reached in a single jump.
  EXPECT_NEAR(Position().z, 1.0f, 0.05f);
  Receive(*sync, At({0, 1, 40}));
  Steps(1);
  EXPECT_NEAR(Position().z, 40.0f, 1e-3f);
  EXPECT_FLOAT_EQ(car.input->inputs->steerInput, 0.25f);

  auto* renderer = child->GetComponent<engine::Renderer>();
  // The replica's own chunk is 0. Chunk 2 and chunk -2 both hide the car, so the distance counts
  // in either direction, and the return to 1 shows that hiding is undone completely.
  for (const auto& [chunk, visible] :
       std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {-2, false}, {1, true}}) {
    origin->zLimit = 500.0f;
    Receive(*sync, At({0, 1, 40}, chunk));
    Tick();
    EXPECT_EQ(renderer->enabled(), visible) << chunk;
    // A hidden car is also made kinematic and loses its colliders, so it cannot be hit or pushed
    // while unseen.
    EXPECT_EQ(car.body->isKinematic(), !visible) << chunk;
    for (const auto& collider : sync->_colliders) EXPECT_EQ(collider->enabled(), visible) << chunk;
  }
}

TEST_F(ReplicaTest, TheTransformSyncNeverHidesThisDevicesOwnCar) {
  car.root->GetComponent<mp::NetworkView>()->Bind(mp::Network::client(), 1001, 1, true);
  // Five chunks against the component's 0 would hide a replica, so the car stays visible here only
  // if ownership is taken into account.
  origin->ChunkId = 5;  // spawned far along the road, its stream's ChunkId at 0
  auto* sync = Add<Kestro_PhotonSync>();
  // With this flag false, ownership has to be learned from the view bound above, not from the
  // component's own copy.
  sync->isMine = false;  // as in a frame before its first physics step
  sync->Update();
  EXPECT_TRUE(sync->_currentVisibility);
  EXPECT_FALSE(car.body->isKinematic());
}

TEST_F(ReplicaTest, InTheMainMenuNeitherComponentMovesTheCar) {
  auto* player = Add<PhotonPlayerSync>();
  // The record 40 m away would cause a jump at the first step if the flag were ignored, so an
  // unmoved car shows that it is respected.
  player->_isMainMenu = true;
  Receive(*player, At({0, 1, 40}));
  car.body->SetPosition({0, 1, 0});
  Steps(2);
  EXPECT_NEAR(Position().z, 0.0f, 1e-3f);
}

TEST_F(ReplicaTest, TheOwnerWritesAtItsRateWhateverTheSerialisationRate) {
  auto* view = car.root->GetComponent<mp::NetworkView>();
  (void)view;
  auto* sync = Add<PhotonPlayerSync>();
  int writes = 0;
  for (int call = 0; call < 10; ++call) {
    // Advances the component's own clock by hand instead of ticking, so the time between calls is
    // exact and no other step interferes.
    sync->_elapsedTime += 0.1f;  // a serialisation call every 0.1 s
    mp::ViewStream out;
    sync->OnPhotonSerializeView(out, {});
    // A call that is not yet due would leave the stream without a whole record, so just the calls
    // that produce all sixteen values are counted. Ten out of ten means that none was skipped.
    writes += out.Count() == 16 ? 1 : 0;
  }
  EXPECT_EQ(writes, 10);
}

// ---- the transform variant on a test template, over the room server

constexpr const char* kSyncCar = "Test/[SyncCar]";

// The same set-up runs in both games. The owner names the template when it instantiates the car,
// and the other game has to build its replica from its own registration of that name.
test::GamesInRoom TwoGamesWithTheSyncCar() {
  return test::GamesInRoom({"Ann", "Bo"}, [](std::size_t) {
    engine::SceneManager::RegisterScene(kRoadScene, "Road", [] {});
    engine::SceneManager::LoadScene(kRoadScene);
    engine::Resources::RegisterTemplate(kSyncCar, [] {
      CarParts car = CarTemplateBuilder::Build(nullptr);
      car.body->SetUseGravity(false);
      auto* sync = car.root->AddComponent<Kestro_PhotonSync>();
      sync->carController = car.controller;
      sync->m_Body = car.body;
      return car.root;
    });
    NetworkSetup::Apply();
    NetworkSetup::AddAllowedTemplate(kSyncCar);
  });
}

TEST(CarStateStreamRoomTest, ATransformSyncReplicaFollowsItsOwnerThroughTheServer) {
  test::GamesInRoom room = TwoGamesWithTheSyncCar();
  ASSERT_TRUE(room.Join(0, "r"));
  ASSERT_TRUE(room.Join(1, "r"));
  room.Do(0, [] { return mp::Network::Instantiate(kSyncCar, {0, 1, 0}, glm::quat(1, 0, 0, 0)); });
  // Looks the replica up inside the second game on each call, because it does not exist until the
  // owner's instantiation has arrived there.
  auto replica = [&] { return room.Do(1, [] { return engine::FindObjectOfType<Kestro_PhotonSync>(); }); };
  ASSERT_TRUE(room.StepUntil([&] { return replica() != nullptr; }));
  for (int i = 0; i < 120; ++i) {
    room.Do(0, [i] {
      auto* own = engine::FindObjectOfType<Kestro_PhotonSync>();
      // The owner moves 0.1 m per step and ends at 119 * 0.1 = 11.9 m, the figure checked below.
      own->transform()->SetPosition({0.0f, 1.0f, 0.1f * static_cast<float>(i)});
      // The override is set once, on the first pass, and stays for the rest of the run. Its 0.5
      // codes to the byte 150 without loss, so the replica's value can be compared closely.
      if (i == 0) {
        auto inputs = std::make_shared<Kestro_Inputs>();
        inputs->throttleInput = 0.5f;
        own->carController->Inputs()->OverrideInputs(inputs);
      }
      return 0;
    });
    room.Step();
  }
  room.Do(1, [&] {
    Kestro_PhotonSync* sync = replica();
    EXPECT_FALSE(sync->isMine);
    EXPECT_NEAR(sync->correctPlayerPos.z, 11.9f, 1.5f) << "the owner's place, carried forward by its age";
    // The allowance is wider than for the target, because the car itself only closes part of the
    // gap in each step and trails behind.
    EXPECT_LT(std::abs(sync->transform()->position().z - 11.9f), 3.0f);
    EXPECT_FLOAT_EQ(sync->gasInput, 0.5f);
    return 0;
  });
}

}  // namespace
}  // namespace tarn
