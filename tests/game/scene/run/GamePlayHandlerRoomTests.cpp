// The run controller with other players on the loopback room server: where a late car
// spawns, the wait for the master's chunk, lost connections, the competitive race and
// its start signal, and the map owner leaving.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::RoadRoom;

// One test compares this with whole log lines, so the text has to match the handler's message
// exactly.
constexpr const char* kLostBeforeSpawn =
    "[Tarn_GamePlayHandler] Connection lost before the player car was spawned, returning to the main menu";
// Time passes in steps of this length, so the timing checks allow a few of them as tolerance.
constexpr float kFrame = test::GamesInRoom::kDt;

// Position, velocity and time are copied when the event is raised, because the car may move on
// before a test reads them.
struct Spawned {
  Tarn_PlayerHandler* player = nullptr;
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  double at = 0.0;  // the room's clock
};

// The static events of one game, as they were raised.
struct Record {
  std::vector<Spawned> spawns;
  std::vector<Tarn_PlayerHandler*> exits;
  std::vector<int> ownerLeft;  // actors
  std::vector<int> entered;
  // Declared last, so the subscriptions are destroyed before the lists their callbacks write to.
  std::vector<engine::Subscription> subs;
};

// The subscribing runs inside Do, so that it reaches the static events of game i. The callbacks
// hold references to the room and the record, so both must stay in place as long as the
// subscriptions live.
void Listen(RoadRoom& room, std::size_t i, Record& record) {
  room.Do(i, [&] {
    record.subs.push_back(Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([&](Tarn_PlayerHandler* player) {
      // A car without a body is recorded with velocity -1, so a check for a car at rest cannot
      // pass by accident.
      const engine::Rigidbody* body = player->GetComponent<engine::Rigidbody>();
      record.spawns.push_back({player, player->transform()->position(),
                               body != nullptr ? body->velocity() : glm::vec3(-1.0f), room.games.now});
    }));
    record.subs.push_back(Tarn_GamePlayHandler::OnPlayerExitOnline().Subscribe(
        [&](Tarn_PlayerHandler* player, const RunScores&) { record.exits.push_back(player); }));
    record.subs.push_back(Tarn_GamePlayHandler::OnExitPlayer().Subscribe(
        [&](const mp::Player& player) { record.ownerLeft.push_back(player.actorNumber); }));
    record.subs.push_back(Tarn_GamePlayHandler::OnEnteredPlayer().Subscribe(
        [&](const mp::Player& player) { record.entered.push_back(player.actorNumber); }));
    // Do hands back what its lambda returns; 0 is a filler where there is nothing to return.
    return 0;
  });
}

// Creates a networked car in game i without calling the run controller's Init. The other games get
// a car at a known place while that player's own run stays unstarted.
engine::GameObject* DriveIn(RoadRoom& room, std::size_t i, const glm::vec3& at) {
  return room.Do(i, [&] { return mp::Network::Instantiate("Cars/Rio/[Rio]", at, glm::quat(1, 0, 0, 0)); });
}

// Each axis may be 1 mm off, which covers rounding in the position sums.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// ---- where a car spawns ----

TEST(GamePlayHandlerRoomTest, AMasterJoinedByThreeCarsSpawnsFiveMetresPerPlayerBehindTheRearmost) {
  RoadRoom room({"Ann", "Bo", "Cy"});
  // The games join in order, so Ann is the first in the room and its master.
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(room.Join(i));
  Record ann;
  Listen(room, 0, ann);
  DriveIn(room, 1, {4.0f, 0.6f, 150.0f});
  DriveIn(room, 2, {-4.0f, 0.6f, 120.0f});
  // Init must not run before Ann's handler lists both cars, as the spawn place is worked out from
  // them.
  ASSERT_TRUE(room.games.StepUntil([&] { return room.HandlerOf(0)->Players().size() == 2; }));

  room.Do(0, [&] {
    test::Handler()->Init("Rio");
    return 0;
  });
  ASSERT_TRUE(room.games.StepUntil([&] { return !ann.spawns.empty(); }, 30));
  // The rearmost car is Cy's at z = 120. Three players at 5 m each make 15, so Ann appears at z =
  // 105, at the spawn point's x and 2 m above its height.
  ExpectNear(ann.spawns[0].position, {test::kSpawnPoint.x, test::kSpawnPoint.y + 2.0f, 120.0f - 15.0f});
  // The absence of this line shows that the place came from the other cars and not from the
  // fallback after a wait.
  EXPECT_FALSE(room.Logged(0, "No other player car"));
}

TEST(GamePlayHandlerRoomTest, ANonMasterWaitsForTheMastersChunkAskingForItEveryTwoSeconds) {
  struct Case {
    const char* name;
    double answerAt;  // s after Init; negative: the master never answers
    std::vector<double> requests;
    double spawnAt;
  };
  // Without an answer the requests go out at 2, 4 and 6 s, and the spawn follows at 6 s. An answer
  // at 3 s leaves just the request at 2 s and ends the wait at once.
  const Case cases[] = {
      {"the master never answers", -1.0, {2.0, 4.0, 6.0}, 6.0},
      {"the chunk arrives after 3 s", 3.0, {2.0}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRoom room({"Ann", "Bo"});
    ASSERT_TRUE(room.Join(0));
    ASSERT_TRUE(room.Join(1));
    Record bo;
    Listen(room, 1, bo);
    // Ann's car is known to Bo before his Init, so the chunk is the one thing he still has to wait
    // for.
    DriveIn(room, 0, {0.0f, 0.6f, 50.0f});
    ASSERT_TRUE(room.games.StepUntil([&] { return room.HandlerOf(1)->Players().size() == 1; }));

    room.Do(1, [] {
      test::Handler()->Init("Kitten");
      return 0;
    });
    const double start = room.games.now;
    std::vector<double> requests;
    bool answered = false;
    // The loop ends at the spawn; the 600 steps bound it in case no spawn comes.
    for (int n = 0; n < 600 && bo.spawns.empty(); ++n) {
      room.games.Step();
      const double elapsed = room.games.now - start;
      // The handler gives a running count, so each increase is noted with the time of the step
      // after which it was first seen.
      const int asked = room.Do(1, [] { return test::Handler()->MasterChunkRequests(); });
      while (static_cast<int>(requests.size()) < asked) requests.push_back(elapsed);
      if (c.answerAt >= 0.0 && elapsed >= c.answerAt && !answered) {
        answered = true;
        // The flag is set directly, in place of a chunk sent by the master.
        room.Do(1, [] { return Linker::Instance()->Tarn_FixFloatingOrigin->MasterChunkReceived = true; });
      }
    }
    ASSERT_EQ(bo.spawns.size(), 1u);
    ASSERT_EQ(requests.size(), c.requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_NEAR(requests[i], c.requests[i], 2.5 * kFrame);
    const double spawnedAfter = bo.spawns[0].at - start;
    // The spawn may come up to 3.5 steps late, but not early.
    EXPECT_GE(spawnedAfter, c.spawnAt);
    EXPECT_LE(spawnedAfter, c.spawnAt + 3.5 * kFrame);
    // Two players at 5 m each make 10 m behind Ann's car at z = 50, which gives z = 40.
    ExpectNear(bo.spawns[0].position, {test::kSpawnPoint.x, test::kSpawnPoint.y + 2.0f, 50.0f - 10.0f});
    // The line belongs to the timeout, so it must be missing when the chunk came in time.
    EXPECT_EQ(room.Logged(1, "[Tarn_GamePlayHandler] No master chunk in 6s, spawning without it"),
              c.answerAt < 0.0);
  }
}

TEST(GamePlayHandlerRoomTest, ANonMasterAloneInTheSceneSpawnsAtTheDefaultPointAfterTenSeconds) {
  RoadRoom room({"Ann", "Bo"});
  ASSERT_TRUE(room.Join(0));
  ASSERT_TRUE(room.Join(1));
  Record bo;
  Listen(room, 1, bo);
  room.Do(1, [] {
    // With the chunk already marked as received, the wait measured here is the one for other cars:
    // Ann is in the room but has no car.
    Linker::Instance()->Tarn_FixFloatingOrigin->MasterChunkReceived = true;
    test::Handler()->Init("Rio");
    return 0;
  });
  const double start = room.games.now;
  ASSERT_TRUE(room.games.StepUntil([&] { return !bo.spawns.empty(); }, 900));
  EXPECT_NEAR(bo.spawns[0].at - start, 10.0, 4.0 * kFrame);
  // The default point is used as it is, without the 2 m lift and without a distance behind another
  // car.
  ExpectNear(bo.spawns[0].position, test::kSpawnPoint);
  EXPECT_TRUE(
      room.Logged(1, "[Tarn_GamePlayHandler] No other player car in 10s, spawning at the default point"));
}

// ---- lost connections ----

TEST(GamePlayHandlerRoomTest, AConnectionLostBeforeTheSpawnReturnsToTheMenuOnce) {
  struct Case {
    const char* name;
    ModeType mode;
    bool dropBeforeInit;
  };
  // The mode decides which wait is cut off. Online with the connection already dropped stops at
  // the wait for the room; Offline inside a joined room goes on to the wait for other cars.
  const Case cases[] = {
      {"while waiting for the room", ModeType::Online, true},
      {"while waiting for the other cars", ModeType::Offline, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The online flag is set in both cases, apart from the mode that each case sets later.
    RoadRoom room({"Ann", "Bo"}, [&](std::size_t) { AdditionalParamsService::SetItsOnline(true); });
    ASSERT_TRUE(room.Join(0));
    ASSERT_TRUE(room.Join(1));
    Record bo;
    Listen(room, 1, bo);
    room.Do(1, [&] {
      AdditionalParamsService::SetMode(c.mode);
      if (c.dropBeforeInit) mp::Network::Disconnect();
      test::Handler()->Init("Rio");
      return 0;
    });
    // Thirty steps bring the handler into its wait. In the first case the connection is already
    // gone by then, so the return to the menu can begin here.
    for (int i = 0; i < 30; ++i) room.games.Step();
    if (!c.dropBeforeInit) {
      EXPECT_FALSE(room.Logged(1, kLostBeforeSpawn)) << "still waiting for Ann's car";
      room.Do(1, [] {
        mp::Network::Disconnect();
        return 0;
      });
    }
    ASSERT_TRUE(room.games.StepUntil(
        [&] { return room.Do(1, [] { return Loading::GetActiveSceneIndex(); }) == test::kMenuScene; }, 60));
    EXPECT_TRUE(bo.spawns.empty());
    // Logged would not show a repeat, so the matching lines are counted: the loss has to be
    // reported once.
    std::size_t lost = 0;
    for (const test::LogLine& line : room.logs[1]->lines()) lost += line.text == kLostBeforeSpawn ? 1 : 0;
    EXPECT_EQ(lost, 1u);
  }
}

TEST(GamePlayHandlerRoomTest, AConnectionLostInAnOnlineRaceEndsItAsADeparture) {
  struct Case {
    const char* name;
    bool online;
    bool leaving;
    bool resultsShown;
    bool ends;
  };
  // Just the first row ends the race. A player who is leaving, results already on the screen or an
  // offline run each let the disconnection pass without a departure.
  const Case cases[] = {
      {"online run", true, false, false, true},
      {"the player is leaving", true, true, false, false},
      {"the results are up", true, false, true, false},
      {"offline run", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRoom room({"Ann"}, [&](std::size_t) { AdditionalParamsService::SetItsOnline(c.online); });
    ASSERT_TRUE(room.Join(0));
    Record ann;
    Listen(room, 0, ann);
    room.Do(0, [] {
      test::Handler()->Init("Rio");
      return 0;
    });
    // Waiting for the spawn puts the loss into the running race, not into the wait before it,
    // which leads to the menu instead.
    ASSERT_TRUE(room.games.StepUntil([&] { return !ann.spawns.empty(); }, 30));
    room.Do(0, [&] {
      Tarn_GamePlayHandler* handler = test::Handler();
      // The row's state is set in the same call as the disconnection, so no frame can change it in
      // between.
      handler->_isLeaving = c.leaving;
      if (c.resultsShown) Linker::Instance()->Tarn_UIGameOver->DisplayResults(nullptr, {});
      mp::Network::Disconnect();
      return 0;
    });
    // Read before another step runs, so the departure has to be raised during Disconnect itself.
    EXPECT_EQ(ann.exits.size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(ann.exits[0], ann.spawns[0].player)
          << "the car is taken out of play before the room drops it";
    }
    EXPECT_EQ(room.Logged(0, "[Tarn_GamePlayHandler] Connection lost in the race, showing the results"),
              c.ends);
    // Runs one frame after the loss, so the scene's update without a connection is covered before
    // the room is torn down.
    room.games.Step();
  }
}

// ---- the competitive race ----

mp::Hashtable CompetitiveRoom() {
  // The property is passed in when the room is created, so it is there before either game calls
  // Init.
  mp::Hashtable properties;
  properties.Set(mp::Value("IsCompetitive"), mp::Value(true));
  return properties;
}

TEST(GamePlayHandlerRoomTest, ACompetitiveRaceStartsOnTheMastersSignalAndRanksTheFinishers) {
  RoadRoom room({"Ann", "Bo"});
  ASSERT_TRUE(room.Create(0, "race", CompetitiveRoom()));
  ASSERT_TRUE(room.Join(1, "race"));
  Record records[2];
  // Holds the sender's actor number for each start signal that a game receives.
  std::vector<std::uint8_t> startsSeen[2];
  std::vector<engine::Subscription> eventSubs;
  for (std::size_t i = 0; i < 2; ++i) {
    Listen(room, i, records[i]);
    // The index is captured by value, as the callback outlives this round of the loop. The lists
    // it writes to are declared before eventSubs and so outlive the subscriptions.
    eventSubs.push_back(room.Do(i, [&, i] {
      return mp::Network::EventReceived().Subscribe([&, i](const mp::EventData& data) {
        if (data.code == RoomProtocol::CompetitiveStartEvent)
          startsSeen[i].push_back(static_cast<std::uint8_t>(data.sender));
      });
    }));
    room.Do(i, [] {
      test::Handler()->Init("Rio");
      return 0;
    });
  }
  ASSERT_TRUE(room.games.StepUntil([&] { return !records[0].spawns.empty() && !records[1].spawns.empty(); }));
  ASSERT_TRUE(room.games.StepUntil(
      [&] { return room.HandlerOf(0)->countdownStarted && room.HandlerOf(1)->countdownStarted; }));
  // Ten more steps leave time for a second signal to arrive, which the check for a single entry
  // would then show.
  for (int n = 0; n < 10; ++n) room.games.Step();

  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(room.HandlerOf(i)->IsCompetitiveMode);
    // Each game gets its own grid slot: Ann the first and Bo the second.
    ExpectNear(records[i].spawns[0].position, test::kGrid[i]);
    EXPECT_EQ(records[i].spawns[0].velocity, glm::vec3(0.0f)) << "a grid start stands still";
    // Both games, the sender's included, must see one signal, and it comes from actor 1, who is
    // Ann.
    EXPECT_EQ(startsSeen[i], std::vector<std::uint8_t>{1}) << "only the master gives the start";
    room.Do(i, [] {
      Tarn_GamePlayHandler* handler = test::Handler();
      EXPECT_TRUE(handler->kestro_Car->OverrideControl) << "held until the countdown ends";
      EXPECT_TRUE(DistanceHandler::Instance()->IsActive);
      const mp::Room* current = mp::Network::CurrentRoom();
      for (const mp::Player& player : current->Players())
        EXPECT_EQ(*player.customProperties.Find("pLoaded"), mp::Value(true));
      // The countdown's end is raised by hand, so the test need not wait for it; control of the
      // car must come back at once.
      handler->uITimeBlocker->OnCountdownFinished.Invoke();
      EXPECT_FALSE(handler->kestro_Car->OverrideControl);
      return 0;
    });
    EXPECT_FALSE(room.Logged(i, "dropped"));
  }
  // By now the race has started, and the room must be closed and hidden so that no newcomer gets
  // into it.
  room.Do(0, [] {
    EXPECT_FALSE(mp::Network::CurrentRoom()->IsOpen());
    EXPECT_FALSE(mp::Network::CurrentRoom()->IsVisible());
    return 0;
  });

  // Both reach the finish in the same frame; Bo's write reaches the server first.
  for (std::size_t i : {1u, 0u})
    room.Do(i, [] {
      DistanceHandler::Instance()->OnComplete.Invoke();
      return 0;
    });
  // Ann writes without having seen Bo's entry, so her write conflicts and is repeated on top of
  // his. That gives the order Bo, Ann, with 500 for first place and 300 for second.
  ASSERT_TRUE(room.games.StepUntil(
      [&] { return room.HandlerOf(0)->hasReceivedReward && room.HandlerOf(1)->hasReceivedReward; }));
  EXPECT_EQ(room.HandlerOf(1)->CompetitiveIndex, 1);
  EXPECT_EQ(room.HandlerOf(1)->CurrencyAfterFinish, 500);
  EXPECT_EQ(room.HandlerOf(0)->CompetitiveIndex, 2);
  EXPECT_EQ(room.HandlerOf(0)->CurrencyAfterFinish, 300);
  EXPECT_TRUE(room.Logged(0, "Conflict while writing finish order. Retrying..."));
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].exits.size(), 1u) << "the finish leaves the race through the result panel";
    EXPECT_TRUE(room.HandlerOf(i)->_isLeaving);
    room.Do(i, [] {
      // The order is kept as JSON text in one room property, with the nicknames in order of
      // arrival, and both games must read the same text.
      EXPECT_EQ(*mp::Network::CurrentRoom()->CustomProperties().Find("FinishOrder"),
                mp::Value(R"({"Order":["Bo","Ann"]})"));
      // Completion is raised a second time for each player. The checks after the loop expect no
      // further exit and an unchanged place for Ann.
      DistanceHandler::Instance()->OnComplete.Invoke();
      return 0;
    });
  }
  for (int n = 0; n < 20; ++n) room.games.Step();
  EXPECT_EQ(records[0].exits.size(), 1u) << "a finish counts once";
  EXPECT_EQ(room.HandlerOf(0)->CompetitiveIndex, 2);
}

TEST(GamePlayHandlerRoomTest, TheRaceStartIsTakenOnlyFromTheMasterAndOnlyForASoonServerTime) {
  struct Case {
    const char* name;
    std::size_t sender;  // 0 is the master
    // A function, because the content depends on the server time at the moment of sending. The
    // lambdas below capture nothing and so convert to this pointer.
    mp::Value (*content)(double now);
    bool starts;
    // Null where the signal is accepted; the log is then not checked.
    const char* logged;  // in the receiver's log
  };
  // A start time has to lie within 10 s of now: now + 5 and now - 1 pass, now - 30 and now + 60 do
  // not. NaN compares false with every number, so a test for being outside the window would let it
  // through; it has to fail a test for being inside. The type counts too: a float is dropped
  // although its time would fit.
  const Case cases[] = {
      {"five seconds ahead", 0, [](double now) { return mp::Value(now + 5.0); }, true, nullptr},
      {"a second past", 0, [](double now) { return mp::Value(now - 1.0); }, true, nullptr},
      {"half a minute past", 0, [](double now) { return mp::Value(now - 30.0); }, false,
       "dropped: not within 10 s before"},
      {"a minute ahead", 0, [](double now) { return mp::Value(now + 60.0); }, false,
       "dropped: not within 10 s"},
      {"not a number", 0, [](double) { return mp::Value(std::numeric_limits<double>::quiet_NaN()); }, false,
       "dropped: not within 10 s"},
      {"infinite", 0, [](double) { return mp::Value(std::numeric_limits<double>::infinity()); }, false,
       "dropped: not within 10 s"},
      {"an int", 0, [](double) { return mp::Value(std::int32_t{5}); }, false,
       "Race start from actor 1 dropped: its content is not a server time"},
      {"a float", 0, [](double now) { return mp::Value(static_cast<float>(now + 5.0)); }, false,
       "its content is not a server time"},
      {"nothing", 0, [](double) { return mp::Value(); }, false, "its content is not a server time"},
      {"from another player", 1, [](double now) { return mp::Value(now + 5.0); }, false,
       "dropped event 1 from actor 2: only the master client sends it"},
  };
  RoadRoom room({"Ann", "Bo"});
  ASSERT_TRUE(room.Join(0));
  ASSERT_TRUE(room.Join(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A signal from Ann is watched in Bo's game and one from Bo in Ann's, so the check is on the
    // copy that crossed the network.
    const std::size_t receiver = c.sender == 0 ? 1 : 0;
    room.Do(receiver, [] {
      test::Handler()->_dropLog.Clear();  // each case's line, though they come within a window
      // One room serves all the cases, so the flag set by an accepted signal has to be cleared, or
      // the next case would seem to have started.
      return test::Handler()->countdownStarted = false;
    });
    // Several cases expect the same text, so a line left from an earlier case could satisfy a
    // later one.
    room.logs[receiver]->Clear();
    room.Do(c.sender, [&] {
      return mp::Network::RaiseEvent(RoomProtocol::CompetitiveStartEvent, c.content(mp::Network::Time()),
                                     mp::RaiseEventOptions(mp::ReceiverGroup::All));
    });
    for (int n = 0; n < 5; ++n) room.games.Step();
    EXPECT_EQ(room.HandlerOf(receiver)->countdownStarted, c.starts);
    if (c.logged != nullptr) {
      EXPECT_TRUE(room.Logged(receiver, c.logged));
    }
  }
}

// ---- the map owner ----

TEST(GamePlayHandlerRoomTest, WhenTheMapOwnerLeavesTheNewMastersCarOwnsTheMap) {
  RoadRoom room({"Ann", "Bo"});
  Record bo;
  ASSERT_TRUE(room.Join(0));
  Record ann;
  Listen(room, 0, ann);
  room.Do(0, [] {
    test::Handler()->Init("Rio");
    return 0;
  });
  ASSERT_TRUE(room.games.StepUntil([&] { return !ann.spawns.empty(); }, 30));
  // Kept as a number, so it can still be compared after Ann has left and her car is gone.
  const int annCar = room.Do(0, [] { return test::Handler()->curentPlayer->ViewID(); });
  EXPECT_EQ(room.Do(0, [] { return test::Handler()->OwnerMap()->ViewID(); }), annCar) << "the master's car";

  ASSERT_TRUE(room.Join(1));
  Listen(room, 1, bo);
  room.Do(1, [] {
    // Bo is not the master, so without this flag he would first wait for the master's chunk.
    Linker::Instance()->Tarn_FixFloatingOrigin->MasterChunkReceived = true;
    test::Handler()->Init("Kitten");
    // The room callbacks are written but left unregistered by the controller itself.
    mp::Network::AddCallbackTarget(test::Handler());
    return 0;
  });
  ASSERT_TRUE(room.games.StepUntil([&] { return !bo.spawns.empty(); }, 60));

  // Ann names her car the map owner through the controller's own view.
  room.Do(0, [&] {
    return test::Handler()->GetComponent<mp::NetworkView>()->view()->RPC(
        std::string(RoomProtocol::SetOwnerRpc), mp::RpcTarget::All,
        {mp::Value(static_cast<std::int32_t>(annCar))});
  });
  // The call needs some steps to reach Bo, and his handler may have no owner until then, hence the
  // null check.
  ASSERT_TRUE(room.games.StepUntil([&] {
    const mp::NetworkView* owner = room.HandlerOf(1)->OwnerMap();
    return owner != nullptr && owner->ViewID() == annCar;
  }));

  // Bo, neither the master nor the named view's owner, cannot name the map's owner.
  const int sceneView = room.Do(1, [] { return test::Handler()->GetComponent<mp::NetworkView>()->ViewID(); });
  // Sent to all, Bo's own game included, so both games have to refuse it and keep Ann's car. The
  // line in Ann's log marks the moment the call has arrived.
  room.Do(1, [&] {
    return test::Handler()->GetComponent<mp::NetworkView>()->view()->RPC(
        std::string(RoomProtocol::SetOwnerRpc), mp::RpcTarget::All,
        {mp::Value(static_cast<std::int32_t>(sceneView))});
  });
  ASSERT_TRUE(room.games.StepUntil(
      [&] { return room.Logged(0, "SetOwner from actor 2 naming view " + std::to_string(sceneView)); }));
  EXPECT_EQ(room.HandlerOf(0)->OwnerMap()->ViewID(), annCar);
  EXPECT_EQ(room.HandlerOf(1)->OwnerMap()->ViewID(), annCar);

  room.Do(0, [] { return mp::Network::LeaveRoom(); });
  ASSERT_TRUE(room.games.StepUntil([&] { return !bo.ownerLeft.empty(); }));
  // The departure is announced once, with Ann's actor number 1.
  EXPECT_EQ(bo.ownerLeft, std::vector<int>{1});
  const int boCar = room.Do(1, [] { return test::Handler()->curentPlayer->ViewID(); });
  // The new owner need not be there as soon as Ann is gone; the handler gets up to 1.5 s, turned
  // into steps, to name Bo's car.
  ASSERT_TRUE(room.games.StepUntil(
      [&] {
        const mp::NetworkView* owner = room.HandlerOf(1)->OwnerMap();
        return owner != nullptr && owner->ViewID() == boCar;
      },
      static_cast<int>(1.5f / kFrame)));
  EXPECT_TRUE(room.Do(1, [] { return mp::Network::IsMasterClient(); }));
  EXPECT_TRUE(bo.exits.empty()) << "another player's departure does not end this run";

  // Ann comes back: the newcomer is announced and the race list forgets her old car.
  room.Do(0, [] { return mp::Network::JoinRoom("road"); });
  ASSERT_TRUE(room.games.StepUntil([&] { return !bo.entered.empty(); }));
  // A returning player gets a new actor number: Ann was 1 and Bo is 2, so Ann comes back as 3.
  EXPECT_EQ(bo.entered, std::vector<int>{3});
  // An entry left over from Ann's old car would refer to a destroyed view and test false here.
  for (const engine::Ref<mp::NetworkView>& view : room.HandlerOf(1)->Players()) EXPECT_TRUE(view);
}

}  // namespace
}  // namespace tarn
