/*
 * Checks the format that peers share through room properties and events: fixed codes and keys, the
 * flat array of traffic car states, and the finish order kept as JSON text in a room property. The
 * first cases work on plain values with no client. The later ones send the same writers through an
 * offline client and then through two players on a loopback server. What ties the finish order
 * together is a conditional write: an append carries the value it was based on, so it cannot
 * overwrite a newer one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/network/RoomProtocol.h"
#include "platform/multiplayer/Client.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using RoomProtocol::TrafficCarState;

// These values are written out as literals because peers have to agree on them: a changed code or
// key would still compile but no longer match what others send.
TEST(RoomProtocolTest, CodesAndKeysAreTheOnesEveryPeerSpeaks) {
  EXPECT_EQ(RoomProtocol::LobbyVisibleRoomKeyList(),
            (std::vector<std::string>{"map", "password", "mapName", "isLoaded", "IsCompetitive"}));
  EXPECT_EQ(RoomProtocol::MasterOnlyEventCodeSet(), (std::set<std::uint8_t>{1, 50, 51, 52, 91, 92}));
  EXPECT_EQ(RoomProtocol::TuningPropertyTypeCode, 68);
}

TEST(RoomProtocolTest, TrafficStateRoundTripsNineEntriesPerCar) {
  // Each record is flattened to nine entries: two integers, three position floats, one angle and
  // three more floats. Two cars therefore give 18 entries, with an integer at index 0 and a float
  // at index 2. The second car's -1 shows that a negative number survives the trip.
  const std::vector<TrafficCarState> cars = {
      {0, 3, {1.5F, 0.25F, -12.0F}, 270.0F, {0.0F, -0.5F, 22.0F}},
      {7, -1, {-4.0F, 0.0F, 99.5F}, 0.0F, {1.0F, 0.0F, 0.0F}},
  };
  const mp::ObjectArray content = RoomProtocol::WriteTrafficState(cars);
  ASSERT_EQ(content.size(), 18U);
  EXPECT_TRUE(content[0].Is<std::int32_t>());
  EXPECT_TRUE(content[2].Is<float>());

  const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(mp::Value(content));
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.cars, cars);
}

TEST(RoomProtocolTest, TrafficStateAcceptsAnyNumberTypeFromPeers) {
  // The first record mixes long, byte, double, int and float, and each is converted to its field's
  // own type, so the long -3 comes back as -3.0.
  const mp::ObjectArray content = {mp::Value(std::int64_t{2}), mp::Value(std::uint8_t{1}), mp::Value(1.5),
                                   mp::Value(std::int32_t{2}), mp::Value(std::int64_t{-3}), mp::Value(90.0F),
                                   mp::Value(0.5), mp::Value(std::int32_t{0}), mp::Value(4.0),
                                   // A record with text where a number belongs is skipped alone.
                                   mp::Value(std::int32_t{3}), mp::Value(std::int32_t{0}), mp::Value("x"),
                                   mp::Value(0.0F), mp::Value(0.0F), mp::Value(0.0F), mp::Value(0.0F),
                                   mp::Value(0.0F), mp::Value(0.0F)};
  const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(mp::Value(content));
  // A bad record does not fail the read: the result is still ok and simply holds one car instead
  // of two.
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.cars.size(), 1U);
  EXPECT_EQ(read.cars[0], (TrafficCarState{2, 1, {1.5F, 2.0F, -3.0F}, 90.0F, {0.5F, 0.0F, 4.0F}}));
}

TEST(RoomProtocolTest, TrafficStateRejectsBadLengthsAndContentWhole) {
  struct Case {
    const char* name;
    mp::Value content;
    std::string error;
  };
  // A wrong length is refused as a whole, since 17 entries leave 8 over and record borders can no
  // longer be relied on. The byte array has the fitting length of 9, which shows that the type is
  // checked too.
  const std::vector<Case> cases = {
      {"17 entries", mp::Value(mp::ObjectArray(17, mp::Value(0.0F))),
       "Invalid data length: 17, not divisible by 9"},
      {"one entry", mp::Value(mp::ObjectArray(1, mp::Value(0.0F))),
       "Invalid data length: 1, not divisible by 9"},
      {"a number", mp::Value(std::int32_t{9}), "CustomData is not object[]"},
      {"nothing", mp::Value(), "CustomData is not object[]"},
      {"a byte array", mp::Value(mp::ByteArray(9, 0)), "CustomData is not object[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(c.content);
    EXPECT_EQ(read.error, c.error);
    EXPECT_TRUE(read.cars.empty());
  }
  // Zero entries divide evenly by nine, so an empty array is a valid message.
  EXPECT_TRUE(RoomProtocol::ReadTrafficState(mp::Value(mp::ObjectArray{})).ok());
}

TEST(RoomProtocolTest, FinishOrderAppendsOnceAndExpectsTheValueItRead) {
  mp::Hashtable room;
  RoomProtocol::FinishOrderAppend first = RoomProtocol::AppendFinishOrder(room, "Ann");
  EXPECT_FALSE(first.alreadyListed);
  ASSERT_NE(first.properties.Find("FinishOrder"), nullptr);
  EXPECT_EQ(*first.properties.Find("FinishOrder"), mp::Value(R"({"Order":["Ann"]})"));
  // Missing counts as a value: the set applies only while the key is still absent.
  ASSERT_NE(first.expected.Find("FinishOrder"), nullptr);
  EXPECT_TRUE(first.expected.Find("FinishOrder")->IsNull());

  // Storing the first result plays the part of the server applying it. The second append must then
  // expect exactly this text, not null.
  room.Set(mp::Value("FinishOrder"), *first.properties.Find("FinishOrder"));
  RoomProtocol::FinishOrderAppend second = RoomProtocol::AppendFinishOrder(room, "Bo");
  EXPECT_EQ(second.order, (std::vector<std::string>{"Ann", "Bo"}));
  EXPECT_EQ(*second.expected.Find("FinishOrder"), mp::Value(R"({"Order":["Ann"]})"));
  EXPECT_TRUE(RoomProtocol::AppendFinishOrder(room, "Ann").alreadyListed);

  // A nickname cut inside a UTF-8 character still writes, and is then found listed.
  const std::string cut = "Zo\xC3";
  RoomProtocol::FinishOrderAppend third;
  ASSERT_NO_THROW(third = RoomProtocol::AppendFinishOrder(room, cut));
  EXPECT_EQ(*third.properties.Find("FinishOrder"), mp::Value("{\"Order\":[\"Ann\",\"Zo\xEF\xBF\xBD\"]}"));
  room.Set(mp::Value("FinishOrder"), *third.properties.Find("FinishOrder"));
  EXPECT_TRUE(RoomProtocol::AppendFinishOrder(room, cut).alreadyListed);
}

// Null, a number, empty text and broken JSON all read as an empty order, so a reader needs no
// check of its own before calling.
TEST(RoomProtocolTest, FinishOrderReadsOnlyAStringHoldingTheOrder) {
  const mp::Value number(std::int32_t{3});
  const mp::Value empty("");
  const mp::Value broken("{not json");
  const mp::Value good(R"({"Order":["A","B"]})");
  EXPECT_TRUE(RoomProtocol::ReadFinishOrder(nullptr).empty());
  EXPECT_TRUE(RoomProtocol::ReadFinishOrder(&number).empty());
  EXPECT_TRUE(RoomProtocol::ReadFinishOrder(&empty).empty());
  EXPECT_TRUE(RoomProtocol::ReadFinishOrder(&broken).empty());
  EXPECT_EQ(RoomProtocol::ReadFinishOrder(&good), (std::vector<std::string>{"A", "B"}));
}

// The writers against a real client in an offline room.
class RoomProtocolRoomTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // The nickname and offline mode are set before the room is created. Service is then run once,
    // and the assertion stops a case early if there is no room to write to.
    client.SetNickName("Ann");
    client.SetOfflineMode(true);
    mp::RoomOptions options;
    options.customRoomProperties.Set(mp::Value("map"), mp::Value(std::int32_t{1}));
    options.customRoomProperties.Set(mp::Value("isLoaded"), mp::Value(false));
    client.CreateRoom("r", options);
    client.Service();
    ASSERT_NE(client.CurrentRoom(), nullptr);
  }
  mp::Client client;
};

TEST_F(RoomProtocolRoomTest, WritersUpdateTheRoomTheClientHolds) {
  mp::Room& room = *client.CurrentRoom();
  // The return value only reports that the write was taken. The property is read after Service has
  // run, and the map key is checked to show that a write touches its own key alone.
  EXPECT_TRUE(RoomProtocol::WriteIsLoaded(room, true));
  client.Service();
  EXPECT_EQ(*room.CustomProperties().Find("isLoaded"), mp::Value(true));
  EXPECT_EQ(*room.CustomProperties().Find("map"), mp::Value(std::int32_t{1}));

  EXPECT_TRUE(RoomProtocol::TryAppendFinishOrder(room, "Ann"));
  client.Service();
  EXPECT_EQ(*room.CustomProperties().Find("FinishOrder"), mp::Value(R"({"Order":["Ann"]})"));
  EXPECT_FALSE(RoomProtocol::TryAppendFinishOrder(room, "Ann"));
}

// Two players on the loopback server: Bo's finish reaches the server while Ann's copy
// of the room still holds the order before it, and then Ann marks the room loaded.
TEST(RoomProtocolRoomsTest, MarkingTheRoomLoadedNeverWritesBackAStaleFinishOrder) {
  test::GamesInRoom games({"Ann", "Bo"}, nullptr);
  ASSERT_TRUE(games.Join(0, "race"));
  ASSERT_TRUE(games.Join(1, "race"));
  // Reads the order as one player's own copy of the room has it. A missing key or a value that is
  // not a string becomes empty text, so polling can begin before anything has arrived.
  const auto order = [&](std::size_t i) {
    return games.Do(i, [] {
      const mp::Value* value = mp::Network::CurrentRoom()->CustomProperties().Find("FinishOrder");
      return value != nullptr && value->Is<std::string>() ? *value->As<std::string>() : std::string();
    });
  };
  games.Do(0, [] { return RoomProtocol::TryAppendFinishOrder(*mp::Network::CurrentRoom(), "Ann"); });
  // Bo must have Ann's entry before he appends; his write expects the value in his copy, and an
  // outdated one would not match the server's.
  ASSERT_TRUE(games.StepUntil([&] { return order(1) == R"({"Order":["Ann"]})"; }));

  ASSERT_TRUE(
      games.Do(1, [] { return RoomProtocol::TryAppendFinishOrder(*mp::Network::CurrentRoom(), "Bo"); }));
  // No step runs between Bo's append and this write, which keeps Ann's copy stale. Had the write
  // sent all her properties, it would have put the order without Bo back on the server.
  ASSERT_TRUE(games.Do(0, [] { return RoomProtocol::WriteIsLoaded(*mp::Network::CurrentRoom(), true); }));
  EXPECT_EQ(order(0), R"({"Order":["Ann"]})") << "Ann wrote with the old order in her copy";

  const std::string both = R"({"Order":["Ann","Bo"]})";
  ASSERT_TRUE(games.StepUntil([&] { return order(0) == both && order(1) == both; }));
  // The extra steps give a late write-back time to arrive and spoil the order after both copies
  // have already agreed once.
  for (int i = 0; i < 10; ++i) games.Step();
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(order(i), both);
    games.Do(i, [] {
      EXPECT_EQ(*mp::Network::CurrentRoom()->CustomProperties().Find("isLoaded"), mp::Value(true));
      return 0;
    });
  }
}

}  // namespace
}  // namespace tarn
