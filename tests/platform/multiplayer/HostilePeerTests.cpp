// The room server against peers that send what they like: repeated hellos, frames
// built to be costly, oversized frames, floods of refusals, guesses and silence.
// The game's clients share the rooms and must not notice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostileFrames.h"
#include "RawPeer.h"
#include "RoomHarness.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"

namespace tarn::platform::mp::test {
namespace {

// The game's clients in a harness plus raw peers, stepped together.
// Limits with no rate limit, for the tests of the other caps.
RoomServerLimits Unthrottled(RoomServerLimits limits = {}) {
  // The struct is taken by value, so whatever caps the caller has set are kept and only the rates
  // are replaced.
  limits.rates = RateLimits::Unlimited();
  return limits;
}

// The raw peers sit behind unique_ptr so that a reference returned by Raw() stays valid while
// later calls grow the vector. Tests hold several such references at once.
struct Hostile {
  explicit Hostile(RoomServerLimits limits = {}) : h(7, limits) {}

  // The version is copied only when the harness already has a client, and then from client 0. A
  // test in which raw peers and game clients share rooms must therefore call h.Add() before Raw().
  RawPeer& Raw(const std::string& address = {}) {
    raws.push_back(std::make_unique<RawPeer>(h.hub, address));
    // The game's clients say their version this way; raw peers meet them in their rooms.
    if (!h.members.empty())
      raws.back()->version = h.client(0).settings().appVersion + "_" + h.client(0).GameVersion();
    return *raws.back();
  }
  // A raw peer that said hello and is in `room` (made when `create`).
  RawPeer& RawInRoom(const std::string& room, bool create) {
    // Hello and the create or join go out back to back, and the three steps give the server time
    // to answer. A zero Actor() means the peer is in no room. The check is an EXPECT, so a failure
    // is reported and the peer is still returned.
    RawPeer& p = Raw();
    p.Hello();
    create ? p.Create(room) : p.Join(room);
    Step(3);
    EXPECT_NE(p.Actor(), 0) << "not in " << room;
    return p;
  }
  // Raw peers are serviced before the harness, so what the server sends during h.Step() can reach
  // them on the next frame at the earliest. This is why tests step two or three frames before they
  // look at a reply.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      for (auto& raw : raws) raw->Service();
      h.Step();
    }
  }
  // Counts log lines that contain the text, not the events behind them. A refusal that the server
  // folds into an earlier line does not raise the number, and many tests rely on that.
  std::size_t Logged(const std::string& text) const {
    return static_cast<std::size_t>(
        std::count_if(h.serverLog.begin(), h.serverLog.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  // Declared before the raw peers, so it is destroyed after them: they were built on its hub.
  RoomHarness h;
  std::vector<std::unique_ptr<RawPeer>> raws;
};

// Without `cached` the caching parameter is left out altogether, so the same helper makes plain
// events and ones meant for the room cache.
Message Event(int code, Value content = Value(), bool cached = false) {
  Message m(Op::RaiseEvent);
  m.Set(Param::Code, Value(static_cast<std::int32_t>(code))).Set(Param::Content, std::move(content));
  if (cached) m.Set(Param::Caching, Value(static_cast<std::uint8_t>(EventCaching::AddToRoomCache)));
  return m;
}

Message RoomProps(Hashtable props) {
  Message m(Op::SetRoomProperties);
  m.Set(Param::Properties, Value(std::move(props)));
  return m;
}

Hashtable One(const std::string& key, Value value) {
  Hashtable t;
  t.Set(Value(key), std::move(value));
  return t;
}

// The process's resident memory, from the kernel.
std::size_t ResidentBytes() {
  // The first two fields of statm are the total and the resident size, both in pages, hence the
  // multiplication by the page size. Both variables start at zero, so an unreadable file gives 0.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A RaiseEvent whose content is an array of `count` nulls.
ByteArray EventOfNulls(std::uint32_t count) {
  // Written straight to the wire form, so the test never builds millions of Value objects itself,
  // which would spoil the memory measurement. The layout is the operation, a table tag, an entry
  // count of 2, then the two key and value pairs.
  Writer w;
  w.PutU8(static_cast<std::uint8_t>(Op::RaiseEvent));
  w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
  w.PutU32(2);
  w.WriteByte(static_cast<std::uint8_t>(Param::Code));
  w.WriteByte(5);
  w.WriteByte(static_cast<std::uint8_t>(Param::Content));
  w.PutU8(static_cast<std::uint8_t>(Tag::ObjectArray));
  w.PutU32(count);
  for (std::uint32_t i = 0; i < count; ++i) w.WriteNull();
  return w.Take();
}

// --- a peer that says hello again

TEST(HostilePeers, ASecondHelloLeavesTheRoomFirstAndTheRoomGoesOnWithAMaster) {
  // Sends a second hello in the name of a peer that is already in a room, then lets a third client
  // join and use the room, which would show a stale member or master. The four cases cross an
  // unknown or known region with a culprit that is or is not the master.
  struct Case {
    const char* region;
    bool culpritIsMaster;
  };
  for (const Case c : {Case{"zz", true}, Case{"zz", false}, Case{"eu", true}, Case{"eu", false}}) {
    SCOPED_TRACE(std::string(c.region) + (c.culpritIsMaster ? ", master" : ", not master"));
    RoomHarness h;
    for (const char* n : {"A", "B", "C"}) h.Add(n);
    h.CreateRoom(0, "r");
    h.JoinRoom(1, "r");
    const std::size_t culprit = c.culpritIsMaster ? 0 : 1;
    // Only clients 0 and 1 are in the room at this point, so 1 - culprit is the one that stays.
    const std::size_t other = 1 - culprit;
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value("1")).Set(Param::Region, Value(c.region));
    // Injected at the hub under the culprit's peer, because the game's own client would not send a
    // second hello. The index relies on the hub listing peers in the order of clients 0 and 1.
    h.hub.InjectToServer(h.hub.Peers().at(culprit), EncodeMessage(hello));
    h.Step(3);

    // A join lists every member, the event looks the master up, the set its player.
    h.JoinRoom(2, "r");
    h.Do(2, [](Client& cl) { return cl.RaiseEvent(9, Value(1), {ReceiverGroup::MasterClient}); });
    h.Do(2, [](Client& cl) { return cl.SetLocalPlayerCustomProperties(One("car", Value(3))); });
    h.Step(5);
    EXPECT_EQ(h.server.BrokenInvariant(), "");
    // Actor numbers start at 1 in join order, so client 1 is actor 2. The third client becomes
    // actor 3 even though the culprit's number is free again: numbers are not reused.
    const int otherActor = static_cast<int>(other) + 1;
    EXPECT_EQ(h.server.RoomActors("eu", "r"), (std::vector<int>{otherActor, 3}));
    // If actor 1 was the culprit, the role passes to actor 2; otherwise actor 1 keeps it. The next
    // check makes sure that the newcomer was told the same.
    EXPECT_EQ(h.server.RoomMaster("eu", "r"), c.culpritIsMaster ? 2 : 1);
    EXPECT_EQ(h.client(2).MasterClient()->actorNumber, h.server.RoomMaster("eu", "r"));
    EXPECT_TRUE(h.rec(other).Has("left:" + std::to_string(culprit + 1)));
    // This is a client index, not an actor number: client 1 is actor 2. The lines looked for below
    // carry the number 3, that of the sender.
    const std::size_t master = c.culpritIsMaster ? 1 : 0;
    EXPECT_TRUE(h.rec(master).Has("event:9:3"));
    EXPECT_TRUE(h.rec(master).Has("playerProps:3"));
    // An unknown region ends the connection; a known one starts the session over.
    EXPECT_EQ(h.server.PeerCount(), std::string(c.region) == "zz" ? 2u : 3u);

    // The room goes on to its last member.
    h.Do(other, [](Client& cl) { return cl.LeaveRoom(); });
    // With the other early member gone, actor 3 must inherit the role, which shows that succession
    // still works after the odd departure.
    h.Step(3);
    EXPECT_EQ(h.server.RoomActors("eu", "r"), (std::vector<int>{3}));
    EXPECT_EQ(h.server.RoomMaster("eu", "r"), 3);
    EXPECT_EQ(h.server.BrokenInvariant(), "");
  }
}

// --- frames built to cost

TEST(HostilePeers, TablesKeyedByTablesAreRefusedUnreadBeforeHelloAndAsMalformedAfter) {
  // The same costly frame goes to the server twice: from a peer that has not said hello, and from
  // a room member. Meanwhile two game clients in another room exchange events, and none may be
  // lost.
  RoomServerLimits roomy;
  roomy.maxFrameBytes = std::size_t{1024} * 1024;  // so that size is not what refuses them
  Hostile s(roomy);
  s.h.Add("A");
  s.h.Add("B");
  s.h.CreateRoom(0, "other");
  s.h.JoinRoom(1, "other");
  RawPeer& bare = s.Raw();
  RawPeer& member = s.RawInRoom("r", true);

  const ByteArray frame = TablesKeyedByTables(1024, 48);
  // An entry takes 1 byte of tag, 4 of count, 48 pairs of two 5-byte ints and 1 byte of null: 1 +
  // 4 + 480 + 1 = 486. Times 1024 that is 497,664 bytes, so the frame is big enough to matter and
  // still under the one-mebibyte limit set above.
  ASSERT_GT(frame.size(), 490000u);
  bare.SendBytes(frame);
  member.SendBytes(frame);
  // The 5000-character version alone takes this hello past the 4096 bytes allowed to a peer that
  // has not been welcomed, far below the general frame limit.
  ByteArray bigHello = EncodeMessage(Message(Op::Hello).Set(Param::Version, Value(std::string(5000, 'v'))));
  bare.SendBytes(bigHello);
  // One event a frame, so the game's traffic runs alongside the handling of the costly frames.
  for (int n = 0; n < 10; ++n) {
    s.h.Do(0, [n](Client& c) { return c.RaiseEvent(3, Value(n)); });
    s.Step();
  }
  s.Step(2);
  EXPECT_EQ(s.Logged("RaiseEvent before hello"), 1u);
  EXPECT_EQ(s.Logged("a hello of " + std::to_string(bigHello.size()) + " bytes, more than 4096"), 1u);
  EXPECT_EQ(s.Logged("dropped a malformed frame from peer " + std::to_string(member.id) + ": invalid key"),
            1u);
  // Two frames from the bare peer and one from the member.
  EXPECT_EQ(s.h.server.refusedFrames(), 3u);
  // The recorded line reads event, code 3, sender 1. Ten of them mean that client 1 heard all that
  // client 0 raised.
  EXPECT_EQ(std::count(s.h.rec(1).lines.begin(), s.h.rec(1).lines.end(), "event:3:1"), 10);
  EXPECT_EQ(bare.Count(Op::Refused), 2u) << "each refused frame is answered";
  // A malformed frame costs a member that frame, not its connection.
  EXPECT_FALSE(member.disconnected);
}

// Uses the default limits, under which the cap is 65536 bytes. The proof that the frame was not
// decoded is the memory: decoding would have to hold over eight million values.
TEST(HostilePeers, AFrameOverTheCapIsRefusedUnreadAndItsPeerDisconnected) {
  Hostile s;
  s.h.Add("A");
  s.h.CreateRoom(0, "r");
  RawPeer& big = s.RawInRoom("r", false);
  // Eight megabytes of nulls: one byte each on the wire, a value each once decoded.
  ByteArray frame = EventOfNulls(8 * 1024 * 1024);
  // Read after the frame was built, so the test's own copy is not part of the growth.
  const std::size_t before = ResidentBytes();
  big.SendBytes(frame);
  // The second copy must not produce a second log line, since its sender is already being cut off.
  big.SendBytes(frame);
  s.Step(4);
  // The min keeps the unsigned subtraction from wrapping if memory shrank meanwhile. Fifty
  // mebibytes over 8 Mi values is about 6 bytes a value, less than a decoded array would need,
  // while raw copies of the frame still fit.
  EXPECT_LT(ResidentBytes() - std::min(before, ResidentBytes()), 50u * 1024 * 1024);
  EXPECT_EQ(s.Logged("refused a frame of " + std::to_string(frame.size()) + " bytes from peer " +
                     std::to_string(big.id) + ", more than the limit of 65536; the peer is disconnected"),
            1u);
  EXPECT_TRUE(big.disconnected);
  EXPECT_TRUE(s.h.rec(0).Has("left:2"));
  EXPECT_EQ(s.h.server.PeerCount(), 1u);
  EXPECT_EQ(s.h.server.BrokenInvariant(), "");
}

// --- what a member may make the room hold and send

TEST(HostilePeers, PropertySetsBeyondTheRoomsCapsAreRefusedWithTheirCode) {
  // Tries each cap from both sides: a request just inside must draw no refusal, one just outside
  // must draw exactly one. At the end the lobby row shows whether a refused request left a trace.
  RoomServerLimits roomy;
  roomy.maxFrameBytes = std::size_t{256} * 1024;  // so that one set can pass the room's total
  Hostile s(roomy);
  RawPeer& host = s.Raw();
  host.Hello();
  host.Create("r", One("map", Value(1)), {"map"});
  RawPeer& creator = s.Raw();
  creator.Hello();
  s.Step(3);
  ASSERT_NE(host.Actor(), 0);

  auto lobbyKeys = [](int n) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) keys.push_back("k" + std::to_string(i));
    return keys;
  };
  Message heavyPlayer(Op::SetPlayerProperties);
  // 70,000 bytes is over the 65,536 allowed for a player, but well inside this test's frame limit,
  // so the property cap is what refuses it.
  heavyPlayer.Set(Param::Properties, Value(One("skin", Value(ByteArray(70000, 1)))));
  // The sender is held by reference and the two actions are closures, so the requests are sent
  // when the loop reaches the case, not when the table is built.
  struct Case {
    const char* what;
    RawPeer& sender;
    std::function<void()> within;  // just inside the cap: accepted
    std::function<void()> beyond;
  };
  // The order matters, because the host's room keeps what earlier cases set. The 40,000-byte blob
  // stays, so the 30,000-byte one is refused for the sum of 70,000 although either would fit
  // alone. The 256-byte map value is what the final check looks for.
  const std::vector<Case> cases = {
      {"a lobby-visible value of 257 bytes", host,
       [&] { host.Send(RoomProps(One("map", Value(std::string(256, 'm'))))); },
       [&] { host.Send(RoomProps(One("map", Value(std::string(257, 'm'))))); }},
      {"a 33rd lobby-visible key", creator, [&] { creator.Create("r32", {}, lobbyKeys(32)); },
       [&] { creator.Create("r33", {}, lobbyKeys(33)); }},
      {"room properties past 64 KiB in all", host,
       [&] { host.Send(RoomProps(One("blob", Value(std::string(40000, 'x'))))); },
       [&] { host.Send(RoomProps(One("blob2", Value(std::string(30000, 'y'))))); }},
      {"player properties past 64 KiB in all", host, [] {}, [&] { host.Send(heavyPlayer); }},
      {"a room name of 257 bytes", creator, [&] { creator.Create(std::string(256, 'n')); },
       [&] { creator.Create(std::string(257, 'n')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.within();
    s.Step(3);
    EXPECT_TRUE(c.sender.Codes().empty()) << "refused within the cap";
    // An accepted create leaves the creator inside its new room. It has to get out again so that
    // the next create is judged by its size and not by where the creator is.
    if (creator.Actor() != 0) creator.Send(Message(Op::LeaveRoom));
    s.Step(2);
    // Forgets the replies so far, so that Codes() below holds the answer to the oversized request
    // alone.
    c.sender.received.clear();
    c.beyond();
    s.Step(3);
    EXPECT_EQ(c.sender.Codes(), (std::vector<int>{ErrorCode::PropertiesTooLarge}));
    EXPECT_FALSE(c.sender.disconnected);
    c.sender.received.clear();
  }
  // What was refused changed nothing.
  RawPeer& browser = s.Raw();
  browser.Hello();
  browser.Send(Message(Op::JoinLobby));
  s.Step(3);
  const Message* list = browser.Last(Op::RoomList);
  ASSERT_NE(list, nullptr);
  // One row, that of the host: the rooms made within the caps closed when the creator left, and
  // the refused ones were never made.
  ASSERT_EQ(list->Array(Param::Rooms)->size(), 1u);
  const Hashtable* row = list->Array(Param::Rooms)->front().As<Hashtable>();
  const Value* shown =
      row->Find(Value(static_cast<std::uint8_t>(Param::Properties)))->As<Hashtable>()->Find("map");
  // The row still shows the 256-byte value, so the 257-byte set did not replace it.
  EXPECT_EQ(*shown, Value(std::string(256, 'm')));
  EXPECT_EQ(s.h.server.BrokenInvariant(), "");
}

// The room publishes "map" but not "lap". Fifty changes to the hidden key must send the browser
// nothing, and one change to the published key must send one list.
TEST(HostilePeers, TheLobbyHearsOnlyOfWhatItsRowsShow) {
  Hostile s;
  RawPeer& host = s.Raw();
  host.Hello();
  host.Create("r", One("map", Value(1)), {"map"});
  RawPeer& browser = s.Raw();
  browser.Hello();
  browser.Send(Message(Op::JoinLobby));
  s.Step(3);
  // Joining the lobby already brought a list, so later counts are compared with this number.
  const std::size_t lists = browser.Count(Op::RoomList);
  for (int i = 0; i < 50; ++i) host.Send(RoomProps(One("lap", Value(i))));
  s.Step(3);
  EXPECT_EQ(browser.Count(Op::RoomList), lists) << "no row changed";
  host.Send(RoomProps(One("map", Value(2))));
  s.Step(3);
  EXPECT_EQ(browser.Count(Op::RoomList), lists + 1);
}

// Fills the room cache first by count, then by size. The rate limits are off, as they would
// otherwise stop the flood before the cache is full.
TEST(HostilePeers, TheRoomCacheKeepsAThousandEntriesAndAMegabyte) {
  Hostile s(Unthrottled());
  RawPeer& host = s.RawInRoom("r", true);
  RawPeer& other = s.RawInRoom("r", false);
  // Small integers keep the frames tiny, so the limit of 1000 entries is met long before the one
  // on bytes.
  for (int i = 0; i < 20000; ++i) host.Send(Event(1, Value(i), true));
  s.Step(3);
  const std::vector<int> codes = host.Codes();
  // 20,000 sent less the 1000 kept leaves 19,000 refusals, one answer for each.
  ASSERT_EQ(codes.size(), 19000u);
  EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](int c) { return c == ErrorCode::CacheFull; }));
  EXPECT_EQ(other.Count(Op::RaiseEvent), 1000u) << "a refused cached event is not sent uncached either";
  // Joins after the flood, so what it receives comes from the cache.
  RawPeer& late = s.RawInRoom("r", false);
  EXPECT_EQ(late.Count(Op::RaiseEvent), 1000u);
  // The last event the cache took is the thousandth.
  EXPECT_EQ(*late.Last(Op::RaiseEvent)->Get(Param::Content), Value(999));

  // Buffered calls and objects share the cap; leaving frees the leaver's share.
  Message rpc(Op::Rpc);
  rpc.Set(Param::ViewId, Value(7))
      .Set(Param::Method, Value("m"))
      .Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(RpcTarget::AllBuffered)));
  // The other member has cached nothing itself, yet is refused: the limit belongs to the room, not
  // to its members.
  other.Send(rpc);
  s.Step(3);
  EXPECT_EQ(other.Codes(), (std::vector<int>{ErrorCode::CacheFull}));
  host.Send(Message(Op::LeaveRoom));
  s.Step(3);
  // The same message again. The host's thousand entries went with it, so this one fits and the
  // number of refusals stays at 1.
  other.Send(rpc);
  s.Step(3);
  EXPECT_EQ(other.Codes().size(), 1u) << "the cache has room again";

  // By size: four-kilobyte events fill the megabyte before the count.
  RawPeer& heavy = s.RawInRoom("heavy", true);
  // 400 events of 4096 bytes are over 1.6 million bytes, so the byte limit has to stop them while
  // the count is still far below 1000.
  for (int i = 0; i < 400; ++i) heavy.Send(Event(2, Value(ByteArray(4096, 1)), true));
  s.Step(3);
  const std::size_t frameBytes = EncodeMessage(Event(2, Value(ByteArray(4096, 1)))).size();
  const std::size_t kept = 400 - heavy.Codes().size();
  // Together the two bounds say that the cache was nearly full and not overfull: at most about two
  // frames of space were left, allowing up to 20 extra bytes of storage for each entry.
  EXPECT_GT(kept * (frameBytes + 20), kMaxCacheBytes - 2 * frameBytes);
  EXPECT_LE(kept * frameBytes, kMaxCacheBytes);
  EXPECT_EQ(s.h.server.BrokenInvariant(), "");
}

// A repeated id refuses the whole instantiation. The second message puts the repeat apart from its
// twin, so comparing neighbours would not find it; the third has no repeat and must reach the
// other member.
TEST(HostilePeers, AnInstantiationNamesEachViewIdOnce) {
  Hostile s;
  RawPeer& host = s.RawInRoom("r", true);
  RawPeer& other = s.RawInRoom("r", false);
  auto instantiate = [](ObjectArray ids) {
    Message m(Op::Instantiate);
    m.Set(Param::Path, Value("Cars/Car1"))
        .Set(Param::Position, Value(glm::vec3(0)))
        .Set(Param::Rotation, Value(glm::quat(1, 0, 0, 0)))
        .Set(Param::ViewIds, Value(std::move(ids)));
    return m;
  };
  // A long list, so that the check for repeats also meets a large input.
  ObjectArray repeated(10000, Value(1001));
  host.Send(instantiate(repeated));
  host.Send(instantiate({Value(1001), Value(1002), Value(1001)}));
  host.Send(instantiate({Value(1001), Value(1002)}));
  s.Step(3);
  EXPECT_EQ(host.Count(Op::Refused), 2u);
  EXPECT_EQ(other.Count(Op::Instantiate), 1u);
  EXPECT_EQ(s.Logged("names view id 1001 twice"), 1u) << "the second is the same refusal, counted";
}

// --- connections that hold slots, guesses, floods

TEST(HostilePeers, AConnectionThatSaysNoHelloIsDroppedAtTheHelloTimeOut) {
  // Five connections with different habits meet a one-second limit: two stay silent, one speaks at
  // once, one speaks just in time, and one connects late.
  RoomServerLimits quick;
  quick.helloTimeoutSeconds = 1.0;
  Hostile s(quick);
  RawPeer& a = s.Raw();
  RawPeer& b = s.Raw();
  RawPeer& talker = s.Raw();
  RawPeer& late = s.Raw();
  talker.Hello();
  s.Step(55);  // 0.92 s
  // Connects about 0.92 s after the rest, so its own second has barely begun when theirs ends.
  RawPeer& later = s.Raw();
  late.Hello();
  s.Step(1);
  EXPECT_EQ(s.h.server.PeerCount(), 5u);
  // 55 + 1 + 10 = 66 frames, or 1.1 s at 60 frames a second: past the limit for the first four,
  // while the late arrival has been connected for under 0.2 s.
  s.Step(10);
  EXPECT_TRUE(a.disconnected);
  EXPECT_TRUE(b.disconnected);
  EXPECT_FALSE(talker.disconnected);
  EXPECT_FALSE(late.disconnected) << "it said hello in time";
  EXPECT_FALSE(later.disconnected) << "its own time-out has not passed";
  EXPECT_EQ(s.h.server.PeerCount(), 3u);
  EXPECT_EQ(s.Logged("dropped 2 connections that said no hello within 1000 ms"), 1u);
  // By now the late arrival has waited 71 frames, about 1.18 s, and goes too. The two that said
  // hello remain.
  s.Step(60);
  EXPECT_TRUE(later.disconnected);
  EXPECT_EQ(s.h.server.PeerCount(), 2u);
}

TEST(HostilePeers, PasswordGuessesAreRefusedUncheckedAfterTheFifthForHalfAMinute) {
  Hostile s(Unthrottled());
  RawPeer& host = s.Raw();
  host.Hello();
  host.Create("locked", {}, {}, "secret");
  RawPeer& guesser = s.Raw();
  guesser.Hello();
  s.Step(3);
  // All guesses and the right password are queued before the server runs, so the lock-out has to
  // take hold in the middle of the batch.
  for (int i = 0; i < 1000; ++i) guesser.Join("locked", "guess" + std::to_string(i));
  guesser.Join("locked", "secret");  // right, but after the fifth wrong one
  s.Step(3);
  const std::vector<int> codes = guesser.Codes();
  ASSERT_EQ(codes.size(), 1001u);
  // The correct password gets the same code as a wrong one, so the answer does not tell the
  // guesser that it had it right.
  EXPECT_TRUE(
      std::all_of(codes.begin(), codes.end(), [](int c) { return c == ErrorCode::PasswordMismatch; }));
  EXPECT_EQ(guesser.Actor(), 0);
  EXPECT_EQ(s.Logged("gave 5 wrong passwords within 60 s"), 1u);
  for (const std::string& line : s.h.serverLog) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  RawPeer& friendly = s.Raw();
  friendly.Hello();
  friendly.Join("locked", "secret");
  s.Step(3);
  EXPECT_NE(friendly.Actor(), 0) << "another peer is not slowed";

  // The lock-out ends after half a minute; the right password then joins.
  s.Step(static_cast<int>(kPasswordLockoutSeconds * 60));
  guesser.Join("locked", "secret");
  s.Step(3);
  EXPECT_NE(guesser.Actor(), 0);
}

// Four kinds of bad frame take turns, 2500 of each. The log may grow by a handful of lines, while
// the counter must still know of all 10,000.
TEST(HostilePeers, TenThousandMalformedFramesLeaveAFewLogLinesAndACount) {
  Hostile s(Unthrottled());
  s.h.Add("A");
  s.h.CreateRoom(0, "r");
  RawPeer& noisy = s.RawInRoom("r", false);
  const std::size_t before = s.h.serverLog.size();
  for (int i = 0; i < 10000; ++i) {
    switch (i % 4) {
      case 0:
        noisy.SendBytes({11, 0x0C, 0, 0, 0, 5});  // a table that ends early
        break;
      case 1:
        noisy.SendBytes({0xEE});  // no such operation
        break;
      case 2:
        noisy.Send(Message(Op::RaiseEvent));  // no code
        break;
      default: {
        Message view(Op::ViewData);  // someone else's view, a different one each time
        // The id changes with every message, so the log has to group by reason; grouping by the
        // finished text would give 2500 lines.
        view.Set(Param::ViewId, Value(static_cast<std::int32_t>(5000 + i)))
            .Set(Param::Data, Value(ByteArray{}));
        noisy.Send(view);
      }
    }
  }
  s.Step(3);
  const std::size_t lines = s.h.serverLog.size() - before;
  EXPECT_LT(lines, 100u);
  EXPECT_GE(lines, 4u) << "each reason once";
  EXPECT_EQ(s.h.server.refusedFrames(), 10000u);
  // When the window closes, what was left out is counted.
  s.Step(static_cast<int>(kLogWindowSeconds * 60) + 2);
  // 2500 of each kind less the one written out leaves 2499, reported once for each of the four
  // reasons.
  EXPECT_EQ(s.Logged("2499 more like"), 4u);
  // The room was never disturbed.
  s.h.Do(0, [](Client& c) { return c.RaiseEvent(4, Value(1)); });
  s.Step(3);
  EXPECT_EQ(noisy.Count(Op::RaiseEvent), 1u);
}

// --- lobby rows, guesses per address, quoted text, names, rates and silence

namespace round_two {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Pads to exactly `bytes`: KeyName(3, 8) is "3_" and six k's. The leading number keeps names
// distinct. `bytes` must be at least the length of the number and the underscore, or the unsigned
// subtraction wraps.
std::string KeyName(std::size_t k, std::size_t bytes) {
  std::string name = std::to_string(k) + "_";
  return name + Repeat('k', bytes - name.size());
}

// A create with `keys` lobby-visible properties whose names are `nameBytes` long, the
// first `valued` of them with values `valueBytes` long.
void CreateWithLobbyKeys(RawPeer& peer, const std::string& room, std::size_t keys, std::size_t nameBytes,
                         std::size_t valueBytes, std::size_t valued) {
  // All the names are listed as lobby-visible, but only the first `valued` get a property. This
  // lets a test vary the number of names and the size of the row separately.
  Hashtable props;
  std::vector<std::string> lobby;
  for (std::size_t k = 0; k < keys; ++k) {
    if (k < valued) props.Set(Value(KeyName(k, nameBytes)), Value(Repeat('v', valueBytes)));
    lobby.push_back(KeyName(k, nameBytes));
  }
  peer.Create(room, props, lobby);
}

}  // namespace round_two

TEST(HostilePeers, LobbyRowsHaveASizeAndTheListComesInPagesEveryClientTakes) {
  using namespace round_two;
  Hostile s;
  s.h.Add("browser");  // first, so the raw peers meet it in its game version
  struct Case {
    const char* name;
    std::size_t keys, nameBytes, valueBytes, valued;
    bool made;
  };
  // In the first case the six valued names make 6 * (64 + 200) = 1584 bytes and fit in 2048. In
  // the third, 32 * (64 + 1) = 2080 bytes do not, although the values are a single byte. Names
  // without a value therefore do not weigh on the row.
  const Case cases[] = {
      {"32 names of 64 bytes, six of them with 200-byte values", 32, kMaxLobbyKeyBytes, 200, 6, true},
      {"a name of 65 bytes", 1, kMaxLobbyKeyBytes + 1, 1, 1, false},
      {"32 names of 64 bytes, each with a value: a row past 2 KiB", 32, kMaxLobbyKeyBytes, 1, 32, false},
      {"33 names", 33, 8, 1, 1, false},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer& host = s.Raw();
    host.Hello();
    // The case's position in the array gives each room a name of its own.
    CreateWithLobbyKeys(host, "case-" + std::to_string(&c - cases), c.keys, c.nameBytes, c.valueBytes,
                        c.valued);
    s.Step(3);
    EXPECT_EQ(host.Actor() != 0, c.made);
    if (!c.made) {
      EXPECT_EQ(host.Codes(), (std::vector<int>{ErrorCode::PropertiesTooLarge}));
    }
    made += c.made ? 1 : 0;
  }
  // A property set that would take a row past its cap is refused too.
  RawPeer& grower = s.Raw();
  grower.Hello();
  CreateWithLobbyKeys(grower, "grower", 32, kMaxLobbyKeyBytes, 200, 6);
  s.Step(3);
  ASSERT_NE(grower.Actor(), 0);
  // Both new values are at the 256-byte limit and so acceptable by themselves. Together they add 2
  // * (64 + 256) = 640 bytes to the 1584 already shown, and 2224 is over the row's 2048.
  Hashtable more = One(KeyName(6, kMaxLobbyKeyBytes), Value(Repeat('v', 256)));
  more.Set(Value(KeyName(7, kMaxLobbyKeyBytes)), Value(Repeat('v', 256)));
  grower.Send(RoomProps(more));
  s.Step(3);
  EXPECT_EQ(grower.Codes(), (std::vector<int>{ErrorCode::PropertiesTooLarge}));

  // Seventeen rooms at the cap from two addresses: a game client lists every one.
  for (int i = 0; i < 17; ++i) {
    RawPeer& host = s.Raw(i % 2 == 0 ? "10.0.0.1" : "10.0.0.2");
    host.Hello();
    CreateWithLobbyKeys(host, "full-" + std::to_string(i), 32, kMaxLobbyKeyBytes, 200, 6);
  }
  s.Step(3);
  // The game client connects once all the rooms stand, so it has to gather the whole list from the
  // pages sent on joining the lobby.
  s.h.Connect(0);
  s.h.Do(0, [](Client& c) { return c.JoinLobby(); });
  s.Step(10);
  // The one accepted case, the grower's room and the seventeen full ones: 19 rows.
  EXPECT_EQ(s.h.client(0).RoomList().size(), static_cast<std::size_t>(made + 1 + 17));
  RawPeer& raw = s.Raw();
  raw.Hello();
  raw.Send(Message(Op::JoinLobby));
  s.Step(3);
  std::size_t listed = 0;
  for (std::size_t i = 0; i < raw.received.size(); ++i) {
    if (raw.received[i].op != Op::RoomList) continue;
    // frameBytes runs parallel to received, so index i gives the size of that message on the wire.
    // The bound lets a page run over its target by one row, plus 64 bytes of framing.
    EXPECT_LE(raw.frameBytes[i], kRoomListPageBytes + kMaxLobbyRowBytes + 64);
    listed += raw.received[i].Array(Param::Rooms)->size();
  }
  EXPECT_EQ(listed, static_cast<std::size_t>(made + 1 + 17));
  EXPECT_EQ(s.h.server.BrokenInvariant(), "");
}

TEST(HostilePeers, ALobbyPeerHearsOneRowPerChangeAndToggleswithinAFrameMakeOne) {
  using namespace round_two;
  Hostile s(Unthrottled());
  RawPeer& host = s.Raw();
  host.Hello();
  CreateWithLobbyKeys(host, "r", 32, kMaxLobbyKeyBytes, 200, 6);
  RawPeer& browser = s.Raw();
  browser.Hello();
  browser.Send(Message(Op::JoinLobby));
  s.Step(3);
  // Counts rows over all lists, not the lists, since one list can carry several rows.
  auto rows = [&] {
    std::size_t n = 0;
    for (const Message& m : browser.received) {
      if (m.op == Op::RoomList) n += m.Array(Param::Rooms)->size();
    }
    return n;
  };
  const std::size_t before = rows();
  auto toggle = [&](bool open) {
    Message m(Op::SetRoomProperties);
    m.Set(Param::IsOpen, Value(open));
    host.Send(m);
  };
  toggle(false);
  s.Step(3);
  EXPECT_EQ(rows(), before + 1);
  ASSERT_LE(browser.frameBytes.back(), kMaxLobbyRowBytes + 64) << "one row of at most 2 KiB";
  // A hundred toggles within one frame: the row the lobby shows changed once.
  for (int i = 0; i < 100; ++i) toggle(i % 2 == 0);
  s.Step(3);
  EXPECT_EQ(rows(), before + 1) << "ends closed as it was: nothing the lobby shows changed";
  // One more toggle: the last is i = 100, which opens the room, so this time the row differs and
  // is sent once.
  for (int i = 0; i < 101; ++i) toggle(i % 2 == 0);
  s.Step(3);
  EXPECT_EQ(rows(), before + 2);
  // A join and a leave within one frame change nothing either.
  RawPeer& visitor = s.Raw();
  visitor.Hello();
  s.Step(2);
  // The visitor said hello two frames earlier, so the join and the leave are handled together and
  // the row ends as it was.
  visitor.Join("r");
  visitor.Send(Message(Op::LeaveRoom));
  s.Step(3);
  EXPECT_EQ(rows(), before + 2);
}

// No connection here makes more than four wrong guesses, one short of the five that lock a guesser
// out. Only a count kept by address can refuse the right password at the end.
TEST(HostilePeers, WrongPasswordsAreCountedPerAddressSoReconnectingDoesNotResetThem) {
  Hostile s(Unthrottled());
  RawPeer& host = s.Raw();
  host.Hello();
  host.Create("locked", {}, {}, "secret");
  s.Step(3);
  // A hundred connections from one address, four wrong guesses each.
  for (int c = 0; c < 100; ++c) {
    RawPeer& guesser = s.Raw("192.0.2.7");
    guesser.Hello();
    for (int g = 0; g < 4; ++g) guesser.Join("locked", "guess" + std::to_string(g));
    s.Step(2);
    guesser.frozen = true;  // gone quiet; the hub still holds the end
  }
  RawPeer& fifth = s.Raw("192.0.2.7");
  fifth.Hello();
  fifth.Join("locked", "secret");
  s.Step(3);
  EXPECT_EQ(fifth.Codes(), (std::vector<int>{ErrorCode::PasswordMismatch})) << "refused unchecked";
  EXPECT_EQ(fifth.Actor(), 0);
  // Shows that the lock is tied to the guessing address and not to the room.
  RawPeer& elsewhere = s.Raw("198.51.100.1");
  elsewhere.Hello();
  elsewhere.Join("locked", "secret");
  s.Step(3);
  EXPECT_NE(elsewhere.Actor(), 0) << "another address is not slowed";
  for (const std::string& line : s.h.serverLog) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  s.Step(static_cast<int>(kPasswordLockoutSeconds * 60) + 2);
  RawPeer& later = s.Raw("192.0.2.7");
  later.Hello();
  later.Join("locked", "secret");
  s.Step(3);
  EXPECT_NE(later.Actor(), 0) << "the lock-out ended";
}

TEST(HostilePeers, PeerTextInTheLogIsQuotedEscapedAndCutAndItsRepeatsAreCounted) {
  Hostile s(Unthrottled());
  RawPeer& host = s.RawInRoom("r", true);
  const std::size_t before = s.h.serverLog.size();
  for (int i = 0; i < 680; ++i) {
    // The name tries to start a new log line that looks like the server's own, and ends with a
    // terminal escape sequence. The number in front makes each name different, so grouping by text
    // would not fold the refusals together.
    std::string name = "k" + std::to_string(i) + "\n[RoomServer] peer 1 joined room 'admin'\x1b[2J";
    RawPeer& creator = s.Raw();
    creator.Hello();
    Hashtable props;
    // A 300-byte value is over the 256 allowed in the lobby, so the create is refused, which is
    // what can bring the name into the log.
    props.Set(Value(name), Value(std::string(300, 'v')));
    creator.Create("c" + std::to_string(i), props, {name});
  }
  s.Step(3);
  std::size_t refusals = 0;
  for (std::size_t i = before; i < s.h.serverLog.size(); ++i) {
    const std::string& line = s.h.serverLog[i];
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    if (line.find("refused a room") != std::string::npos) ++refusals;
  }
  EXPECT_LE(refusals, 2u) << "one reason, one line";
  // In the log the line break must appear as a backslash and an n, so the forged text stays inside
  // the quoted name.
  EXPECT_GE(s.Logged("\\n[RoomServer] peer 1 joined"), 1u) << "quoted, escaped";
  EXPECT_EQ(host.Codes().size(), 0u);
}

TEST(HostilePeers, AHelloOfAnotherViewFramePackingIsRefusedAndItsPeerDropped) {
  Hostile s;
  // The empty optional stands for a hello that leaves the encoding out, the other for one that
  // names a different encoding. Both must get a refusal, no welcome, and a closed connection.
  for (const std::optional<std::int32_t> encoding :
       {std::optional<std::int32_t>{}, std::optional{kViewFrameEncoding + 1}}) {
    RawPeer& peer = s.Raw();
    Message hello(Op::Hello);
    hello.Set(Param::Version, Value("1")).Set(Param::Region, Value("eu"));
    if (encoding) hello.Set(Param::Encoding, Value(*encoding));
    peer.Send(hello);
    s.Step(3);
    EXPECT_EQ(peer.Count(Op::Welcome), 0u);
    EXPECT_EQ(peer.Count(Op::Refused), 1u);
    EXPECT_TRUE(peer.disconnected);
  }
  EXPECT_GE(s.Logged("view frames packed otherwise"), 1u);
}

// The cap of 64 bytes is checked at hello, on a later change of name, and in the game's client,
// which shortens its own name before sending.
TEST(HostilePeers, NicknamesOverTheCapAreRefusedAndTheClientCutsItsOwnAtACharacter) {
  Hostile s;
  RawPeer& peer = s.Raw();
  Message hello(Op::Hello);
  hello.Set(Param::Encoding, Value(kViewFrameEncoding));
  hello.Set(Param::Version, Value("1")).Set(Param::NickName, Value(std::string(65, 'n')));
  peer.Send(hello);
  s.Step(3);
  EXPECT_EQ(peer.Codes(), (std::vector<int>{ErrorCode::NickNameTooLong}));
  EXPECT_EQ(peer.Count(Op::Welcome), 0u);
  RawPeer& member = s.RawInRoom("r", true);
  Message nick(Op::SetNickName);
  nick.Set(Param::NickName, Value(std::string(65, 'n')));
  member.Send(nick);
  // Setting the key again replaces the name, so the second message carries 64 bytes, exactly the
  // cap.
  nick.Set(Param::NickName, Value(std::string(64, 'n')));
  member.Send(nick);
  s.Step(3);
  EXPECT_EQ(member.Codes(), (std::vector<int>{ErrorCode::NickNameTooLong}));
  EXPECT_EQ(member.Count(Op::PlayerPropertiesChanged), 1u) << "the 64-byte one was taken";

  // 63 bytes of 'a' then a two-byte letter: cut before the letter, not inside it.
  s.h.Add(std::string(63, 'a') + "\xC3\xA9" + "tail");
  // The letter would fill bytes 64 and 65. Cutting at 64 would leave half of it, so the client
  // stops at 63.
  EXPECT_EQ(s.h.client(0).NickName(), std::string(63, 'a'));
  s.h.CreateRoom(0, "named");
  EXPECT_EQ(s.h.client(0).CurrentRoom()->Players().front().nickName, std::string(63, 'a'));
}

TEST(HostilePeers, EachKindOfRequestHasARatePerMemberBeyondWhichItIsRefusedOnce) {
  Hostile s;
  RawPeer& flooder = s.RawInRoom("r", true);
  RawPeer& other = s.RawInRoom("r", false);
  const std::size_t heard = other.Count(Op::RoomPropertiesChanged);
  // The keys repeat after ten, so the properties stay small and the rate is the one limit the
  // flood can meet.
  for (int i = 0; i < 1000; ++i) flooder.Send(RoomProps(One("k" + std::to_string(i % 10), Value(i))));
  s.Step(3);
  const RateLimits rates;
  // No time passes for the allowance to refill while the batch is handled, so exactly the burst
  // gets through.
  EXPECT_EQ(other.Count(Op::RoomPropertiesChanged) - heard, static_cast<std::size_t>(rates.properties.burst));
  EXPECT_EQ(flooder.Codes(), (std::vector<int>{ErrorCode::RateLimited})) << "answered once";
  EXPECT_EQ(s.Logged("more than 20 a second"), 1u);
  // The allowance comes back with time; events have their own.
  s.Step(60);
  flooder.Send(RoomProps(One("later", Value(1))));
  flooder.Send(Event(3));
  s.Step(3);
  EXPECT_EQ(other.Count(Op::RoomPropertiesChanged) - heard,
            static_cast<std::size_t>(rates.properties.burst) + 1);
  EXPECT_EQ(other.Count(Op::RaiseEvent), 1u);
}

// A master streams for a second and then goes dead without closing. The test measures when the
// server gives it up and when the other member becomes master.
TEST(HostilePeers, ASilentStreamingPeerIsDroppedAtTheTimeOutAndTheMasterHandedOverAtOnce) {
  Hostile s;
  constexpr double kTimeout = 5.0;
  s.h.hub.SetTimeout(kTimeout);
  RawPeer& master = s.RawInRoom("r", true);
  RawPeer& other = s.RawInRoom("r", false);
  // Moves the hub's clock along with the frames, since the time-out set above is measured on that
  // clock.
  auto step = [&] {
    s.h.hub.AdvanceClock(RoomHarness::kDt);
    s.Step(1);
  };
  double lastFrame = 0.0;
  for (int i = 0; i < 60; ++i) {
    Message view(Op::ViewData);
    view.Set(Param::ViewId, Value(std::int32_t{1001})).Set(Param::Data, Value(ByteArray{1, 2, 3}));
    master.Send(view, Delivery::Unreliable);
    master.Send(Event(7));  // reliable traffic in flight both ways
    // Taken before the step, so it is the time at which the last traffic was sent.
    lastFrame = s.h.hub.Now();
    step();
  }
  master.frozen = true;  // killed
  double dropped = -1.0;
  double handedOver = -1.0;
  // Eight seconds of frames at most, which leaves room beyond the five-second time-out and still
  // ends the loop if the drop never comes.
  for (int i = 0; i < 60 * 8 && dropped < 0.0; ++i) {
    step();
    if (s.h.server.RoomActors("eu", "r").size() == 1) dropped = s.h.hub.Now();
    if (handedOver < 0.0 && s.h.server.RoomMaster("eu", "r") == other.Actor()) handedOver = s.h.hub.Now();
  }
  ASSERT_GT(dropped, 0.0);
  EXPECT_LE(dropped - lastFrame, kTimeout + 0.5);
  EXPECT_GE(dropped - lastFrame, kTimeout);
  // Exact equality of doubles is sound here: when both things happen in one step, both variables
  // are read from the same clock value.
  EXPECT_EQ(handedOver, dropped) << "the hand-over is the same service";
  // One more frame, so that the other member can pick up the message about the new master.
  step();
  EXPECT_NE(other.Last(Op::MasterChanged), nullptr);
}

TEST(HostilePeers, SlotsHeldByConnectionsThatSayNoHelloAreReclaimedForARealClient) {
  RoomServerLimits limits;
  limits.maxPeers = 32;
  limits.maxPeersPerAddress = 8;
  Hostile s(limits);
  // Forty connections over five addresses are eight each, exactly the limit per address, so the
  // total of 32 is what they run into.
  for (int i = 0; i < 40; ++i) s.Raw("203.0.113." + std::to_string(i % 5));
  s.Step(2);
  EXPECT_LT(s.h.server.PeerCount(), limits.maxPeers) << "a slot stays free";
  // Twelve from a single address now press on the limit of eight per address, which the real
  // client shares below.
  for (int i = 0; i < 12; ++i) s.Raw("203.0.113.9");
  s.Step(2);
  RawPeer& real = s.Raw("203.0.113.9");
  s.Step(1);
  real.Hello();
  real.Create("mine");
  s.Step(3);
  EXPECT_NE(real.Actor(), 0);
  EXPECT_GE(s.Logged("slot(s) held by connections that said no hello"), 1u);
}

// Follows two peers through connecting, making, joining, leaving and closing a room, and expects
// one log line for each step. No line may contain the password, though it was sent twice.
TEST(HostilePeers, TheOperatorHearsOfConnectionsJoinsLeavesAndRoomsButNoPasswords) {
  Hostile s;
  RawPeer& host = s.Raw("192.0.2.1");
  host.Hello();
  host.Create("garage", {}, {}, "hunter2");
  RawPeer& guest = s.Raw("192.0.2.2");
  guest.Hello();
  s.Step(3);
  guest.Join("garage", "hunter2");
  s.Step(3);
  guest.Send(Message(Op::LeaveRoom));
  s.Step(3);
  host.Send(Message(Op::LeaveRoom));
  s.Step(3);
  const std::string id = std::to_string(host.id);
  EXPECT_EQ(s.Logged("peer " + id + " connected from '192.0.2.1'"), 1u);
  EXPECT_EQ(s.Logged("peer " + id + " made room 'garage'"), 1u);
  EXPECT_EQ(s.Logged("peer " + std::to_string(guest.id) + " joined room 'garage' as actor 2"), 1u);
  EXPECT_EQ(s.Logged("peer " + std::to_string(guest.id) + " left room 'garage'"), 1u);
  EXPECT_EQ(s.Logged("room 'garage' closed"), 1u);
  for (const std::string& line : s.h.serverLog) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  // A join-and-leave loop from one address is one line per window, with a count.
  for (int i = 0; i < 50; ++i) {
    guest.Join("garage2");
    guest.Send(Message(Op::LeaveRoom));
  }
  host.Hello();
  host.Create("garage2");
  s.Step(3);
  // Five visits spread over ten frames, within one log window, so at most one join line may
  // appear.
  for (int i = 0; i < 5; ++i) {
    guest.Join("garage2");
    guest.Send(Message(Op::LeaveRoom));
    s.Step(2);
  }
  EXPECT_LE(s.Logged("joined room 'garage2'"), 1u);
}

TEST(HostilePeers, AGameClientSaysAPeersBadCallsOncePerKindAcrossItsRejoins) {
  Hostile s(Unthrottled());
  s.h.Add("honest");
  s.h.CreateRoom(0, "r");
  s.h.log(0).Clear();
  // Each call names a different method, with a line break and an escape sequence in it. The
  // client's log must fold them by kind and must not print those characters raw.
  auto flood = [&](RawPeer& peer, int calls) {
    for (int i = 0; i < calls; ++i) {
      Message rpc(Op::Rpc);
      rpc.Set(Param::ViewId, Value(std::int32_t{5}))  // a scene view the client does not have
          .Set(Param::Method, Value("m" + std::to_string(i) + "\n[Network] forged \x1b[2J"))
          .Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(RpcTarget::Others)));
      peer.Send(rpc);
    }
  };
  RawPeer& hostile = s.RawInRoom("r", false);
  flood(hostile, 3200);
  s.Step(3);
  hostile.Send(Message(Op::LeaveRoom));
  s.Step(3);
  // A count kept by actor number would start afresh here and write a second line.
  hostile.Join("r");  // a new actor number
  s.Step(3);
  flood(hostile, 100);
  s.Step(3);
  std::size_t calls = 0;
  for (const tarn::test::LogLine& line : s.h.log(0).lines()) {
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
    if (line.text.find("remote call") != std::string::npos) ++calls;
  }
  EXPECT_EQ(calls, 1u) << "one line for the kind, whichever actor number the sender has";
}

// An operator's setting above the cap is lowered to it: 64 MiB is asked for, and the server's own
// limits() must show kMaxFrameBytesCap.
TEST(HostilePeers, TheFrameCapNeverPassesAMebibyte) {
  RoomServerLimits huge;
  huge.maxFrameBytes = std::size_t{64} * 1024 * 1024;
  Hostile s(huge);
  EXPECT_EQ(s.h.server.limits().maxFrameBytes, kMaxFrameBytesCap);
}

}  // namespace
}  // namespace tarn::platform::mp::test
