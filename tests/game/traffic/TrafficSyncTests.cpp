// The traffic's room side between games on the loopback room server: the master's
// announcements and stream applied by the others, the snap and the blend, the late
// joiner, the hand-over to a new master, what a payload or a sender that is not the
// master cannot change, and a hostile master's flood said once per event and sender
// every ten seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/network/RoomProtocol.h"
#include "game/traffic/TrafficOnPlayer.h"
#include "platform/multiplayer/Network.h"
#include "support/TrafficRoom.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::Car;
using test::Manager;
using test::TrafficRoom;

// A room step is a sixtieth of a second, so 12 steps lie between two streams and 120 steps are 2
// s.
constexpr float kFrame = test::GamesInRoom::kDt;
// The codes of the three traffic events. 50 carries a car index and a speed, 51 a car index alone,
// and 52 a flat list with nine values for each car.
constexpr std::uint8_t kOn = 50;
constexpr std::uint8_t kOff = 51;
constexpr std::uint8_t kState = 52;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares axis by axis, so a failure names the axis that is off. The default tolerance is a
// millimetre, tight enough to tell a snap from a blend.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each game has a log of its own; i is the game's place in the list of names the room was made
// with.
bool LoggedContaining(const TrafficRoom& room, std::size_t i, const std::string& text) {
  for (const test::LogLine& line : room.logs[i]->lines())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

// Two games in one room, Ann the master.
struct Pair {
  // Ann joins first and so becomes the master. The checks are EXPECT because a fatal ASSERT
  // returns from its function, which a constructor does not allow.
  explicit Pair(test::TrafficSceneOptions options = {}) : room({"Ann", "Bo"}, options) {
    EXPECT_TRUE(room.Join(0));
    EXPECT_TRUE(room.Join(1));
    room.Step(5);  // the first frames park the pools
  }
  // Steps until Bo has received one more event of `code`.
  bool NextAtBo(std::uint8_t code, int limit = 120) {
    // Only events that come after this call count, so it has to follow the raising directly. It
    // gives false when the limit of frames runs out, and the tests assert on that.
    const std::size_t before = room.events[1].Count(code);
    return room.games.StepUntil([&] { return room.events[1].Count(code) > before; }, limit);
  }
  // Ann raises an event as her manager would, to the others.
  void AnnRaises(std::uint8_t code, mp::Value content) {
    // Do runs the call inside Ann's game, where Network and Manager() mean hers. The content is
    // moved out, which is fine since the call runs once.
    room.Do(0, [&] {
      return mp::Network::RaiseEvent(code, std::move(content), {}, mp::SendOptions::Reliable());
    });
  }
  TrafficRoom room;
};

mp::Value StateOf(const std::vector<RoomProtocol::TrafficCarState>& cars) {
  return mp::Value(RoomProtocol::WriteTrafficState(cars));
}

// ---- the stream and the announcements

TEST(TrafficSyncTest, OneStreamGivesTheOthersTheMastersActiveCarsWhereTheMasterHasThem) {
  Pair p;
  TrafficRoom& room = p.room;
  // One second, in which five streams would have come if the master sent empty ones.
  room.Step(60);
  EXPECT_EQ(room.events[1].Count(kState), 0u) << "no stream while no car is active";

  // Activated in the order 1, 4, 3 so that the stream, which has to list them as 1, 3, 4, is seen
  // to follow the pool and not the activations.
  room.Activate(0, 1, {-2.0f, 0.5f, 40.0f}, 12.0f, {0.0f, 0.0f, 12.0f});
  room.Activate(0, 4, {-6.0f, 0.5f, -20.0f}, 8.0f, {0.0f, 0.0f, 8.0f});
  room.Activate(0, 3, {6.0f, 0.5f, 100.0f}, 18.0f, {0.0f, 0.0f, 18.0f});
  ASSERT_TRUE(p.NextAtBo(kState));

  EXPECT_EQ(room.ActiveCars(1), (std::vector<int>{1, 3, 4}));
  for (int car : {1, 3, 4}) {
    SCOPED_TRACE(car);
    // The master's cars drive on while an event travels: at 18 m/s a car covers 0.3 m a frame, so
    // the copies may trail a little.
    EXPECT_LT(glm::distance(room.PositionOf(1, car), room.PositionOf(0, car)), 1.0f);
  }
  // The top speed comes with the activation, not with the stream, whose records hold only index,
  // chunk, position, heading and velocity.
  EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(3)->maximumSpeed; }), 18.0f);
  EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(4)->maximumSpeed; }), 8.0f);
  EXPECT_EQ(room.Do(1, [] { return Manager()->currentCarOn; }), 0) << "only the master counts its cars";

  // Five a second, every active car in the pool's order, the chunk stored on the car.
  const std::size_t before = room.events[1].Count(kState);
  room.Step(120);
  // 120 frames are 2 s, which makes ten streams at five a second. One more or less depends on
  // where in the interval the counting began.
  EXPECT_NEAR(static_cast<double>(room.events[1].Count(kState) - before), 10.0, 1.0);
  // The last entry is a stream because nothing else has been raised since the activations.
  const mp::EventData& last = room.events[1].entries.back().data;
  const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(last.content);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.cars.size(), 3u);
  EXPECT_EQ(read.cars[0].carIndex, 1);
  EXPECT_EQ(read.cars[1].carIndex, 3);
  EXPECT_EQ(read.cars[2].carIndex, 4);
  EXPECT_FLOAT_EQ(read.cars[1].velocity.z, 18.0f);
  EXPECT_EQ(room.Do(0, [] { return Car(3)->ChunkId; }), 0);
  EXPECT_TRUE(room.logs[1]->Errors().empty());
}

TEST(TrafficSyncTest, ACorrectionBeyondFiveMetresSnapsAndASmallerOneBlends) {
  Pair p;
  TrafficRoom& room = p.room;
  const glm::vec3 there{2.0f, 0.5f, 50.0f};
  // Speed 0 keeps the car where it is on the master's side, so each stream carries the same place
  // and only Bo's copy is moved.
  room.Activate(0, 2, there, 0.0f);
  ASSERT_TRUE(p.NextAtBo(kState));
  ExpectNear(room.PositionOf(1, 2), there);

  struct Case {
    float off;  // m along the lane
    float expectedOff;
  };
  // A blend covers 10 times the frame time of the gap, a sixth, and leaves five sixths: 4 m off
  // becomes 3.33 m.
  const float blend = 1.0f - 10.0f * kFrame;
  // 6 m and -5.5 m lie beyond the limit on either side and end exactly on the spot, which shows
  // that the distance counts and not its sign.
  for (const Case& c : {Case{6.0f, 0.0f}, Case{4.0f, 4.0f * blend}, Case{-5.5f, 0.0f}}) {
    SCOPED_TRACE(c.off);
    room.Do(1, [&] {
      Car(2)->rigid->SetPosition(there + glm::vec3(0.0f, 0.0f, c.off));
      return 0;
    });
    // Stops at the frame of the first stream. A later one would blend again and leave less than
    // the expected offset.
    ASSERT_TRUE(p.NextAtBo(kState));
    ExpectNear(room.PositionOf(1, 2), there + glm::vec3(0.0f, 0.0f, c.expectedOff));
  }
}

TEST(TrafficSyncTest, AParkedCarActivatedAgainIsPutInPlaceByTheNextStream) {
  Pair p;
  TrafficRoom& room = p.room;
  room.Activate(0, 1, {-2.0f, 0.5f, 40.0f}, 10.0f);
  ASSERT_TRUE(p.NextAtBo(kState));

  room.Do(0, [] {  // what the master's parking does
    Car(1)->gameObject()->SetActive(false);
    Car(1)->transform()->SetPosition(LineTrafficManager::ParkingPosition);
    Manager()->RaiseDisableTraffic(1);
    return 0;
  });
  ASSERT_TRUE(p.NextAtBo(kOff));
  EXPECT_TRUE(room.ActiveCars(1).empty());
  // The parking event carries no position, so Bo's game has to put the car on the parking spot
  // itself.
  ExpectNear(room.PositionOf(1, 1), LineTrafficManager::ParkingPosition);

  room.Activate(0, 1, {-2.0f, 0.5f, 140.0f}, 14.0f);
  // The activation switches the car on and sets its speed, but says nothing of its place. Until
  // the next stream it is not yet where the master has it.
  ASSERT_TRUE(p.NextAtBo(kOn));
  EXPECT_EQ(room.ActiveCars(1), std::vector<int>{1});
  EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(1)->maximumSpeed; }), 14.0f);
  ASSERT_TRUE(p.NextAtBo(kState));
  ExpectNear(room.PositionOf(1, 1), {-2.0f, 0.5f, 140.0f});
}

// ---- joining, and a new master

TEST(TrafficSyncTest, ALateJoinerLoadingTheRoomsSceneEndsWithEveryActiveCar) {
  // The scene is not built up front: Ann loads it as a level, and Bo gets it by joining, as in a
  // real late join.
  TrafficRoom room({"Ann", "Bo"}, {}, /*buildAtOnce=*/false);
  ASSERT_TRUE(room.Join(0));
  room.Do(0, [] { return mp::Network::LoadLevel(test::kTrafficScene); });
  ASSERT_TRUE(room.games.StepUntil([&] { return room.Do(0, [] { return Manager() != nullptr; }); }));
  // Lets Ann's first update park her pool before she activates cars, as that parking would switch
  // them off again.
  room.Step(2);
  room.Activate(0, 0, {-6.0f, 0.5f, 20.0f}, 11.0f, {0.0f, 0.0f, 11.0f});
  room.Activate(0, 2, {2.0f, 0.5f, 60.0f}, 15.0f, {0.0f, 0.0f, 15.0f});
  room.Activate(0, 5, {-2.0f, 0.5f, 90.0f}, 9.0f, {0.0f, 0.0f, 9.0f});
  // Half a second in which the activations go out while Bo is not in the room, so he cannot owe
  // his cars to the live events.
  room.Step(30);

  room.Do(1, [] {
    // Set before joining, so that entering the room makes Bo's game load the master's scene.
    mp::Network::SetAutomaticallySyncScene(true);
    return 0;
  });
  ASSERT_TRUE(room.Join(1));
  // Whether the joiner's pool had been parked (its first update) when each 50 came.
  std::vector<bool> parkedFirst;
  // Declared after parkedFirst and therefore destroyed before it, so the handler cannot write into
  // a vector that is gone.
  engine::Subscription watch = room.Do(1, [&] {
    return mp::Network::EventReceived().Subscribe([&](const mp::EventData& data) {
      if (data.code != kOn) return;
      const auto* frame = engine::FindObjectOfType<test::TrafficFrame>(true);
      parkedFirst.push_back(frame != nullptr && frame->started);
    });
  });
  ASSERT_TRUE(room.games.StepUntil([&] { return room.ActiveCars(1) == std::vector<int>{0, 2, 5}; }));
  // The held streams came in one go: the oldest snapped, the later ones blended, and
  // each stream since takes a sixth of what is left.
  room.Step(120);

  // Three activations, one for each active car and none twice, each after the joiner's first
  // update. One that came earlier would be undone when that update parks the pool.
  EXPECT_EQ(parkedFirst, std::vector<bool>(3, true));
  EXPECT_EQ(room.ActiveCars(1), (std::vector<int>{0, 2, 5})) << "nothing undid the activations";
  for (int car : {0, 2, 5}) {
    SCOPED_TRACE(car);
    EXPECT_LT(glm::distance(room.PositionOf(1, car), room.PositionOf(0, car)), 1.0f);
  }
  EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(2)->maximumSpeed; }), 15.0f);
}

TEST(TrafficSyncTest, ANewMasterAnnouncesItsCarsAndItsChunkAndHoldsItsPassForOneSecond) {
  TrafficRoom room({"Ann", "Bo", "Cy"});
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(room.Join(i));
  room.Step(5);
  room.Activate(0, 0, {-6.0f, 0.5f, 20.0f}, 11.0f);
  room.Activate(0, 3, {6.0f, 0.5f, 60.0f}, 16.0f);
  room.Activate(0, 4, {-6.0f, 0.5f, 90.0f}, 7.0f);
  ASSERT_TRUE(room.games.StepUntil([&] { return room.events[2].Count(kState) > 0; }));
  // Cy keeps an entry of its own; a client that is not the master drops them.
  room.Do(2, [] {
    // The raw pointer in player is taken before the entry moves into the list. The move changes
    // the owner and not the object's address, so the pointer stays valid until the list drops the
    // entry.
    auto entry = std::make_unique<TrafficOnPlayer>(nullptr, false);
    entry->Add(Car(3));
    Manager()->player = entry.get();
    Manager()->PlayerTraffic.push_back(std::move(entry));
    return 0;
  });
  room.Do(1, [] {
    // Leaves stale values in Bo's manager, so that the checks after the switch can tell a reset
    // from a value that was never touched.
    Manager()->lastActivationTimes[Car(0)] = 1.0f;
    Manager()->updateTime = 0.05f;
    return 0;
  });

  // The actor number lets Cy's events be counted by sender, which keeps what Ann sent before she
  // left out of the counts.
  const int bo = room.Actor(1);
  room.Do(0, [] { return mp::Network::LeaveRoom(); });
  ASSERT_TRUE(room.games.StepUntil([&] { return room.Do(1, [] { return mp::Network::IsMasterClient(); }); }));
  const double switchedAt = room.games.now;
  room.Do(1, [&] {
    EXPECT_TRUE(Manager()->waitForMasterSync);
    // Bo counted no cars while Ann was the master, so the 3 has to come from the cars active in
    // his pool at the switch.
    EXPECT_EQ(Manager()->currentCarOn, 3);
    EXPECT_TRUE(Manager()->lastActivationTimes.empty());
    EXPECT_FLOAT_EQ(Manager()->updateTime, Manager()->_updateConstTime);
    return 0;
  });
  room.Step(3);
  // One activation for each active car and one event 92 with the chunk, all within three frames
  // and so well before the wait of a second is over.
  EXPECT_EQ(room.events[2].Count(kOn, bo), 3u);
  EXPECT_EQ(room.events[2].Count(92, bo), 1u);
  room.Do(2, [] {
    EXPECT_TRUE(Manager()->PlayerTraffic.empty());
    // The pointer must be cleared together with the list, which owned the entry; otherwise it
    // would dangle.
    EXPECT_EQ(Manager()->player, nullptr);
    EXPECT_TRUE(Car(3)->AssignedPlayers.empty());
    return 0;
  });

  ASSERT_TRUE(room.games.StepUntil([&] { return !room.Do(1, [] { return Manager()->waitForMasterSync; }); }));
  // The wait is seen only at whole frames, both where it begins and where it ends, hence a
  // tolerance of two and a half frames.
  EXPECT_NEAR(room.games.now - switchedAt, 1.0, 2.5 * kFrame);
  const std::size_t streamed = room.events[2].Count(kState, bo);
  room.Step(30);
  EXPECT_GT(room.events[2].Count(kState, bo), streamed) << "the new master streams";
  EXPECT_EQ(room.ActiveCars(2), (std::vector<int>{0, 3, 4}));
}

// ---- what a payload cannot do

TEST(TrafficSyncTest, AStreamThatIsNoListOfNineValuesPerCarLogsItsErrorAndMovesNothing) {
  Pair p;
  TrafficRoom& room = p.room;
  room.Activate(0, 1, {-2.0f, 0.5f, 40.0f}, 0.0f);
  ASSERT_TRUE(p.NextAtBo(kState));
  room.Do(0, [] {  // the master's own stream stays out of the way
    // sendRate is the time between two streams in seconds, so a million of them silences the
    // master for the rest of the test.
    Manager()->sendRate = 1e6f;
    return 0;
  });
  const glm::vec3 before = room.PositionOf(1, 1);

  struct Case {
    const char* error;
    mp::Value content;
  };
  // 17 values are one whole record and eight of the next. The whole one must not be applied
  // either, as the length is judged before any record.
  const Case cases[] = {
      {"Invalid data length: 17, not divisible by 9", mp::Value(mp::ObjectArray(17, mp::Value(1.0f)))},
      {"CustomData is not object[]", mp::Value(std::int32_t{1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    room.Do(1, [] {
      Manager()->_peerDropLog.Clear();  // each case's line, though they come within a window
      return 0;
    });
    p.AnnRaises(kState, c.content);
    ASSERT_TRUE(p.NextAtBo(kState));
    // Count compares with the line the case expects, and the loop at the end makes sure that no
    // other error was logged in between.
    EXPECT_EQ(room.logs[1]->Count(c.error), 1u);
    EXPECT_EQ(room.ActiveCars(1), std::vector<int>{1});
    ExpectNear(room.PositionOf(1, 1), before);
  }
  for (const std::string& error : room.logs[1]->Errors())
    EXPECT_TRUE(error == cases[0].error || error == cases[1].error) << error;
}

TEST(TrafficSyncTest, ARecordThatIsNoPlaceIsSkippedAndTheOthersApplied) {
  Pair p;
  TrafficRoom& room = p.room;
  room.Activate(0, 1, {-2.0f, 0.5f, 40.0f}, 0.0f);
  room.Activate(0, 2, {2.0f, 0.5f, 80.0f}, 0.0f);
  ASSERT_TRUE(p.NextAtBo(kState));
  room.Do(0, [] {
    Manager()->sendRate = 1e6f;
    return 0;
  });
  const glm::vec3 first = room.PositionOf(1, 1);

  // Nine entries for car 1 with one of them replaced.
  auto record = [](std::size_t at, mp::Value value) {
    // A valid record would pull car 1 from z = 40 towards 43, a visible blend of half a metre, so
    // a bad record that slipped through would show.
    mp::ObjectArray r = RoomProtocol::WriteTrafficState({{1, 0, {-2.0f, 0.5f, 43.0f}, 0.0f, {}}});
    r[at] = std::move(value);
    return r;
  };
  struct Case {
    const char* name;
    mp::ObjectArray bad;
  };
  // The places are index 0, chunk 1, position 2 to 4, heading 5 and velocity 6 to 8. The index
  // 4294967297 is 2^32 + 1: cut to 32 bits it would name car 1, so the range has to be checked
  // before the conversion.
  const Case cases[] = {
      {"NaN x", record(2, mp::Value(kNaN))},
      {"infinite heading", record(5, mp::Value(kInf))},
      {"a double beyond float", record(8, mp::Value(1e300))},
      {"text for z", record(4, mp::Value("43"))},
      {"an index beyond int32", record(0, mp::Value(std::int64_t{4294967297}))},
      {"a chunk beyond int32", record(1, mp::Value(std::int64_t{3000000000}))},
      {"a chunk 1001 away", record(1, mp::Value(std::int32_t{1001}))},
      {"a car not in the pool", record(0, mp::Value(std::int32_t{6}))},
      {"placed at 1e30", record(4, mp::Value(1e30f))},
      {"placed at the float's end", record(4, mp::Value(3.4e38f))},
      {"faster than any car", record(8, mp::Value(150.0f))},
  };
  float z = 80.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z += 1.0f;  // car 2 moves a metre at each good record (blended)
    room.Do(1, [] {
      Manager()->_peerDropLog.Clear();
      return 0;
    });
    mp::ObjectArray content = c.bad;
    // The good record comes after the bad one in the same message, so reading has to go on at the
    // next nine values and not stop at the first fault.
    const mp::ObjectArray good = RoomProtocol::WriteTrafficState({{2, 0, {2.0f, 0.5f, z + 6.0f}, 0.0f, {}}});
    content.insert(content.end(), good.begin(), good.end());
    p.AnnRaises(kState, mp::Value(content));
    ASSERT_TRUE(p.NextAtBo(kState));
    ExpectNear(room.PositionOf(1, 1), first);
    // Car 2 stands one metre short of z, so the record is 7 m away: in the first case 80 against
    // 87. Beyond 5 m it snaps, which allows an exact check.
    ExpectNear(room.PositionOf(1, 2), {2.0f, 0.5f, z + 6.0f});  // over 5 m off: snapped
    room.Do(1, [&] {
      Car(2)->rigid->SetPosition({2.0f, 0.5f, z});
      return 0;
    });
    EXPECT_TRUE(LoggedContaining(room, 1, "Event 52: 1 of 2 records skipped"));
    // Without this the line of an earlier case would satisfy the search in the next.
    room.logs[1]->Clear();
  }
  EXPECT_EQ(room.Do(1, [] { return Car(1)->ChunkId; }), 0) << "a skipped record stores no chunk";

  // A record for a car that is parked here moves it and leaves it parked.
  p.AnnRaises(kState, StateOf({{5, 0, {6.0f, 0.5f, 200.0f}, 90.0f, {0.0f, 0.0f, 3.0f}}}));
  ASSERT_TRUE(p.NextAtBo(kState));
  ExpectNear(room.PositionOf(1, 5), {6.0f, 0.5f, 200.0f});
  // A stream only moves cars. Switching them on is left to event 50, so car 5 stays parked even
  // though it has a new place and velocity.
  EXPECT_EQ(room.ActiveCars(1), (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(5)->rigid->velocity().z; }), 3.0f);
}

// Numbers out of range are brought to the nearer end of 0 to kMaxSpeed and accepted, while content
// that is no finite number or has the wrong shape is refused. Each case starts with car 2 parked.
TEST(TrafficSyncTest, AnActivationsSpeedIsClampedIntoTheRangeAndAMalformedOneIsDropped) {
  Pair p;
  TrafficRoom& room = p.room;
  struct Case {
    const char* name;
    std::uint8_t code;
    mp::Value content;
    bool active;  // car 2 afterwards
    float speed;  // its maximumSpeed when active
  };
  auto on = [](const mp::Value& index, const mp::Value& speed) {
    return mp::Value(mp::ObjectArray{index, speed});
  };
  const mp::Value two(std::int32_t{2});
  // 3.0 is below minSpeed and still passes unchanged, because the lower end is 0. The index
  // 4294967298 is 2^32 + 2 and would become car 2 if it were cut to 32 bits.
  const Case cases[] = {
      {"far too fast", kOn, on(two, mp::Value(1e9f)), true, test::kMaxSpeed},
      {"negative", kOn, on(two, mp::Value(-5.0f)), true, 0.0f},
      {"below minSpeed", kOn, on(two, mp::Value(3.0f)), true, 3.0f},
      {"a double", kOn, on(two, mp::Value(12.5)), true, 12.5f},
      {"an int64 index and an int speed", kOn, on(mp::Value(std::int64_t{2}), mp::Value(std::int32_t{7})),
       true, 7.0f},
      {"parked", kOff, two, false, 0.0f},
      {"NaN", kOn, on(two, mp::Value(kNaN)), false, 0.0f},
      {"infinite", kOn, on(two, mp::Value(-kInf)), false, 0.0f},
      {"text", kOn, on(two, mp::Value("fast")), false, 0.0f},
      {"one entry", kOn, mp::Value(mp::ObjectArray{two}), false, 0.0f},
      {"three entries", kOn, mp::Value(mp::ObjectArray{two, mp::Value(9.0f), mp::Value(9.0f)}), false, 0.0f},
      {"no array", kOn, two, false, 0.0f},
      {"an index beyond int32", kOn, on(mp::Value(std::int64_t{4294967298}), mp::Value(9.0f)), false, 0.0f},
      {"a car not in the pool", kOn, on(mp::Value(std::int32_t{-1}), mp::Value(9.0f)), false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room.logs[1]->Clear();
    room.Do(1, [] {
      // Warnings are held back within a window per event and sender, so without this only the
      // first bad case would log its line.
      Manager()->_peerDropLog.Clear();
      return 0;
    });
    p.AnnRaises(c.code, c.content);
    ASSERT_TRUE(p.NextAtBo(c.code));
    EXPECT_EQ(room.Do(1, [] { return Car(2)->gameObject()->activeSelf(); }), c.active);
    if (c.active) {
      EXPECT_FLOAT_EQ(room.Do(1, [] { return Car(2)->maximumSpeed; }), c.speed);
    }
    // A clamped speed passes silently; just the dropped activations leave a warning, one each.
    EXPECT_EQ(room.logs[1]->Warnings().size(), c.active || c.code == kOff ? 0u : 1u);
    // Back to parked for the next case.
    room.Do(1, [] {
      Car(2)->gameObject()->SetActive(false);
      return 0;
    });
  }

  // A parking that names no car of the pool, or is no number, changes nothing.
  room.Do(1, [] {
    // Car 2 has to be on here, or a parking that was wrongly obeyed would change nothing that the
    // checks could see.
    Car(2)->gameObject()->SetActive(true);
    return 0;
  });
  // Car 6 is one past the end of the pool, "2" names the right car but as text, and 2^40 would be
  // cut to car 0.
  for (const mp::Value& content :
       {mp::Value(std::int32_t{6}), mp::Value("2"), mp::Value(std::int64_t{1} << 40)}) {
    room.logs[1]->Clear();
    room.Do(1, [] {
      Manager()->_peerDropLog.Clear();
      return 0;
    });
    p.AnnRaises(kOff, content);
    ASSERT_TRUE(p.NextAtBo(kOff));
    EXPECT_TRUE(room.Do(1, [] { return Car(2)->gameObject()->activeSelf(); }));
    EXPECT_EQ(room.logs[1]->Warnings().size(), 1u);
  }
}

TEST(TrafficSyncTest, TrafficEventsFromANonMasterChangeNothingAndTheMasterIgnoresAParking) {
  TrafficRoom room({"Ann", "Bo", "Cy"});
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(room.Join(i));
  room.Step(5);
  room.Activate(0, 0, {-6.0f, 0.5f, 20.0f}, 0.0f);
  room.Activate(0, 1, {-2.0f, 0.5f, 40.0f}, 0.0f);
  ASSERT_TRUE(room.games.StepUntil([&] { return room.events[2].Count(kState) > 0; }));
  room.Do(0, [] {
    Manager()->sendRate = 1e6f;
    return 0;
  });

  // Bo forges all three to the others, Ann the master among them.
  room.Do(1, [] {
    // Each forgery would show: car 4 would come on, car 0 would go off and car 1 would jump to z =
    // 999.
    mp::Network::RaiseEvent(kOn, mp::Value(mp::ObjectArray{mp::Value(std::int32_t{4}), mp::Value(10.0f)}));
    mp::Network::RaiseEvent(kOff, mp::Value(std::int32_t{0}));
    mp::Network::RaiseEvent(kState, StateOf({{1, 0, {-2.0f, 0.5f, 999.0f}, 0.0f, {}}}), {},
                            mp::SendOptions::Unreliable());
    return 0;
  });
  room.Step(5);
  // Looks at Ann and at Cy, since a master and an ordinary client have different reasons to drop
  // the events.
  for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(room.ActiveCars(i), (std::vector<int>{0, 1}));
    ExpectNear(room.PositionOf(i, 1), {-2.0f, 0.5f, 40.0f});
  }
  EXPECT_TRUE(LoggedContaining(room, 2, "dropped event 51 from actor " + std::to_string(room.Actor(1))));

  // A parking handed to the master itself: its count stays true to its cars.
  room.Do(0, [&] {
    // The room does not send an event back to the one who raised it, so these go straight to the
    // handler. They bear the master's own number, so the check of the sender lets them pass and
    // only the receiver's being the master can stop them.
    Manager()->OnEvent(mp::EventData{kOff, room.Actor(0), mp::Value(std::int32_t{0}), 0.0});
    Manager()->OnEvent(mp::EventData{
        kOn, room.Actor(0), mp::Value(mp::ObjectArray{mp::Value(std::int32_t{4}), mp::Value(9.0f)}), 0.0});
    Manager()->OnEvent(
        mp::EventData{kState, room.Actor(0), StateOf({{1, 0, {0.0f, 0.0f, 999.0f}, 0.0f, {}}}), 0.0});
    EXPECT_TRUE(Car(0)->gameObject()->activeSelf());
    EXPECT_FALSE(Car(4)->gameObject()->activeSelf());
    // Still 2: had the parking or the activation been obeyed, the count and the active cars would
    // have to change together.
    EXPECT_EQ(Manager()->currentCarOn, 2);
    return 0;
  });
  ExpectNear(room.PositionOf(0, 1), {-2.0f, 0.5f, 40.0f});
}

// ---- a hostile master's flood, handed to a client in no room (so never the master)

class TrafficFloodTest : public test::AppFixture {
 protected:
  static constexpr float kFloodStep = 1.0f / 32.0f;  // s: sums exactly, so each window opens on a known event
  static constexpr int kFlood = 1000;                // events, one a frame: 31.25 s

  void SetUp() override {
    // A pool of six cars, so the indices 0 to 5 are valid and 6 is the first that is not.
    test::BuildTrafficScene({6, false, false});
    for (int i = 0; i < 6; ++i) Car(i)->gameObject()->SetActive(false);
    // One frame lets the manager's first update run before the flood begins.
    Frames(1, kFloodStep);
  }
  // Hands the event straight to the manager, so the sender can be any number and no time passes on
  // the way.
  void From(int sender, std::uint8_t code, const mp::Value& content) {
    Manager()->OnEvent(mp::EventData{code, sender, content, 0.0});
  }
  std::size_t Lines(const std::string& text) {
    const std::vector<std::string> warnings = log().Warnings();
    return static_cast<std::size_t>(
        std::count_if(warnings.begin(), warnings.end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
};

// Each kind of bad event arrives 1000 times from sender 2, one a frame, with a single one from
// sender 3 among them. The lines are counted in full, so neither a lost warning nor an extra one
// goes unnoticed.
TEST_F(TrafficFloodTest, AFloodOfBadActivationsOrParkingsIsSaidOncePerEventAndSenderEveryTenSeconds) {
  auto on = [](mp::Value index, mp::Value speed) {
    return mp::Value(mp::ObjectArray{std::move(index), std::move(speed)});
  };
  const mp::Value two(std::int32_t{2});
  struct Case {
    const char* name;
    std::uint8_t code;
    mp::Value content;
    const char* why;  // the line after "Event NN from actor A "
  };
  const Case cases[] = {
      {"an activation of no car of the pool", kOn, on(mp::Value(std::int32_t{6}), mp::Value(9.0f)),
       "dropped: car 6 is not in the traffic pool of 6 cars"},
      {"an activation at a NaN speed", kOn, on(two, mp::Value(kNaN)),
       "for car 2 dropped: its speed is not a number"},
      {"an activation at an infinite speed", kOn, on(two, mp::Value(kInf)),
       "for car 2 dropped: its speed is not a number"},
      {"an activation that is no index and speed", kOn, mp::Value("fast"),
       "dropped: its content is not a car index and a speed"},
      {"a parking of no car of the pool", kOff, mp::Value(std::int32_t{-1}),
       "dropped: car -1 is not in the traffic pool of 6 cars"},
      {"a parking that is no index", kOff, mp::Value("2"), "dropped: its content is not a car index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Manager()->_peerDropLog.Clear();
    log().Clear();
    for (int i = 0; i < kFlood; ++i) {
      From(2, c.code, c.content);
      // Event 100 comes at 100 / 32 = 3.125 s, inside the first window of sender 2. It is logged
      // all the same, because the senders do not share a window.
      if (i == 100) From(3, c.code, c.content);  // another sender, 3 s in
      Frames(1, kFloodStep);
    }
    const std::string event = "Event " + std::to_string(c.code) + " from actor ";
    // A window of 10 s is 320 events, so events 0, 320, 640 and 960 are logged.
    EXPECT_EQ(Lines(event + "2 " + c.why), 4u) << "at 0, 10, 20 and 30 s";
    EXPECT_EQ(Lines(event + "3 " + c.why), 1u) << "its own window";
    EXPECT_EQ(log().Warnings().size(), 5u);
    // Between two logged lines lie 319 events, as from 1 to 319. The first line has nothing to
    // report and the other three do; what was held after event 960 is never told, as no later
    // event opens a window.
    EXPECT_EQ(Lines("(319 more like it were not logged)"), 3u) << "each window says what it held back";
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Car(i)->gameObject()->activeSelf()) << i;
  }

  // The window is the event's and the sender's: a malformed activation after one of no
  // car is held back, a parking has its own.
  Manager()->_peerDropLog.Clear();
  log().Clear();
  // Three different faults under one code share a window, so only the first is logged. The parking
  // after them has another code and gets its own line.
  From(2, kOn, on(mp::Value(std::int32_t{6}), mp::Value(9.0f)));
  From(2, kOn, on(two, mp::Value(kNaN)));
  From(2, kOn, mp::Value("fast"));
  From(2, kOff, mp::Value(std::int32_t{6}));
  EXPECT_EQ(Lines("Event 50 from actor 2 "), 1u);
  EXPECT_EQ(Lines("Event 51 from actor 2 "), 1u);
  EXPECT_EQ(log().Warnings().size(), 2u);
}

// The chunk arithmetic behind both placements, at the ends of the int range.
class ChunkArithmeticTest : public test::AppFixture {};

// With the two chunks at opposite ends of the range, a difference taken in int would overflow. The
// expected values are worked out in double and rounded to float only at the end.
TEST_F(ChunkArithmeticTest, ChunkDifferencesDoNotWrapAround) {
  test::BuildTrafficScene({0, false, false});
  Tarn_FixFloatingOrigin* origin = test::Origin();
  origin->ChunkId = std::numeric_limits<int>::min();
  origin->MasterChunkId = std::numeric_limits<int>::max();
  // The given chunk plus the master's chunk less the own one: 2147483647 twice and 2147483648 make
  // 6442450942, three times what an int can hold. The leading 2.0 puts the whole sum in double.
  const double chunks = 2.0 * std::numeric_limits<int>::max() - std::numeric_limits<int>::min();
  EXPECT_FLOAT_EQ(Tarn_FixFloatingOrigin::DeserializeTrafficPosition(std::numeric_limits<int>::max(), {}).z,
                  static_cast<float>(500.0 * chunks));
  // Here the master's chunk plays no part: the given chunk less the own one is 4294967295, at 500
  // m each.
  EXPECT_FLOAT_EQ(Tarn_FixFloatingOrigin::DeserializePosition(std::numeric_limits<int>::max(), {}).z,
                  static_cast<float>(
                      500.0 * (std::numeric_limits<int>::max() - double{std::numeric_limits<int>::min()})));
}

// Text and bools give NaN, while a double too large for float becomes infinite. A caller therefore
// has to test for a finite value; a test for NaN alone would let -1e300 through.
TEST(TrafficSyncTest, ConvertToFloatTakesNumbersOnly) {
  struct Case {
    const char* name;
    mp::Value value;
    float expected;  // NaN: no number
  };
  const Case cases[] = {
      {"float", mp::Value(2.5f), 2.5f},
      {"double", mp::Value(-0.125), -0.125f},
      {"int32", mp::Value(std::int32_t{-7}), -7.0f},
      {"int64", mp::Value(std::int64_t{1} << 40), 1099511627776.0f},
      {"byte", mp::Value(std::uint8_t{200}), 200.0f},
      {"beyond float", mp::Value(-1e300), -kInf},
      {"text", mp::Value("2.5"), kNaN},
      {"bool", mp::Value(true), kNaN},
      {"nothing", mp::Value(), kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float got = LineTrafficManager::ConvertToFloat(c.value);
    // NaN is not equal to itself, so an equality check would fail even on the right answer.
    // Infinity does compare equal and goes through the other branch.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

}  // namespace
}  // namespace tarn
