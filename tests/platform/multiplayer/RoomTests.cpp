/*
 * Plays out rooms between several clients and checks what each member ends up seeing, from
 * membership and master election to event routing, buffered calls, view streams, properties,
 * refusals, loss and clocks. Each test issues requests through the harness, steps frames until
 * they have travelled, then compares clients, recorders and logs. Forged traffic is encoded by
 * hand and injected at the hub under a member's peer id, which bypasses that member's own client.
 * Tests rely on members joining in index order, so that member i is actor i + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomHarness.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"

namespace tarn::platform::mp::test {
namespace {

// Turns a member index into a name that matches the actor number: Nick(0) is "Driver1", who
// becomes actor 1.
std::string Nick(std::size_t i) { return "Driver" + std::to_string(i + 1); }

// Ten applications in room "race", the first its creator.
class TenPlayerRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < 10; ++i) h.Add(Nick(i));
    h.CreateRoom(0, "race");
    // JoinRoom waits until the member is in the room before the next one asks, which fixes the
    // actor numbers. The three further steps let news of the last join reach the earlier members.
    for (std::size_t i = 1; i < 10; ++i) h.JoinRoom(i, "race");
    h.Step(3);
  }
  RoomHarness h;
};

TEST_F(TenPlayerRoom, EveryoneListsTheTenPlayersWithTheirNicknamesAndTheCreatorAsMaster) {
  for (std::size_t i = 0; i < 10; ++i) {
    const std::vector<Player> players = h.client(i).PlayerList();
    ASSERT_EQ(players.size(), 10u) << "member " << i;
    for (std::size_t p = 0; p < 10; ++p) {
      // The list is expected in ascending actor order on every client, whatever the local player's
      // own place in it.
      EXPECT_EQ(players[p].actorNumber, static_cast<int>(p + 1));
      EXPECT_EQ(players[p].nickName, Nick(p));
      EXPECT_EQ(players[p].isLocal, p == i);
      EXPECT_EQ(players[p].isMasterClient, p == 0);
    }
    ASSERT_NE(h.client(i).MasterClient(), nullptr);
    EXPECT_EQ(h.client(i).MasterClient()->actorNumber, 1);
    EXPECT_EQ(h.client(i).IsMasterClient(), i == 0);
  }
  EXPECT_TRUE(h.rec(0).Has("created"));
  EXPECT_FALSE(h.rec(1).Has("created"));
  EXPECT_TRUE(h.rec(0).Has("entered:10"));
  EXPECT_EQ(h.server.RoomActors("eu", "race").size(), 10u);
}

TEST_F(TenPlayerRoom, TheEleventhJoinFailsWithGameFull) {
  h.Add("Late");
  // The fixture creates the room without options of its own, so the limit of ten that this join
  // runs into comes from the defaults.
  h.Connect(10);
  h.Do(10, [](Client& c) { return c.JoinRoom("race"); });
  ASSERT_TRUE(
      h.StepUntil([&] { return h.rec(10).Has("joinFailed:" + std::to_string(ErrorCode::GameFull)); }));
  EXPECT_FALSE(h.client(10).InRoom());
  // A refused join leaves the connection up: the client is back where it can ask for another room.
  EXPECT_EQ(h.client(10).NetworkClientState(), ClientState::ConnectedToMaster);
  EXPECT_EQ(h.client(0).PlayerList().size(), 10u);
}

TEST_F(TenPlayerRoom, WhenTheMasterLeavesTheNextActorIsElectedBeforeItsNextMessage) {
  h.Do(0, [](Client& c) { return c.LeaveRoom(); });
  h.StepUntil([&] { return h.client(1).IsMasterClient(); });
  // The new master speaks at once; everyone hears of the switch first.
  h.Do(1, [](Client& c) { return c.RaiseEvent(7, Value(1), {ReceiverGroup::Others}); });
  h.Step(5);
  ASSERT_TRUE(h.rec(0).Has("leftRoom"));
  EXPECT_EQ(h.rec(0).lines.back(), "connectedToMaster") << "a room left lands back on the master";
  EXPECT_EQ(h.client(0).NetworkClientState(), ClientState::ConnectedToMaster);
  for (std::size_t i = 1; i < 10; ++i) {
    EXPECT_EQ(h.client(i).MasterClient()->actorNumber, 2) << i;
    EXPECT_EQ(h.client(i).PlayerList().size(), 9u);
    if (i == 1) continue;
    const Recorder& r = h.rec(i);
    // Both lines must be present before their positions are compared, because Index gives an
    // absent line the position past the end.
    ASSERT_TRUE(r.Has("master:2") && r.Has("event:7:2")) << i;
    EXPECT_LT(r.Index("left:1"), r.Index("master:2"));
    EXPECT_LT(r.Index("master:2"), r.Index("event:7:2"));
  }
  EXPECT_TRUE(h.client(1).IsMasterClient());
  EXPECT_EQ(h.server.RoomMaster("eu", "race"), 2);
}

TEST_F(TenPlayerRoom, MasterHandOverGoesToTheChosenPlayer) {
  // The index picks who asks and the argument is an actor number. Member 3 is actor 4 and tries to
  // promote itself; below, member 0 names actor 5, who is member 4.
  EXPECT_FALSE(h.Do(3, [](Client& c) { return c.SetMasterClient(4); }));  // only the master hands over
  EXPECT_TRUE(h.Do(0, [](Client& c) { return c.SetMasterClient(5); }));
  h.Step(4);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(h.client(i).MasterClient()->actorNumber, 5);
  EXPECT_TRUE(h.client(4).IsMasterClient());
}

TEST_F(TenPlayerRoom, AnEventWithAMasterOnlyCodeIsAppliedOnlyFromTheMaster) {
  // Each client is given the codes itself, and the warning counted below is looked for in the
  // receiver's own log.
  for (std::size_t i = 0; i < 10; ++i) h.client(i).SetMasterOnlyEventCodes({50, 51, 52, 91, 92});
  // Actor 4 forges traffic twice; the master sends the real thing once.
  h.Do(3, [](Client& c) { return c.RaiseEvent(50, Value(ObjectArray{Value(0), Value(12.5f)})); });
  h.Do(3, [](Client& c) { return c.RaiseEvent(50, Value(ObjectArray{Value(1), Value(3.0f)})); });
  h.Do(0, [](Client& c) { return c.RaiseEvent(50, Value(ObjectArray{Value(2), Value(9.0f)})); });
  // The same sender gets through with a code outside the set, so the drop depends on the code and
  // not on the actor alone.
  h.Do(3, [](Client& c) { return c.RaiseEvent(93, Value()); });  // not master-only: passes
  h.Step(5);
  // Members 0 and 3 are left out because an event raised without options does not come back to its
  // sender, so neither could hold all the lines checked here.
  for (std::size_t i = 1; i < 10; ++i) {
    if (i == 3) continue;
    const Recorder& r = h.rec(i);
    EXPECT_FALSE(r.Has("event:50:4")) << i;
    EXPECT_TRUE(r.Has("event:50:1")) << i;
    EXPECT_TRUE(r.Has("event:93:4")) << i;
    std::size_t warnings = 0;
    for (const auto& line : h.log(i).lines()) {
      if (line.text.find("dropped event 50 from actor 4") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << "logged once per sender and code";
  }
}

TEST_F(TenPlayerRoom, EventReceiversAndTargetsReachWhoTheyName) {
  h.Do(2, [](Client& c) { return c.RaiseEvent(10, Value("all"), {ReceiverGroup::All}); });
  h.Do(2, [](Client& c) { return c.RaiseEvent(11, Value("master"), {ReceiverGroup::MasterClient}); });
  RaiseEventOptions two;
  two.targetActors = {5, 7, 5};  // an actor named twice hears it once
  h.Do(2, [&](Client& c) { return c.RaiseEvent(12, Value(3.5), two, SendOptions::Unreliable()); });
  h.Step(5);
  // Member 2, actor 3, is the sender. It hears event 10 because the All group includes the sender,
  // but not event 12, whose targets are 5 and 7.
  for (std::size_t i = 0; i < 10; ++i) {
    const int actor = static_cast<int>(i + 1);
    EXPECT_TRUE(h.rec(i).Has("event:10:3")) << i;
    EXPECT_EQ(h.rec(i).Has("event:11:3"), actor == 1) << i;
    // Counts the lines where Has would only find one, since a second delivery to actor 5 is the
    // very thing to catch.
    EXPECT_EQ(std::count(h.rec(i).lines.begin(), h.rec(i).lines.end(), "event:12:3"),
              actor == 5 || actor == 7 ? 1 : 0)
        << i;
  }
  // Member 4 is actor 5, and the first event it was sent is the one raised for all.
  const EventData& first = h.rec(4).events.front();
  EXPECT_EQ(first.content, Value("all"));
  EXPECT_GT(first.sentServerTime, 0.0);
}

TEST_F(TenPlayerRoom, ABufferedCallReachesALateJoinerAndAnUnbufferedOneDoesNot) {
  // Every member's copy of a car applies the tuning it receives; the chat's scene
  // view collects lines.
  std::vector<std::vector<std::string>> got(12);
  // Has to run before the member can receive a car: the hook registers the call handler on the new
  // view, and a buffered call follows its instantiation on joining. That is why the late members
  // are installed before JoinRoom.
  auto install = [&](std::size_t i) {
    h.Do(i, [&, i](Client& c) {
      c.SetAllowedTemplates({"Cars/Car1"});
      Client* self = &c;
      c.SetInstantiateHook([&, i, self](const InstantiateData& d) -> engine::GameObject* {
        // The view already exists when the hook runs, so a handler can be attached to it even
        // though the hook returns no game object.
        self->FindView(d.viewIds.front())
            ->RegisterRpc("SyncTuningRPC", [&, i](const ObjectArray& args, const MessageInfo& info) {
              got[i].push_back("tuning:" + std::to_string(info.senderActor) + ":" +
                               std::to_string(args.size()));
            });
        return nullptr;
      });
      c.RegisterSceneView(2)->RegisterRpc(
          "SendMessageToChat",
          [&, i](const ObjectArray& args, const MessageInfo&) { got[i].push_back("chat"); });
      return true;
    });
  };
  for (std::size_t i = 0; i < 10; ++i) install(i);
  int carView = 0;
  h.Do(1, [&](Client& c) {
    c.Instantiate("Cars/Car1", glm::vec3(1, 0, 2), glm::quat(1, 0, 0, 0));
    // View ids are grouped by owner. Member 1 is actor 2, so its first view is 2 *
    // kViewIdsPerActor + 1.
    carView = 2 * kViewIdsPerActor + 1;
    c.FindView(carView)->RPC("SyncTuningRPC", RpcTarget::OthersBuffered,
                             {Value(CustomValue{68, {0, 0, 0, 3, 0, 0, 0, 7}})});
    return c.FindView(2)->RPC("SendMessageToChat", RpcTarget::All,
                              {Value("Driver2"), Value(": hi"), Value(2)});
  });
  h.Step(3);
  // "tuning:2:1" means sent by actor 2 with one argument. The caller, member 1, has only the chat
  // line, because OthersBuffered leaves the sender out while All includes it.
  EXPECT_EQ(got[0], (std::vector<std::string>{"tuning:2:1", "chat"}));
  EXPECT_EQ(got[1], (std::vector<std::string>{"chat"}));

  // The room is full at ten, so someone has to leave before a late joiner can get in.
  h.Do(9, [](Client& c) { return c.LeaveRoom(); });
  h.Step(3);
  h.Add("Late");
  install(10);
  h.JoinRoom(10, "race");
  h.Step(3);
  EXPECT_EQ(got[10], (std::vector<std::string>{"tuning:2:1"}))
      << "the chat line is not kept for later joiners";
  EXPECT_NE(h.client(10).FindView(carView), nullptr);

  // The owner leaves: its car goes everywhere and its buffered call is dropped.
  h.Do(1, [](Client& c) { return c.LeaveRoom(); });
  h.Step(3);
  EXPECT_EQ(h.client(0).FindView(carView), nullptr);
  // Takes the place the car's owner has just freed.
  h.Add("Later");
  install(11);
  h.JoinRoom(11, "race");
  h.Step(3);
  EXPECT_TRUE(got[11].empty());
}

TEST_F(TenPlayerRoom, AViewStreamIsAcceptedOnlyFromItsController) {
  const int carView = 3 * kViewIdsPerActor + 1;
  std::vector<std::vector<int>> got(10);
  // Remote copies: made the way an instantiation makes them.
  for (std::size_t i = 0; i < 10; ++i) {
    h.Do(i, [&, i](Client& c) {
      c.SetAllowedTemplates({"Cars/Car1"});
      c.SetInstantiateHook([&, i, self = &c](const InstantiateData& d) -> engine::GameObject* {
        self->FindView(d.viewIds.front())->AddObserved([&, i](ViewStream& s, const MessageInfo& info) {
          // The same callback serves both directions. Only copies that read add to `got`, so the
          // controlling member's list stays empty.
          if (s.IsReading()) got[i].push_back(*s.ReceiveNext<std::int32_t>());
        });
        return nullptr;
      });
      return true;
    });
  }
  // Goes up by one with each record written, so a received value tells exactly which record it
  // came from, and the latest can be compared with the last one written.
  int written = 0;
  h.Do(2, [&](Client& c) {
    c.Instantiate("Cars/Car1", glm::vec3(0), glm::quat(1, 0, 0, 0));
    c.FindView(carView)->AddObserved([&](ViewStream& s, const MessageInfo&) {
      if (s.IsWriting()) s.SendNext(Value(static_cast<std::int32_t>(++written)));
    });
    return true;
  });
  h.Step(30);  // half a second at 10 serialisations per second
  // Half a second at ten a second makes about five records; four leaves room for where the first
  // beat falls.
  EXPECT_GE(written, 4);
  EXPECT_FALSE(got[0].empty());
  // The latest record arrives a frame or two after it was written, whatever the beat's phase.
  EXPECT_TRUE(h.StepUntil([&] { return !got[0].empty() && got[0].back() == written; }, 3));

  // Actor 5 forges a stream for actor 3's car straight onto the wire.
  const std::size_t before = got[0].size();
  Message forged(Op::ViewData);
  // The message claims actor 3 as its sender while it travels on actor 5's connection. The refusal
  // logged by the server names actor 5, so the claim in the message does not decide who is
  // speaking.
  forged.Set(Param::ViewId, Value(static_cast<std::int32_t>(carView)))
      .Set(Param::Data, Value(Encode(Value(static_cast<std::int32_t>(-1)))))
      .Set(Param::Sender, Value(static_cast<std::int32_t>(3)));
  // The fifth peer to connect is member 4, which is actor 5.
  const PeerId actor5 = h.hub.Peers().at(4);
  h.hub.InjectToServer(actor5, EncodeMessage(forged), Delivery::Unreliable);
  h.Step(2);
  for (std::size_t i = 0; i < 10; ++i) {
    // The counter starts at 1 and only rises, so -1 can come from nothing but the forged record.
    for (int v : got[i]) EXPECT_NE(v, -1) << i;
  }
  EXPECT_GE(got[0].size(), before);
  EXPECT_TRUE(std::any_of(h.serverLog.begin(), h.serverLog.end(), [&](const std::string& l) {
    return l.find("refused view " + std::to_string(carView) + " from actor 5") != std::string::npos;
  }));
}

TEST_F(TenPlayerRoom, ARemoteCallThroughAPlayersViewComesOnlyFromItsOwner) {
  const int carView = 3 * kViewIdsPerActor + 1;
  int calls = 0;
  h.Do(0, [&](Client& c) {
    c.SetAllowedTemplates({"Cars/Car1"});
    c.SetInstantiateHook([&, self = &c](const InstantiateData& d) -> engine::GameObject* {
      // Only member 0 registers a handler, so `calls` counts what reached that one client.
      self->FindView(d.viewIds.front())->RegisterRpc("SetOwner", [&](const ObjectArray&, const MessageInfo&) {
        ++calls;
      });
      return nullptr;
    });
    return true;
  });
  h.Do(2, [](Client& c) {
    c.SetAllowedTemplates({"Cars/Car1"});
    return c.Instantiate("Cars/Car1", glm::vec3(0), glm::quat(1, 0, 0, 0)) == nullptr;
  });
  h.Step(3);
  Message forged(Op::Rpc);
  // The view and method are real and the target is All, so if the server passed the message on,
  // member 0's handler would run.
  forged.Set(Param::ViewId, Value(static_cast<std::int32_t>(carView)))
      .Set(Param::Method, Value("SetOwner"))
      .Set(Param::Args, Value(ObjectArray{Value(5)}))
      .Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(RpcTarget::All)));
  h.hub.InjectToServer(h.hub.Peers().at(4), EncodeMessage(forged));
  h.Step(3);
  EXPECT_EQ(calls, 0);
  // The same call made by the owner does arrive. This shows that the earlier silence was due to
  // the sender, not to a wrong view id or method name.
  h.Do(2, [&](Client& c) { return c.FindView(carView)->RPC("SetOwner", RpcTarget::All, {Value(5)}); });
  h.Step(3);
  EXPECT_EQ(calls, 1);
}

TEST(Rooms, AWrongPasswordIsRefusedWithItsCodeAndThePasswordNeverShows) {
  RoomHarness h;
  h.Add("Host");
  h.Add("Guest");
  h.Add("Browser");
  RoomOptions options;
  options.maxPlayers = 4;
  options.customRoomProperties.Set(Value("password"), Value("secret"));
  options.customRoomProperties.Set(Value("map"), Value(2));
  // The password is deliberately named among the lobby keys, so the row checked below has to show
  // the marker in place of the value.
  options.customRoomPropertiesForLobby = {"map", "password"};
  h.CreateRoom(0, "locked", options);
  h.Connect(2);
  h.Do(2, [](Client& c) { return c.JoinLobby(); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(2).RoomList().size() == 1; }));
  const RoomInfo& row = h.client(2).RoomList().front();
  EXPECT_EQ(row.name, "locked");
  EXPECT_EQ(row.maxPlayers, 4);
  EXPECT_EQ(row.playerCount, 1);
  ASSERT_NE(row.customProperties.Find("password"), nullptr);
  EXPECT_EQ(*row.customProperties.Find("password"), Value(kPasswordMarker));
  // Even the host who set the password reads back the marker from its own room.
  EXPECT_EQ(*h.client(0).CurrentRoom()->CustomProperties().Find("password"), Value(kPasswordMarker));

  h.Connect(1);
  h.Do(1, [](Client& c) { return c.JoinRoom("locked", "guess"); });
  ASSERT_TRUE(
      h.StepUntil([&] { return h.rec(1).Has("joinFailed:" + std::to_string(ErrorCode::PasswordMismatch)); }));
  EXPECT_FALSE(h.client(1).InRoom());
  // Asks again on the same connection; a wrong password does not cost the client its link.
  h.Do(1, [](Client& c) { return c.JoinRoom("locked", "secret"); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).InRoom(); }));
  EXPECT_TRUE(h.StepUntil([&] { return h.client(2).RoomList().front().playerCount == 2; }));

  for (const std::string& line : h.serverLog) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(h.members[i]->Logged("secret"));
  }
  // A random join never lands in a room with a password.
  h.Do(2, [](Client& c) { return c.JoinRandomRoom(); });
  // The room is listed and has two of its four places taken, so the password is what keeps it out
  // of the random match.
  ASSERT_TRUE(h.StepUntil(
      [&] { return h.rec(2).Has("randomFailed:" + std::to_string(ErrorCode::NoRandomMatchFound)); }));
}

TEST(Rooms, JoinFailuresCarryTheirCodes) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  RoomOptions closed;
  closed.isOpen = false;
  h.CreateRoom(0, "shut", closed);
  h.Connect(1);
  struct Case {
    std::function<bool(Client&)> ask;
    std::string expected;
  };
  // Recorded lines are never cleared between cases, so each case needs an expected line of its
  // own; a repeated one would be satisfied by the earlier answer. A closed room still holds its
  // name, hence the refused creation.
  const std::vector<Case> cases = {
      {[](Client& c) { return c.JoinRoom("nowhere"); },
       "joinFailed:" + std::to_string(ErrorCode::GameDoesNotExist)},
      {[](Client& c) { return c.JoinRoom("shut"); }, "joinFailed:" + std::to_string(ErrorCode::GameClosed)},
      {[](Client& c) { return c.CreateRoom("shut"); },
       "createFailed:" + std::to_string(ErrorCode::GameIdAlreadyExists)},
      {[](Client& c) { return c.JoinRandomRoom(); },
       "randomFailed:" + std::to_string(ErrorCode::NoRandomMatchFound)},
  };
  for (const Case& c : cases) {
    // The request itself returns true although the server will refuse it: the result only says
    // that it went out, and the verdict comes later as a callback.
    ASSERT_TRUE(h.Do(1, c.ask)) << c.expected;
    EXPECT_TRUE(h.StepUntil([&] { return h.rec(1).Has(c.expected); })) << c.expected;
    // The next case asks over this same connection, so each failure has to leave it usable.
    EXPECT_TRUE(h.client(1).IsConnectedAndReady());
  }
}

TEST(Rooms, ReliableTrafficAllArrivesInOrderThroughTwentyPercentLoss) {
  RoomHarness h(99);
  h.Add("A");
  h.Add("B");
  h.CreateRoom(0, "lossy");
  h.JoinRoom(1, "lossy");
  // Applied once both members are in, so that connecting and joining run under the hub's initial
  // conditions.
  const LinkConditions lossy{1, 0.2, 0.2};
  h.hub.SetToServer(lossy);
  h.hub.SetToClients(lossy);
  for (int n = 0; n < 200; ++n) {
    h.Do(0, [&](Client& c) {
      c.RaiseEvent(1, Value(n), {}, SendOptions::Reliable());
      return c.RaiseEvent(2, Value(n), {}, SendOptions::Unreliable());
    });
    // One frame for every four rounds puts several messages of both kinds in flight at once. The
    // rounds 197 to 199 have had no step yet and leave with the final twenty.
    if (n % 4 == 0) h.Step();
  }
  h.Step(20);
  std::vector<int> reliable;
  int unreliable = 0;
  for (const EventData& e : h.rec(1).events) {
    if (e.code == 1) reliable.push_back(static_cast<int>(*e.content.ToInteger()));
    if (e.code == 2) ++unreliable;
  }
  // Fatal, because the loop below indexes 200 entries. The exact count also rules out duplicates
  // as well as losses.
  ASSERT_EQ(reliable.size(), 200u);
  for (int n = 0; n < 200; ++n) EXPECT_EQ(reliable[n], n);
  EXPECT_LT(unreliable, 180);  // about 36 % lost over two legs
  // Each leg passes 80 %, so 0.8 * 0.8 * 200 gives about 128 arrivals. The bounds leave a wide
  // margin on both sides, yet 200 would show that unreliable events were being resent.
  EXPECT_GT(unreliable, 90);
  EXPECT_GT(h.hub.unreliableDropped(), 0u);
}

TEST(Rooms, CompareAndSetLetsOneOfTwoConflictingWritersWin) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  h.CreateRoom(0, "cas");
  h.JoinRoom(1, "cas");
  // Both clients report into one counter, so 1 means that exactly one of the two writers was
  // refused.
  int refusals = 0;
  auto sub0 = h.client(0).PropertiesSetFailed.Subscribe([&](const std::string&) { ++refusals; });
  auto sub1 = h.client(1).PropertiesSetFailed.Subscribe([&](const std::string&) { ++refusals; });
  // Both read "FinishOrder" as missing and write on that condition.
  Hashtable missing;
  // A null value in the expected table stands for "this key is not there".
  missing.Set(Value("FinishOrder"), Value());
  for (std::size_t i = 0; i < 2; ++i) {
    Hashtable props;
    props.Set(Value("FinishOrder"), Value("{\"Order\":[\"" + std::string(i == 0 ? "A" : "B") + "\"]}"));
    // Both writes go out before any step, so neither writer has seen the other's value. Member 0
    // asks first and also ticks first, which is why its value is the one that stays.
    h.Do(i, [&](Client& c) { return c.CurrentRoom()->SetCustomProperties(props, &missing); });
  }
  h.Step(4);
  EXPECT_EQ(refusals, 1);
  const Value* order0 = h.client(0).CurrentRoom()->CustomProperties().Find("FinishOrder");
  const Value* order1 = h.client(1).CurrentRoom()->CustomProperties().Find("FinishOrder");
  ASSERT_TRUE(order0 && order1);
  // The refused writer also holds the winner's value, which is what lets it retry from a correct
  // reading.
  EXPECT_EQ(*order0, *order1);
  EXPECT_EQ(*order0, Value("{\"Order\":[\"A\"]}"));

  // The loser retries on the value it now reads, and wins.
  Hashtable expected;
  expected.Set(Value("FinishOrder"), *order1);
  Hashtable props;
  props.Set(Value("FinishOrder"), Value("{\"Order\":[\"A\",\"B\"]}"));
  h.Do(1, [&](Client& c) { return c.CurrentRoom()->SetCustomProperties(props, &expected); });
  h.Step(4);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(*h.client(0).CurrentRoom()->CustomProperties().Find("FinishOrder"),
            Value("{\"Order\":[\"A\",\"B\"]}"));

  // Player properties merge per key, null removes.
  Hashtable loaded;
  loaded.Set(Value("pLoaded"), Value(true));
  loaded.Set(Value("car"), Value(3));
  h.Do(1, [&](Client& c) { return c.SetLocalPlayerCustomProperties(loaded); });
  Hashtable drop;
  drop.Set(Value("car"), Value());
  // Sent before the first update has come back. If an update replaced the whole table, this one
  // would wipe out "pLoaded" as well; merging removes "car" alone.
  h.Do(1, [&](Client& c) { return c.SetLocalPlayerCustomProperties(drop); });
  h.Step(4);
  const Player* seen = h.client(0).CurrentRoom()->GetPlayer(2);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(*seen->customProperties.Find("pLoaded"), Value(true));
  EXPECT_EQ(seen->customProperties.Find("car"), nullptr);
  EXPECT_EQ(*h.client(1).LocalPlayer().customProperties.Find("pLoaded"), Value(true));
  EXPECT_TRUE(h.rec(0).Has("playerProps:2"));
}

TEST(Rooms, APeerThatDropsIsRemovedAndItsRoomGoesOn) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  h.Add("C");
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  h.JoinRoom(2, "r");
  std::vector<ClientState> states;
  // Subscribed only after the joins, so the list holds nothing but the drop: one change, straight
  // to Disconnected with no state in between.
  auto sub = h.client(0).StateChanged.Subscribe([&](ClientState, ClientState now) { states.push_back(now); });
  // The first peer to connect is member 0, the creator and master.
  h.hub.DropClient(h.hub.Peers().at(0));  // the master's network dies
  h.Step(3);
  EXPECT_EQ(states, (std::vector<ClientState>{ClientState::Disconnected}));
  EXPECT_FALSE(h.client(0).IsConnected());
  EXPECT_TRUE(
      h.rec(0).Has("disconnected:" + std::to_string(static_cast<int>(DisconnectCause::ServerTimeout))));
  EXPECT_FALSE(h.client(0).InRoom());
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(h.client(i).PlayerList().size(), 2u);
    // Actor 2 takes over as the next in line, just as when a master leaves by request.
    EXPECT_EQ(h.client(i).MasterClient()->actorNumber, 2);
  }
  h.Do(2, [](Client& c) { return c.RaiseEvent(3, Value(true)); });
  h.Step(3);
  EXPECT_TRUE(h.rec(1).Has("event:3:3"));
  EXPECT_EQ(h.server.PeerCount(), 2u);
}

TEST(Rooms, ServerTimeAgreesAcrossClients) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  h.Connect(0);
  // The first client runs two seconds before the second connects. Clocks counted from each
  // client's own start would differ by about that much, far beyond the 0.05 seconds allowed, which
  // is three frames.
  h.Step(120);
  h.Connect(1);
  h.Step(200);
  const double t0 = h.Do(0, [](Client& c) { return c.Time(); });
  const double t1 = h.Do(1, [](Client& c) { return c.Time(); });
  EXPECT_NEAR(t0, h.now, 0.05);
  EXPECT_NEAR(t0, t1, 0.05);
}

TEST(Rooms, ClientsOfAnotherGameVersionNeitherSeeNorJoinTheRoom) {
  RoomHarness h;
  for (const char* n : {"Old", "New", "OldToo"}) h.Add(n);
  for (std::size_t i = 0; i < 3; ++i) {
    h.Do(i, [i](Client& c) {
      // Only member 1 is on "2.0"; members 0 and 2 share "1.0" and have to find each other. The
      // version is set before anyone connects.
      c.SetGameVersion(i == 1 ? "2.0" : "1.0");
      return true;
    });
  }
  // Both wait in the lobby before the room exists, so its creation is news to them and an empty
  // list on member 1 means the room was withheld.
  for (std::size_t i : {1u, 2u}) {
    h.Connect(i);
    h.Do(i, [](Client& c) { return c.JoinLobby(); });
    ASSERT_TRUE(h.StepUntil([&] { return h.client(i).InLobby(); }));
  }
  h.CreateRoom(0, "race");
  ASSERT_TRUE(h.StepUntil([&] { return h.client(2).RoomList().size() == 1; }));
  EXPECT_TRUE(h.client(1).RoomList().empty());
  EXPECT_TRUE(h.rec(1).rooms.empty()) << "no row of another version's room, not even a removed one";

  h.Do(1, [](Client& c) { return c.JoinRoom("race"); });
  // The answer is the same as for a name that no room has, so it does not give away that another
  // version uses it.
  ASSERT_TRUE(
      h.StepUntil([&] { return h.rec(1).Has("joinFailed:" + std::to_string(ErrorCode::GameDoesNotExist)); }));
  h.Do(1, [](Client& c) { return c.JoinRandomRoom(); });
  ASSERT_TRUE(h.StepUntil(
      [&] { return h.rec(1).Has("randomFailed:" + std::to_string(ErrorCode::NoRandomMatchFound)); }));
  // The name is free in its own version.
  h.Do(1, [](Client& c) { return c.CreateRoom("race"); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).InRoom(); }));
  EXPECT_TRUE(h.rec(1).Has("created"));
  // Two rooms called "race" now exist side by side, one for each version.
  EXPECT_EQ(h.server.RoomCount(), 2u);

  h.Do(2, [](Client& c) { return c.JoinRoom("race"); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(2).InRoom(); }));
  h.Step(3);
  EXPECT_EQ(h.client(0).PlayerList().size(), 2u);
  ASSERT_EQ(h.client(2).PlayerList().size(), 2u);
  EXPECT_EQ(h.client(2).PlayerList()[0].nickName, "Old");
  EXPECT_EQ(h.client(1).PlayerList().size(), 1u);
}

// A value whose containers nest `depth` deep.
Value Nested(int depth) {
  // Depth 0 is the bare number with no container around it; Nested(2) is a list holding a list
  // holding 1.
  Value v(1);
  for (int i = 0; i < depth; ++i) v = Value(ObjectArray{v});
  return v;
}

TEST(Rooms, PropertiesTheServerCouldNotPassOnAreRefusedAndTheRoomGoesOn) {
  RoomHarness h;
  for (const char* n : {"Host", "Browser", "Late"}) h.Add(n);
  h.Connect(1);
  h.Do(1, [](Client& c) { return c.JoinLobby(); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).InLobby(); }));
  RoomOptions options;
  options.customRoomProperties.Set(Value("map"), Value(1));
  options.customRoomPropertiesForLobby = {"map"};
  h.CreateRoom(0, "r", options);
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).RoomList().size() == 1; }));

  // The deepest value that still fits in a lobby row travels there.
  const Value deepest = Nested(MaxDepth - 4);
  h.Do(0, [&](Client& c) {
    Hashtable props;
    props.Set(Value("map"), deepest);
    return c.CurrentRoom()->SetCustomProperties(props);
  });
  ASSERT_TRUE(h.StepUntil([&] {
    // The list may be empty or the key absent while the update is on its way, so both are handled
    // before the value is compared.
    const Value* map = h.client(1).RoomList().empty()
                           ? nullptr
                           : h.client(1).RoomList().front().customProperties.Find("map");
    return map && *map == deepest;
  }));

  // One level deeper, as a room or a player property, or a table past its key limit.
  h.Do(0, [](Client& c) {
    Hashtable tooDeep;
    tooDeep.Set(Value("map"), Nested(MaxDepth - 3));
    c.CurrentRoom()->SetCustomProperties(tooDeep);
    c.SetLocalPlayerCustomProperties(tooDeep);
    // The key prefix differs by batch, so the second adds to the first. With "map" already there,
    // the first batch makes 601 keys and is accepted; the second would make 1201 and is refused.
    for (int batch = 0; batch < 2; ++batch) {
      Hashtable many;
      for (int k = 0; k < 600; ++k)
        many.Set(Value("k" + std::to_string(batch) + "_" + std::to_string(k)), Value(k));
      c.CurrentRoom()->SetCustomProperties(many);
    }
    return true;
  });
  h.Step(5);
  const auto refused = std::count_if(h.serverLog.begin(), h.serverLog.end(), [](const std::string& line) {
    return line.find("too large or too deep") != std::string::npos;
  });
  // One refusal for the deep room property, one for the deep player property and one for the
  // second batch.
  EXPECT_EQ(refused, 3);
  const Value* map = h.client(0).CurrentRoom()->CustomProperties().Find("map");
  ASSERT_NE(map, nullptr);
  // A refused update changes nothing: the key keeps the value it had before.
  EXPECT_EQ(*map, deepest);
  EXPECT_EQ(h.client(0).CurrentRoom()->CustomProperties().size(), 601u);

  // A new member must be sent the whole property table, so this join shows that what the server
  // kept can still be passed on.
  h.JoinRoom(2, "r");
  h.Step(3);
  EXPECT_EQ(h.client(2).PlayerList().size(), 2u);
  EXPECT_EQ(h.client(2).CurrentRoom()->CustomProperties().size(), 601u);
}

TEST(NetworkedObjects, ADestroyedObjectTakesTheBufferedCallsOfAllItsViews) {
  RoomHarness h;
  for (const char* n : {"A", "B", "Late"}) h.Add(n);
  std::vector<std::vector<int>> calls(3);
  for (std::size_t i = 0; i < 3; ++i) {
    h.Do(i, [&, i](Client& c) {
      c.SetAllowedTemplates({"Cars/Car1"});
      Client* self = &c;
      c.SetInstantiateHook([&, i, self](const InstantiateData& d) -> engine::GameObject* {
        // Handlers go on every view of the object, because the car below is made with two and each
        // gets a call of its own.
        for (int id : d.viewIds) {
          self->FindView(id)->RegisterRpc(
              "SyncTuningRPC",
              [&, i](const ObjectArray&, const MessageInfo& info) { calls[i].push_back(info.viewId); });
        }
        return nullptr;
      });
      return true;
    });
  }
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  h.Do(1, [](Client& c) {
    // The last argument asks for two views. As the owner is actor 2, they get the ids 2001 and
    // 2002.
    c.Instantiate("Cars/Car1", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, 2);
    c.FindView(2001)->RPC("SyncTuningRPC", RpcTarget::OthersBuffered);
    return c.FindView(2002)->RPC("SyncTuningRPC", RpcTarget::OthersBuffered);
  });
  h.Step(3);
  EXPECT_EQ(calls[0], (std::vector<int>{2001, 2002}));

  // Names only the first view, yet the call buffered on 2002 has to go too. Were it kept, the late
  // joiner would be sent a call for a view it does not have, which is what the "missing view"
  // check looks for.
  EXPECT_TRUE(h.Do(1, [](Client& c) { return c.Destroy(2001); }));
  // Lets the server handle the removal before the next member joins.
  h.Step(3);
  h.JoinRoom(2, "r");
  h.Step(3);
  EXPECT_TRUE(calls[2].empty());
  EXPECT_FALSE(h.members[2]->Logged("missing view"));
}

}  // namespace
}  // namespace tarn::platform::mp::test
