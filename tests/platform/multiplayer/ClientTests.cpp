/*
 * Drives the multiplayer client in two settings. Offline, Network plays a room of one and its
 * callbacks arrive within the call. Online, RoomHarness runs a server and several clients over a
 * loopback, where traffic moves as the harness steps, so a test acts through Do, steps, and then
 * reads recorders, logs or client state. Actor numbers follow the order of joining, and a recorder
 * line such as event:2:1 means code 2 from actor 1. Malformed frames are injected below the
 * clients, and the last test uses the hub alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomHarness.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform::mp::test {
namespace {

// --- offline mode: one application, no server

class OfflineClient : public tarn::test::AppFixture {
 protected:
  void SetUp() override {
    client = &Network::client();
    client->AddCallbackTarget(&rec);
  }
  void TearDown() override {
    // Taken off before the base teardown, so the client isn't used once the application is being
    // closed.
    client->RemoveCallbackTarget(&rec);
    AppFixture::TearDown();
  }
  Client* client = nullptr;
  Recorder rec;
};

TEST_F(OfflineClient, SwitchingOnConnectsAndARandomJoinMakesALocalRoomAtOnce) {
  Network::SetNickName("Solo");
  Network::SetOfflineMode(true);
  // Checked without running a frame: offline mode has no server to wait for.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"connectedToMaster"}));
  EXPECT_TRUE(Network::IsConnected());
  EXPECT_TRUE(Network::IsConnectedAndReady());
  EXPECT_TRUE(Network::JoinRandomRoom());
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"connectedToMaster", "created", "joined"}));
  ASSERT_TRUE(Network::InRoom());
  EXPECT_EQ(Network::NetworkClientState(), ClientState::Joined);
  ASSERT_EQ(Network::PlayerList().size(), 1u);
  EXPECT_EQ(Network::LocalPlayer().nickName, "Solo");
  EXPECT_TRUE(Network::IsMasterClient());
  EXPECT_FALSE(Network::JoinRandomRoom()) << "already in a room";

  Network::LeaveRoom();
  EXPECT_FALSE(Network::InRoom());
  // Back on the master, as after an online room.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"connectedToMaster", "created", "joined", "leftRoom",
                                                 "connectedToMaster"}));
  EXPECT_EQ(Network::NetworkClientState(), ClientState::ConnectedToMaster);
  Network::Disconnect();
  // The number is the DisconnectCause as an integer, the form in which the recorder writes it.
  EXPECT_TRUE(rec.Has("disconnected:15"));
  // Disconnecting also ends offline mode, so a later connection has to choose its mode anew.
  EXPECT_FALSE(Network::OfflineMode());
}

TEST_F(OfflineClient, HasNoRoundTripVarianceOrResendsToReport) {
  EXPECT_EQ(Network::RoundTripTimeVariance(), 0);
  EXPECT_EQ(Network::ResentReliableCommands(), 0);
  Network::SetOfflineMode(true);
  Network::JoinRandomRoom();
  EXPECT_EQ(Network::RoundTripTimeVariance(), 0);
  EXPECT_EQ(Network::ResentReliableCommands(), 0);
}

TEST_F(OfflineClient, EventsAndCallsToAllReachOnlyTheLocalClient) {
  Network::SetOfflineMode(true);
  Network::JoinRandomRoom();
  std::vector<int> seen;
  auto sub = Network::EventReceived().Subscribe([&](const EventData& e) { seen.push_back(e.code); });
  Network::RaiseEvent(1, Value(5.0), {ReceiverGroup::All});
  Network::RaiseEvent(50, Value(ObjectArray{Value(0), Value(1.0f)}), {ReceiverGroup::Others});
  Network::RaiseEvent(93, Value(), {ReceiverGroup::MasterClient});
  // Code 50 went to Others, and a room of one has none. The local player is also the master, so
  // the event for MasterClient arrives.
  EXPECT_EQ(seen, (std::vector<int>{1, 93}));
  EXPECT_EQ(rec.events.front().sender, 1);

  int chat = 0;
  View* view = client->RegisterSceneView(2);
  view->RegisterRpc("SendMessageToChat", [&](const ObjectArray& args, const MessageInfo& info) {
    EXPECT_EQ(info.senderActor, 1);
    // Adds up arguments instead of calls: the call to All gives 3, and one wrongly delivered to
    // Others would make it 4.
    chat += static_cast<int>(args.size());
  });
  view->RPC("SendMessageToChat", RpcTarget::All, {Value("Solo"), Value(": hi"), Value(1)});
  view->RPC("SendMessageToChat", RpcTarget::Others, {Value("x")});
  EXPECT_EQ(chat, 3);
}

TEST_F(OfflineClient, PropertiesSetAtOnceWithCompareAndSet) {
  Network::SetOfflineMode(true);
  RoomOptions options;
  options.customRoomProperties.Set(Value("isLoaded"), Value(false));
  Network::CreateRoom("career", options);
  Room* room = Network::CurrentRoom();
  ASSERT_NE(room, nullptr);
  Hashtable props;
  props.Set(Value("isLoaded"), Value(true));
  Hashtable stale;
  stale.Set(Value("isLoaded"), Value(true));
  // The expected value is true while the room holds false, so the comparison fails and nothing is
  // written. The same change without an expectation goes through below.
  EXPECT_FALSE(room->SetCustomProperties(props, &stale));
  EXPECT_EQ(*room->CustomProperties().Find("isLoaded"), Value(false));
  EXPECT_TRUE(room->SetCustomProperties(props));
  EXPECT_EQ(*room->CustomProperties().Find("isLoaded"), Value(true));
  EXPECT_TRUE(rec.Has("roomProps"));
}

TEST_F(OfflineClient, InstantiationAndSceneLoadsGoThroughTheGamesHooks) {
  Network::SetOfflineMode(true);
  Network::JoinRandomRoom();
  std::vector<InstantiateData> made;
  client->SetAllowedTemplates({"Cars/Car1"});
  client->SetInstantiateHook([&](const InstantiateData& d) -> engine::GameObject* {
    made.push_back(d);
    return nullptr;
  });
  // The path isn't among the allowed templates, so it is refused before the hook runs; that is why
  // only one entry is in made.
  EXPECT_EQ(Network::Instantiate("Cars/Nope", glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
  Network::Instantiate("Cars/Car1", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  ASSERT_EQ(made.size(), 1u);
  // An actor's first view id is its number times 1000 plus 1: actor 1 gets 1001 here, and actor 2
  // gets 2001 in the test of late joiners.
  EXPECT_EQ(made[0].viewIds, (std::vector<int>{1001}));
  EXPECT_TRUE(made[0].isMine);
  // The view exists although the hook returned no object, so views don't depend on what the game
  // builds.
  EXPECT_TRUE(Network::FindView(1001)->IsMine());
  bool refused = false;
  for (const auto& line : log().lines())
    refused |= line.text.find("refused to instantiate Cars/Nope") != std::string::npos;
  EXPECT_TRUE(refused);

  std::vector<int> loads;
  client->SetSceneLoader([&](int scene) { loads.push_back(scene); });
  client->SetAllowedScenes({0, 3});
  // Scene 7 isn't in the allowed list, so the loader is never called and loads holds only 3.
  EXPECT_FALSE(Network::LoadLevel(7));
  EXPECT_TRUE(Network::LoadLevel(3));
  EXPECT_EQ(loads, (std::vector<int>{3}));
  EXPECT_EQ(client->RoomScene(), 3);
}

// --- scenes, objects and the lobby over the loopback

TEST(NetworkedScenes, AJoinerLoadsTheMastersSceneAndDispatchWaitsForIt) {
  RoomHarness h;
  h.Add("Master");
  h.Add("Joiner");
  // Sized before the loaders are set, because each one writes to its own client's entry by index.
  std::vector<std::vector<int>> loads(2);
  for (std::size_t i = 0; i < 2; ++i) {
    h.client(i).automaticallySyncScene = true;
    h.client(i).SetAllowedScenes({0, 4});
    h.client(i).SetSceneLoader([&, i](int scene) { loads[i].push_back(scene); });
  }
  h.CreateRoom(0, "map");
  h.Do(0, [](Client& c) { return c.LoadLevel(4); });
  h.Do(0, [](Client& c) { return c.RaiseEvent(1, Value(10.0), {ReceiverGroup::Others}); });
  // The game has to report that its scene is ready; until then the client holds back what it
  // receives.
  h.Do(0, [](Client& c) {
    c.SceneLoaded();
    return true;
  });
  h.Step(3);
  h.JoinRoom(1, "map");
  h.Step(5);
  EXPECT_EQ(loads[0], (std::vector<int>{4}));
  // The joiner never called LoadLevel: with automaticallySyncScene on, joining was enough to start
  // scene 4.
  EXPECT_EQ(loads[1], (std::vector<int>{4}));
  // Something raised while the joiner's scene loads waits for it.
  h.Do(0, [](Client& c) { return c.RaiseEvent(2, Value(1), {ReceiverGroup::Others}); });
  h.Step(5);
  EXPECT_FALSE(h.rec(1).Has("event:2:1"));
  // Releases the queue. The held event is delivered in the steps after this, not lost.
  h.Do(1, [](Client& c) {
    c.SceneLoaded();
    return true;
  });
  h.Step(2);
  EXPECT_TRUE(h.rec(1).Has("event:2:1"));
  EXPECT_FALSE(h.rec(1).Has("event:1:1")) << "events before the join are not replayed";
}

TEST(NetworkedScenes, ARefusedSceneIsNotLoaded) {
  RoomHarness h;
  h.Add("Master");
  h.Add("Joiner");
  std::vector<int> loads;
  h.client(0).SetAllowedScenes({9});
  h.client(0).SetSceneLoader([](int) {});
  h.client(1).automaticallySyncScene = true;
  // The joiner's own list decides. The master may load scene 9, but that doesn't make the joiner
  // accept it.
  h.client(1).SetAllowedScenes({0});
  h.client(1).SetSceneLoader([&](int scene) { loads.push_back(scene); });
  h.CreateRoom(0, "map");
  h.Do(0, [](Client& c) { return c.LoadLevel(9); });
  h.JoinRoom(1, "map");
  h.Step(3);
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(h.members[1]->Logged("refused to load scene 9"));
}

TEST(NetworkedObjects, ObjectsReachLateJoinersAndGoWithTheirOwner) {
  RoomHarness h;
  for (const char* n : {"A", "B", "C"}) h.Add(n);
  std::vector<std::vector<std::string>> made(3);
  for (std::size_t i = 0; i < 3; ++i) {
    h.Do(i, [&, i](Client& c) {
      c.SetAllowedTemplates({"Cars/Car1"});
      c.SetInstantiateHook([&, i](const InstantiateData& d) -> engine::GameObject* {
        made[i].push_back(d.resourcePath + "@" + std::to_string(d.viewIds.front()) + " by " +
                          std::to_string(d.ownerActor));
        // Returns a real object so that Instantiate gives the owner a non-null result to check.
        return engine::GameObject::Create(d.resourcePath);
      });
      return true;
    });
  }
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  engine::GameObject* mine =
      h.Do(1, [](Client& c) { return c.Instantiate("Cars/Car1", glm::vec3(0), glm::quat(1, 0, 0, 0)); });
  ASSERT_NE(mine, nullptr);
  h.Step(3);
  h.JoinRoom(2, "r");
  h.Step(3);
  // B joined second, so it is actor 2 and its first view is 2001. A saw the object made while in
  // the room and C only on joining, yet both must get the same id and owner.
  const std::vector<std::string> expected{"Cars/Car1@2001 by 2"};
  EXPECT_EQ(made[0], expected);
  EXPECT_EQ(made[2], expected);
  EXPECT_FALSE(h.client(2).FindView(2001)->IsMine());
  EXPECT_TRUE(h.client(1).FindView(2001)->IsMine());

  h.Do(1, [](Client& c) { return c.LeaveRoom(); });
  h.Step(3);
  // Leaving removes the owner's views everywhere, including on C, which had only learned of them
  // from the room's stored state.
  EXPECT_EQ(h.client(0).FindView(2001), nullptr);
  EXPECT_EQ(h.client(2).FindView(2001), nullptr);
}

TEST(Lobby, TheRoomListShowsRoomsWithTheirLobbyPropertiesAndDropsThemWhenTheyGo) {
  RoomHarness h;
  h.Add("Host");
  h.Add("Browser");
  // The browser enters the lobby before the room exists, so the row has to arrive as an update and
  // not with the first list.
  h.Connect(1);
  h.Do(1, [](Client& c) { return c.JoinLobby(); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).InLobby(); }));
  RoomOptions options;
  options.maxPlayers = 6;
  options.customRoomProperties.Set(Value("map"), Value(1));
  options.customRoomProperties.Set(Value("isLoaded"), Value(true));
  options.customRoomProperties.Set(Value("secretPlan"), Value("hidden"));
  // Only the properties named here leave the room: three are set, the lobby row carries two, and
  // secretPlan stays with the players inside.
  options.customRoomPropertiesForLobby = {"map", "isLoaded"};
  h.CreateRoom(0, "open room", options);
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).RoomList().size() == 1; }));
  const RoomInfo& row = h.client(1).RoomList().front();
  EXPECT_EQ(row.maxPlayers, 6);
  EXPECT_EQ(row.customProperties.size(), 2u);
  EXPECT_EQ(row.customProperties.Find("secretPlan"), nullptr);
  // The competitive start hides its room.
  h.Do(0, [](Client& c) {
    c.CurrentRoom()->SetIsVisible(false);
    return true;
  });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(1).RoomList().empty(); }));
  // The room still exists but is hidden, and the lobby is told so by a row marked as removed.
  EXPECT_TRUE(h.rec(1).rooms.back().removedFromList);
  EXPECT_EQ(h.client(1).CloudRegion(), "eu");
}

TEST(Lobby, TheBestRegionIsTheOneWithTheLowestPing) {
  RoomHarness h;
  // All six regions get a ping, and asia's 20 is the lowest, so the choice can't come from the
  // order of the list, where it is fourth.
  h.server.SetRegionPings({{"eu", 80}, {"us", 90}, {"ru", 60}, {"asia", 20}, {"in", 150}, {"jp", 200}});
  h.Add("A");
  h.Do(0, [](Client& c) { return c.ConnectToBestCloudServer(); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(0).IsConnectedAndReady(); }));
  EXPECT_EQ(h.client(0).CloudRegion(), "asia");
  EXPECT_EQ(h.client(0).RegionList().size(), 6u);
}

TEST(Views, WritingNothingSendsNothingAndAnUnchangedStreamIsSentOnce) {
  RoomHarness h;
  h.Add("Owner");
  h.Add("Watcher");
  int reads = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    h.Do(i, [&, i](Client& c) {
      c.SetAllowedTemplates({"Cars/Car1"});
      c.SetInstantiateHook([&, self = &c](const InstantiateData& d) -> engine::GameObject* {
        if (!d.isMine) {
          // The view can already be found when the hook runs, so the reader is attached before any
          // data arrives.
          self->FindView(d.viewIds.front())->AddObserved([&](ViewStream& s, const MessageInfo&) { ++reads; });
        }
        return nullptr;
      });
      return true;
    });
  }
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  int value = 0;
  bool write = false;
  h.Do(0, [&](Client& c) {
    c.Instantiate("Cars/Car1", glm::vec3(0), glm::quat(1, 0, 0, 0));
    c.FindView(1001)->AddObserved([&](ViewStream& s, const MessageInfo&) {
      // With write false the observer adds nothing, and an empty stream must not be sent at all.
      if (write) s.SendNext(Value(value));
    });
    return true;
  });
  h.Step(30);
  EXPECT_EQ(reads, 0);
  write = true;
  h.Step(30);
  // Thirty steps write the same 0, and only the first goes out; the change to 5 below brings the
  // second read.
  EXPECT_EQ(reads, 1) << "an unchanged stream goes out once";
  value = 5;
  h.Step(30);
  EXPECT_EQ(reads, 2);
}

TEST(Callbacks, TargetsMayBeAddedAndRemovedWhileCallbacksRun) {
  RoomHarness h;
  h.Add("A");
  struct Remover : CallbackTarget {
    // The pointers don't own anything; the targets live on the test's stack.
    Client* client = nullptr;
    CallbackTarget* other = nullptr;
    int joined = 0;
    void OnJoinedRoom() override {
      ++joined;
      client->RemoveCallbackTarget(this);
      client->RemoveCallbackTarget(other);
    }
  };
  Recorder late;
  Remover remover;
  remover.client = &h.client(0);
  remover.other = &late;
  // Added before late, so its OnJoinedRoom runs first and can remove late while the same round of
  // callbacks is still going.
  h.client(0).AddCallbackTarget(&remover);
  h.client(0).AddCallbackTarget(&late);
  h.CreateRoom(0, "r");
  EXPECT_EQ(remover.joined, 1);
  EXPECT_TRUE(late.Has("created"));
  EXPECT_FALSE(late.Has("joined")) << "removed before its turn";
  EXPECT_TRUE(h.rec(0).Has("joined"));
}

TEST(Events, ACachedEventReachesALateJoinerUntilItsSenderLeaves) {
  RoomHarness h;
  for (const char* n : {"A", "B", "C", "D"}) h.Add(n);
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  h.Do(1, [](Client& c) {
    // The cache keeps the event on the server for players who join afterwards, as long as its
    // sender stays in the room.
    return c.RaiseEvent(20, Value("kept"), {ReceiverGroup::Others, EventCaching::AddToRoomCache});
  });
  h.Do(1, [](Client& c) { return c.RaiseEvent(21, Value("not kept"), {ReceiverGroup::Others}); });
  h.Step(3);
  h.JoinRoom(2, "r");
  h.Step(3);
  EXPECT_TRUE(h.rec(2).Has("event:20:2"));
  EXPECT_FALSE(h.rec(2).Has("event:21:2"));
  h.Do(1, [](Client& c) { return c.LeaveRoom(); });
  h.Step(3);
  h.JoinRoom(3, "r");
  h.Step(3);
  // D joins after actor 2 has left, and the cached event went with it.
  EXPECT_FALSE(h.rec(3).Has("event:20:2"));
}

TEST(Lobby, AnUnknownRegionEndsTheConnectionWithItsCause) {
  RoomHarness h;
  h.Add("A");
  h.Do(0, [](Client& c) { return c.ConnectToRegion("mars"); });
  ASSERT_TRUE(h.StepUntil([&] { return h.client(0).NetworkClientState() == ClientState::Disconnected; }));
  EXPECT_TRUE(
      h.rec(0).Has("disconnected:" + std::to_string(static_cast<int>(DisconnectCause::InvalidRegion))));
  // The server must let go of the peer as well, or refused connections would pile up there.
  EXPECT_EQ(h.server.PeerCount(), 0u);
  // And it may connect again.
  h.Connect(0);
  EXPECT_EQ(h.client(0).CloudRegion(), "eu");
}

TEST(Players, ANicknameChangedInARoomReachesTheOthers) {
  RoomHarness h;
  h.Add("Old");
  h.Add("Peer");
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  h.Do(0, [](Client& c) {
    c.SetNickName("New");
    return true;
  });
  h.Step(3);
  // Player 1 is the room's creator, looked up here from the other client's side.
  EXPECT_EQ(h.client(1).CurrentRoom()->GetPlayer(1)->nickName, "New");
  EXPECT_EQ(h.client(0).PlayerList().front().nickName, "New");
}

// --- malformed frames never crash either side

TEST(MalformedFrames, TheServerLogsAndDropsThemAndGoesOn) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  // Frames are injected as coming from B, so they pass for traffic of a player who is in the room.
  const PeerId peer = h.hub.Peers().at(1);
  // This and the next message encode correctly and fail only on their content: one lacks its code,
  // the other has a text as view id and a number as method.
  Message noCode(Op::RaiseEvent);
  noCode.Set(Param::Content, Value(1));
  Message badTypes(Op::Rpc);
  badTypes.Set(Param::ViewId, Value("one")).Set(Param::Method, Value(3));
  const std::vector<std::vector<std::uint8_t>> frames = {
      {},                            // empty
      {0xEE, 0x0C, 0, 0, 0, 0},      // unknown operation
      {11, 0x0C, 0, 0, 0, 5},        // a table that ends early
      {11, 0x07, 0, 0, 0, 1, 'x'},   // parameters that are not a table
      {11, 0x0C, 0, 0, 0, 0, 0x00},  // trailing bytes
      EncodeMessage(noCode),
      EncodeMessage(badTypes),
  };
  for (const auto& frame : frames) h.hub.InjectToServer(peer, frame);
  h.Step(3);
  EXPECT_GE(h.serverLog.size(), frames.size());
  // Each of the seven frames is counted once; the log may hold more lines, which is why its check
  // is only a lower bound.
  EXPECT_EQ(h.server.refusedFrames(), frames.size());
  // B is still a member after all its refused frames, so a normal event from it must get through.
  h.Do(1, [](Client& c) { return c.RaiseEvent(4, Value(2)); });
  h.Step(3);
  EXPECT_TRUE(h.rec(0).Has("event:4:2"));
}

TEST(MalformedFrames, TheClientLogsAndDropsThemAndGoesOn) {
  RoomHarness h;
  h.Add("A");
  h.Add("B");
  h.CreateRoom(0, "r");
  h.JoinRoom(1, "r");
  const PeerId peer = h.hub.Peers().at(0);
  Message badEvent(Op::RaiseEvent);
  badEvent.Set(Param::Code, Value("fifty"));
  Message badJoin(Op::PlayerJoined);
  badJoin.Set(Param::Player, Value(7));
  Message badView(Op::ViewData);
  badView.Set(Param::ViewId, Value(2001))
      .Set(Param::Data, Value(ByteArray{0xFF}))
      .Set(Param::Sender, Value(2));
  for (const auto& frame :
       {std::vector<std::uint8_t>{1, 2, 3}, EncodeMessage(badEvent), EncodeMessage(badJoin)}) {
    h.hub.InjectToClient(peer, frame);
  }
  h.Step(3);
  EXPECT_TRUE(h.members[0]->Logged("dropped a malformed frame from the server"));
  EXPECT_TRUE(h.members[0]->Logged("dropped a malformed event"));
  EXPECT_TRUE(h.members[0]->Logged("dropped a malformed PlayerJoined"));
  // The malformed PlayerJoined must not add a player or disturb the two already there.
  EXPECT_EQ(h.client(0).PlayerList().size(), 2u);
  h.Do(1, [](Client& c) { return c.RaiseEvent(4, Value(2)); });
  h.Step(3);
  EXPECT_TRUE(h.rec(0).Has("event:4:2"));
}

// --- the loopback itself

TEST(Loopback, DeliveryWaitsForServicesAndTheDelay) {
  LoopbackHub hub;
  // The first value is the delay, counted in calls of Service and not in time, which keeps the
  // test exact.
  hub.SetToServer({2, 0.0, 0.0});
  std::vector<std::string> got;
  ServerTransport::Handlers sh;
  // Copies the bytes into a string, so they outlast the span given to the callback.
  sh.received = [&](PeerId, std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); };
  hub.server().SetHandlers(sh);
  auto end = hub.CreateClient();
  bool connected = false;
  end->Connect({[&] { connected = true; }, {}, {}});
  // One service on each side is enough for the connection to be reported.
  hub.server().Service();
  end->Service();
  ASSERT_TRUE(connected);
  const std::string text = "hello";
  end->Send(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), Delivery::Reliable);
  // With a delay of 2 the first two services deliver nothing, and the third hands over the frame.
  hub.server().Service();
  hub.server().Service();
  EXPECT_TRUE(got.empty());
  hub.server().Service();
  EXPECT_EQ(got, (std::vector<std::string>{"hello"}));
}

}  // namespace
}  // namespace tarn::platform::mp::test
