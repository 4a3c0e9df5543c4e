/*
 * Runs the server side of the multiplayer rooms on top of a transport. A frame goes from OnFrame
 * to HandleFrame, which checks size, hello and encoding, and on to Handle, which charges the
 * peer's rate and picks the handler that checks, changes state and sends. A peer names its room by
 * key and the room lists its members by id; EnterRoom and LeaveRoom change both sides together,
 * and RepairRooms restores them after a failure. Service has to be called regularly: it sets the
 * clock that limits and log windows read, and sends the lobby changes that handlers merely queue.
 */
#include "platform/multiplayer/RoomServer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/PeerText.h"
#include "platform/multiplayer/ViewFrame.h"

namespace tarn::platform::mp {

namespace {

constexpr const char* kLogPrefix = "[RoomServer] ";
// Below this many pairs of keys to compare, a scan is cheaper than an index.
constexpr std::size_t kScanPairs = 256;

bool InRegionList(const std::string& region) {
  return std::any_of(std::begin(kRegions), std::end(kRegions), [&](const char* r) { return region == r; });
}

// Takes an int so that the -1 standing for an empty frame can be asked about too. The ranges must
// stay equal to those of KnownOp in Protocol.cpp.
bool KnownOpByte(int op) { return (op >= 1 && op <= 17) || (op >= 64 && op <= 77); }

// Gives a printable name for whatever the first byte was: -1 gives "empty frame", 15 gives
// "ViewData" and 99 gives "operation 99".
std::string OpName(int op) {
  if (op < 0) return "empty frame";
  if (KnownOpByte(op)) return ToString(static_cast<Op>(op));
  return "operation " + std::to_string(op);
}

// The test behind compare-and-set: one key that differs fails the whole set. No table, or an empty
// one, expects nothing and holds.
bool ExpectationsHold(const Hashtable& current, const Hashtable* expected) {
  if (!expected) return true;
  std::optional<KeyIndex> index;
  // 16 expected keys against 16 current ones make 256 pairs and are still scanned; 17 against 16
  // make 272 and get the index.
  if (expected->size() * current.size() > kScanPairs) index.emplace(current);
  for (std::size_t i = 0; i < expected->size(); ++i) {
    const Value& key = expected->keys()[i];
    const Value* now = index ? index->Find(key) : current.Find(key);
    const Value& want = expected->values()[i];
    // An expected null means the key must be absent, and a null stored under the key counts as
    // absent too.
    if (want.IsNull()) {
      if (now && !now->IsNull()) return false;
    } else if (!now || !(*now == want)) {
      return false;
    }
  }
  return true;
}

// How deeply a value's containers nest (0 for a plain value).
int Nesting(const Value& value) {
  // Each container adds one to its deepest element, and an empty one counts 1: the array [1, [2]]
  // gives 2. Table keys are measured like the values, since a key may be a container as well.
  int deepest = 0;
  if (const ObjectArray* items = value.As<ObjectArray>()) {
    for (const Value& item : *items) deepest = std::max(deepest, Nesting(item));
    return deepest + 1;
  }
  if (const Hashtable* table = value.As<Hashtable>()) {
    for (std::size_t i = 0; i < table->size(); ++i) {
      deepest = std::max({deepest, Nesting(table->keys()[i]), Nesting(table->values()[i])});
    }
    return deepest + 1;
  }
  return 0;
}

// Properties travel again inside room-list and player rows, four containers below
// a frame's top, and a table may hold only so many keys: what could not be sent on
// from there is refused when it comes in, so a peer cannot make the room unsendable.
// Empty when they fit, else what does not.
std::string PropertiesMisfit(const Hashtable& merged, const Hashtable& incoming) {
  // Keys are counted on the merged table, because many small sets add up. Depth is measured on the
  // incoming part alone, as what is already stored went through this check when it came in.
  if (merged.size() > MaxTableEntries) return std::to_string(merged.size()) + " keys";
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    const int depth = std::max(Nesting(incoming.keys()[i]), Nesting(incoming.values()[i]));
    if (depth > MaxDepth - 4) return "nested " + std::to_string(depth) + " deep";
  }
  return {};
}

// What a value carries without its tag and length: a string's text, a number's bytes.
std::size_t PayloadBytes(const Value& value) {
  const std::size_t encoded = EncodedSize(value);
  // An encoded size of 15 bytes thus counts as 10 for a string, 9 for a custom value and 14 for a
  // plain number.
  if (value.Is<std::string>() || value.Is<ByteArray>() || value.Is<ObjectArray>() || value.Is<Hashtable>())
    return encoded - 5;
  if (value.Is<CustomValue>()) return encoded - 6;
  return encoded - 1;
}

// A peer's text in a log line: escaped, cut and between single quotes. A quote in
// the text is escaped too, so ReasonKey can tell where the peer's text ends.
std::string Quoted(std::string_view text) {
  // The text it's comes out as 'it\x27s'. The only bare quotes left are the two added here, which
  // is what ReasonKey relies on to find the end.
  std::string out = QuotePeerText(text);
  std::string escaped;
  escaped.reserve(out.size() + 2);
  escaped.push_back('\'');
  for (char c : out) {
    if (c == '\'') {
      escaped += "\\x27";
    } else {
      escaped.push_back(c);
    }
  }
  escaped.push_back('\'');
  return escaped;
}

// The reason a log line gives, for counting its repeats: its text without its
// numbers and without what it quotes of a peer's text.
std::string ReasonKey(std::string_view line) {
  // Lines that differ in ids alone get one key: "refused view 1001 from actor 2, not its
  // controller" becomes "refused view # from actor #, not its controller". A run of digits gives a
  // single mark, whatever its length.
  std::string key;
  key.reserve(line.size());
  bool inNumber = false;
  bool inQuote = false;
  for (char c : line) {
    if (c == '\'') {
      // The opening quote writes the whole placeholder and the closing one writes nothing, so
      // 'abc' and 'x' both become '#'.
      if (!inQuote) key += "'#'";
      inQuote = !inQuote;
      continue;
    }
    if (inQuote) continue;
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (digit && !inNumber) key.push_back('#');
    if (!digit) key.push_back(c);
    inNumber = digit;
  }
  return key;
}

// Whether a nickname is within the cap.
bool NickNameFits(const std::string& nick) { return nick.size() <= kMaxNickNameBytes; }

// Turns a failed encoding into an empty result, so FlushLobbyChanges can skip one row and go on
// with the others.
std::optional<ByteArray> EncodeValue(const Value& value) {
  try {
    return Encode(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A player's view id carries its owner's actor number; scene views (below 1000) have none.
int ViewOwner(int viewId) { return viewId >= kViewIdsPerActor ? viewId / kViewIdsPerActor : 0; }

}  // namespace

RoomServer::RoomServer(ServerTransport& transport, RoomServerLimits limits)
    : transport_(transport), limits_(limits) {
  // The caller's frame limit may be lower than the cap but not higher. The clamped value is the
  // one HandleFrame compares with.
  limits_.maxFrameBytes = std::min(limits_.maxFrameBytes, kMaxFrameBytesCap);
  // Fixed numbers, not measurements. HandleHello picks the lowest for a client that names no
  // region, and reports them in the welcome.
  pings_ = {{"eu", 30}, {"us", 90}, {"ru", 60}, {"asia", 180}, {"in", 150}, {"jp", 200}};
  ServerTransport::Handlers handlers;
  handlers.connected = [this](PeerId peer) { OnConnected(peer); };
  handlers.disconnected = [this](PeerId peer) { OnDisconnected(peer); };
  handlers.received = [this](PeerId peer, std::span<const std::uint8_t> frame) { OnFrame(peer, frame); };
  handlers.oversized = [this](PeerId peer, std::size_t bytes) { OnOversized(peer, bytes); };
  transport_.SetHandlers(std::move(handlers));
}

// The handlers hold `this`, so they are taken off the transport before the server goes. The
// transport therefore has to outlive the server.
RoomServer::~RoomServer() { transport_.SetHandlers({}); }

void RoomServer::Service(double nowSeconds) {
  // The time is set first, because whatever the transport delivers during this call is stamped and
  // limited by now_. Everything handled in one call sees the same time.
  now_ = nowSeconds;
  transport_.Service();
  // Runs after the transport, so a hello delivered in this same call still saves its connection.
  // The flush comes next and so includes the rooms that these drops changed.
  DropSilentConnections();
  FlushLobbyChanges();
  PruneGuesses();
  CloseLogWindows(false);
}

// Walks the rooms instead of looking up a key, because the version may be left empty. An empty
// version matches any, and the first room met with that region and name is returned.
const RoomServer::Room* RoomServer::FindRoom(const std::string& region, const std::string& name,
                                             const std::string& version) const {
  for (const auto& [key, room] : rooms_) {
    if (room.region == region && room.name == name && (version.empty() || room.version == version))
      return &room;
  }
  return nullptr;
}

std::vector<int> RoomServer::RoomActors(const std::string& region, const std::string& name,
                                        const std::string& version) const {
  std::vector<int> out;
  const Room* room = FindRoom(region, name, version);
  if (!room) return out;
  for (PeerId id : room->members) {
    if (const Peer* peer = FindPeer(id)) out.push_back(peer->actor);
  }
  return out;
}

// Actor number 0 belongs to nobody and stands for "no such room" here.
int RoomServer::RoomMaster(const std::string& region, const std::string& name,
                           const std::string& version) const {
  const Room* room = FindRoom(region, name, version);
  return room ? room->master : 0;
}

// Describes the first inconsistency it meets, or returns an empty string when rooms and peers
// agree. It checks both directions, each room's members against the peers and each peer's room
// against the members, and changes nothing.
std::string RoomServer::BrokenInvariant() const {
  for (const auto& [key, room] : rooms_) {
    const std::string name = "room '" + room.name + "'";
    if (room.members.empty()) return name + " has no members";
    int masters = 0;
    int lastActor = 0;
    for (PeerId id : room.members) {
      const Peer* peer = FindPeer(id);
      if (!peer) return name + " holds peer " + std::to_string(id) + ", which the server does not know";
      if (peer->room != key) return name + " holds peer " + std::to_string(id) + ", which is not in it";
      // Strictly rising numbers also rule out doubles and an actor number of 0. LeaveRoom needs
      // this order to find the next master.
      if (peer->actor <= lastActor) return name + "'s members are not in actor order";
      lastActor = peer->actor;
      if (peer->actor == room.master) ++masters;
    }
    // Actor numbers have just been shown to be distinct, so the count is 0 or 1, and 0 means the
    // master is not in the room.
    if (masters != 1) return name + "'s master " + std::to_string(room.master) + " is not among its members";
  }
  for (const auto& [id, peer] : peers_) {
    if (peer.room.empty()) continue;
    auto it = rooms_.find(peer.room);
    if (it == rooms_.end() ||
        std::find(it->second.members.begin(), it->second.members.end(), id) == it->second.members.end()) {
      return "peer " + std::to_string(id) + " is in a room that does not hold it";
    }
  }
  return {};
}

// A log callback, when set, takes the line whatever its level; the warning flag matters just for
// the engine's own log.
void RoomServer::Log(const std::string& line, bool warning) {
  if (log_) {
    log_(kLogPrefix + line);
  } else if (warning) {
    engine::Debug::LogWarning(kLogPrefix + line);
  } else {
    engine::Debug::Log(kLogPrefix + line);
  }
}

// The first line of its kind is written, and repeats within kLogWindowSeconds are merely counted.
// The kind is the operation plus the line without its numbers and quotes, so the same refusal of
// peers 4 and 9 shares one window.
void RoomServer::LogRefusal(PeerId /*peer*/, int op, const std::string& line) {
  auto [it, fresh] = logWindows_.try_emplace(LogKey{op, ReasonKey(line)});
  LogWindow& window = it->second;
  if (!fresh && now_ - window.opened < kLogWindowSeconds) {
    ++window.suppressed;
    return;
  }
  // The window has run out but CloseLogWindows has not removed it yet, so its count is reported
  // before the window starts again.
  if (window.suppressed > 0) Log(std::to_string(window.suppressed) + " more like the next were not logged");
  window = LogWindow{now_, 0};
  Log(line);
}

// Limits ordinary activity by kind and address rather than by operation: many joins from one
// address shrink to a line and a count, while joins from another address still show. Peers with an
// empty address share a window.
void RoomServer::LogActivity(const Peer& peer, const char* kind, const std::string& line) {
  auto [it, fresh] = activityWindows_.try_emplace(std::pair<std::string, std::string>(kind, peer.address));
  LogWindow& window = it->second;
  if (!fresh && now_ - window.opened < kLogWindowSeconds) {
    ++window.suppressed;
    return;
  }
  if (window.suppressed > 0) {
    Log(std::to_string(window.suppressed) + " more " + kind + " lines from " + Quoted(peer.address) +
            " were not logged",
        false);
  }
  window = LogWindow{now_, 0};
  Log(line, false);
}

// Reports and removes windows that have run out, or every window when `all` is set. Without this,
// a count would stay unreported until the same kind of line came again.
void RoomServer::CloseLogWindows(bool all) {
  for (auto it = logWindows_.begin(); it != logWindows_.end();) {
    const auto& [key, window] = *it;
    if (!all && now_ - window.opened < kLogWindowSeconds) {
      ++it;
      continue;
    }
    if (window.suppressed > 0) {
      Log(std::to_string(window.suppressed) + " more like \"" + QuotePeerText(std::get<1>(key), 120) +
          "\" in " + std::to_string(static_cast<int>(kLogWindowSeconds)) + " s were not logged");
    }
    // Erasing keeps the map from growing with each new reason, and erase returns the iterator to
    // go on with.
    it = logWindows_.erase(it);
  }
  for (auto it = activityWindows_.begin(); it != activityWindows_.end();) {
    if (!all && now_ - it->second.opened < kLogWindowSeconds) {
      ++it;
      continue;
    }
    if (it->second.suppressed > 0) {
      Log(std::to_string(it->second.suppressed) + " more " + it->first.first + " lines from " +
              Quoted(it->first.second) + " in " + std::to_string(static_cast<int>(kLogWindowSeconds)) +
              " s were not logged",
          false);
    }
    it = activityWindows_.erase(it);
  }
}

// --- transport events, each inside its own error boundary

void RoomServer::OnConnected(PeerId id) {
  try {
    Peer& peer = peers_[id];
    peer.id = id;
    peer.connectedAt = now_;
    peer.address = transport_.PeerAddress(id);
    LogActivity(peer, "connect", "peer " + std::to_string(id) + " connected from " + Quoted(peer.address));
    // The new connection is already in peers_ and counts here. It has said no hello either, so it
    // may itself be the one dropped when the others have.
    ReclaimSilentSlots(peer.address);
  } catch (const std::exception& e) {
    // A connection that could not be set up is cut and its half-filled entry removed, so no later
    // code meets it.
    Log("peer " + std::to_string(id) + " could not be taken on: " + e.what());
    transport_.DisconnectPeer(id);
    peers_.erase(id);
  }
}

// An id that is not known is ignored, as after DropPeer, which has already erased it. The leaver
// gets no LeftRoom, since its connection is gone.
void RoomServer::OnDisconnected(PeerId id) {
  try {
    Peer* peer = FindPeer(id);
    if (!peer) return;
    if (!peer->room.empty()) LeaveRoom(*peer, false);
  } catch (const std::exception& e) {
    Log("the leave of peer " + std::to_string(id) + " failed: " + e.what());
    peers_.erase(id);
    // The leave stopped part way and the peer is erased, so a room may still list its id; the
    // repair takes it out.
    return RepairRooms();
  }
  peers_.erase(id);
}

// Nothing thrown while a frame is handled gets past this method. A frame that fails costs its
// sender the connection and leaves the other peers connected.
void RoomServer::OnFrame(PeerId id, std::span<const std::uint8_t> frame) {
  Peer* peer = FindPeer(id);
  if (!peer) return;
  const int op = frame.empty() ? -1 : frame[0];
  // Kept for the duration of the frame so that Refuse and others deep in a handler can log under
  // the operation byte that arrived. It is -1 outside a frame and for an empty one.
  currentOp_ = op;
  std::string failure;
  try {
    // The handler may drop this peer, after which the pointer is dead. The code below therefore
    // works with the id alone.
    HandleFrame(*peer, frame);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown error";
  }
  currentOp_ = -1;
  if (failure.empty()) return;
  // What the handler changed before it stopped may not fit together: the frame is
  // lost, the peer goes, and the rooms are put right.
  ++refused_;
  LogRefusal(
      id, op,
      OpName(op) + " of peer " + std::to_string(id) + " failed: " + failure + "; the peer is disconnected");
  try {
    DropPeer(id);
  } catch (const std::exception&) {
    // Leaving the room failed as well, so the peer is cut off without it. The room still lists the
    // id until RepairRooms runs below.
    transport_.DisconnectPeer(id);
    peers_.erase(id);
  }
  RepairRooms();
}

void RoomServer::OnOversized(PeerId id, std::size_t bytes) {
  // Reached from the transport's own size check and from HandleFrame. A connection without an
  // entry has no room to leave and is just cut.
  if (!FindPeer(id)) return transport_.DisconnectPeer(id);
  ++refused_;
  Log("refused a frame of " + std::to_string(bytes) + " bytes from peer " + std::to_string(id) +
      ", more than the limit of " + std::to_string(limits_.maxFrameBytes) + "; the peer is disconnected");
  DropPeer(id);
}

// Ends a peer from the server's side. The leave comes first, while the entry still exists, so the
// others are told and a new master is found. References to the peer are dead afterwards, so
// callers must return or go on by id.
void RoomServer::DropPeer(PeerId id) {
  Peer* peer = FindPeer(id);
  if (peer && !peer->room.empty()) LeaveRoom(*peer, false);
  transport_.DisconnectPeer(id);
  peers_.erase(id);
}

// Restores the agreement that BrokenInvariant describes after a handler stopped half way: rooms
// first, then the peers that point at a room which no longer exists.
void RoomServer::RepairRooms() {
  try {
    for (auto it = rooms_.begin(); it != rooms_.end();) {
      Room& room = it->second;
      const std::string& key = it->first;
      // A membership counts only when both sides claim it: the peer is known and names this very
      // room.
      std::erase_if(room.members, [&](PeerId id) {
        const Peer* peer = FindPeer(id);
        return !peer || peer->room != key;
      });
      if (room.members.empty()) {
        it = rooms_.erase(it);
        continue;
      }
      // The front member is known to exist, because unknown ids were erased and an empty room was
      // skipped just above.
      if (!ActorPeer(room, room.master)) SwitchMaster(room, FindPeer(room.members.front())->actor);
      ++it;
    }
    // Runs after the loop over the rooms, since that loop may have erased the room a peer still
    // names.
    for (auto& [id, peer] : peers_) {
      if (!peer.room.empty() && !RoomOf(peer)) {
        peer.room.clear();
        peer.actor = 0;
      }
    }
  } catch (const std::exception& e) {
    Log(std::string("the rooms could not be put right: ") + e.what());
  }
}

// Makes space when the limits are nearly reached by dropping connections that have said no hello,
// oldest first. `address` may lie inside a peer that this call drops, so it must not be read after
// the first drop.
void RoomServer::ReclaimSilentSlots(const std::string& address) {
  // The slots a real client needs: one per address, and a few of the whole.
  const std::size_t reserve = std::max<std::size_t>(1, limits_.maxPeers / 16);
  // Peers that have said hello are passed over. False means nobody could be dropped, which is what
  // ends the loop below.
  auto dropOldestSilent = [&](bool sameAddress) {
    const Peer* oldest = nullptr;
    for (const auto& [id, peer] : peers_) {
      if (peer.hello || (sameAddress && peer.address != address)) continue;
      if (!oldest || peer.connectedAt < oldest->connectedAt) oldest = &peer;
    }
    if (!oldest) return false;
    DropPeer(oldest->id);
    return true;
  };
  std::size_t reclaimed = 0;
  if (limits_.maxPeersPerAddress > 0 && !address.empty()) {
    std::size_t fromAddress = 0;
    for (const auto& [id, peer] : peers_) fromAddress += peer.address == address ? 1 : 0;
    // Drops at most one connection of this address per call, which matches the one that has just
    // been added.
    if (fromAddress >= limits_.maxPeersPerAddress && dropOldestSilent(true)) ++reclaimed;
  }
  // With maxPeers at 160 the reserve is 10, so dropping starts at 151 connections. A limit of 0
  // switches the check off.
  while (limits_.maxPeers > 0 && peers_.size() + reserve > limits_.maxPeers && dropOldestSilent(false))
    ++reclaimed;
  if (reclaimed > 0) {
    // The -2 is neither an operation byte nor the -1 of an empty frame, so these lines get a log
    // window of their own.
    LogRefusal(0, -2,
               "reclaimed " + std::to_string(reclaimed) + " slot(s) held by connections that said no hello");
  }
}

void RoomServer::DropSilentConnections() {
  // The ids are collected first, because DropPeer erases from peers_ and must not do so while the
  // loop walks it.
  std::vector<PeerId> silent;
  for (const auto& [id, peer] : peers_) {
    if (!peer.hello && now_ - peer.connectedAt >= limits_.helloTimeoutSeconds) silent.push_back(id);
  }
  if (silent.empty()) return;
  for (PeerId id : silent) DropPeer(id);
  // One line for the lot: a flood of bare connections must not flood the log too.
  Log("dropped " + std::to_string(silent.size()) + " connection" + (silent.size() == 1 ? "" : "s") +
      " that said no hello within " + std::to_string(std::lround(limits_.helloTimeoutSeconds * 1000.0)) +
      " ms");
}

// --- frames

void RoomServer::HandleFrame(Peer& peer, std::span<const std::uint8_t> frame) {
  // The limit is applied before any decoding. OnOversized drops the peer, so `peer` must not be
  // used after it.
  if (frame.size() > limits_.maxFrameBytes) return OnOversized(peer.id, frame.size());
  const int op = frame.empty() ? -1 : frame[0];
  // Before Hello nothing but a small Hello is worth decoding.
  if (op == static_cast<int>(Op::Hello) && frame.size() > kMaxHelloBytes) {
    return Refuse(peer, "a hello of " + std::to_string(frame.size()) + " bytes, more than " +
                            std::to_string(kMaxHelloBytes));
  }
  // Judged by the first byte alone: a peer that has not introduced itself does not get its frames
  // decoded.
  if (!peer.hello && op != static_cast<int>(Op::Hello)) return Refuse(peer, OpName(op) + " before hello");
  std::string error;
  std::optional<Message> message = DecodeMessage(frame, &error);
  if (!message) {
    // A malformed frame is counted and logged, but it gets no answer, and the peer stays
    // connected.
    ++refused_;
    LogRefusal(peer.id, op, "dropped a malformed frame from peer " + std::to_string(peer.id) + ": " + error);
    return;
  }
  Handle(peer, *message);
}

// A token bucket for each peer and kind of request: a request costs one token, and tokens come
// back with time up to the burst. With a burst of 10 and 5 a second, an emptied bucket allows 2
// requests after 0.4 s, and after 10 s it holds 10, not 50.
bool RoomServer::WithinRate(Peer& peer, RateKind kind, Op op) {
  const RateLimits& r = limits_.rates;
  // Indexed by RateKind, so the order here must be the order of that enum; a swapped pair would
  // silently apply the wrong limit.
  const RateLimit rates[kRateKinds] = {r.properties, r.events, r.calls, r.views, r.objects, r.session};
  const RateLimit& rate = rates[kind];
  Bucket& bucket = peer.buckets[kind];
  // A negative count marks a bucket that has not been used yet, and it starts full. Spending never
  // takes the count below zero, so the mark cannot come back.
  if (bucket.tokens < 0.0) {
    bucket.tokens = rate.burst;
  } else {
    bucket.tokens = std::min(rate.burst, bucket.tokens + (now_ - bucket.at) * rate.perSecond);
  }
  // Moved forward even when the request is then refused, because the refill up to now has already
  // been added. Otherwise the same time would be credited twice.
  bucket.at = now_;
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return true;
  }
  ++refused_;
  // Answered once per window like the line, so a flood is not answered in kind.
  const bool fresh =
      logWindows_.find(LogKey{static_cast<int>(op), "requests past the rate"}) == logWindows_.end();
  // This creates the entry if it is missing, so `fresh` had to be worked out before. The key names
  // the operation and no peer, so peers over the same limit share one window.
  auto& window = logWindows_[LogKey{static_cast<int>(op), "requests past the rate"}];
  if (fresh || now_ - window.opened >= kLogWindowSeconds) {
    if (window.suppressed > 0) Log(std::to_string(window.suppressed) + " more like the next were not logged");
    window = LogWindow{now_, 0};
    Log("refused " + OpName(static_cast<int>(op)) + " of peer " + std::to_string(peer.id) + ": more than " +
        std::to_string(static_cast<int>(rate.perSecond)) + " a second");
    Message refused(Op::Refused);
    refused.Set(Param::Kind, Value(static_cast<std::uint8_t>(op)));
    refused.Set(Param::Message, Value("too many requests of this kind"));
    refused.Set(Param::ReturnCode, Value(static_cast<std::int32_t>(ErrorCode::RateLimited)));
    Send(peer.id, refused);
  } else {
    ++window.suppressed;
  }
  return false;
}

// True means the name was too long and the peer has already been answered; the caller just stops.
// The size is in bytes, so a name in a multi-byte script reaches the cap with fewer characters.
bool RoomServer::NickNameRefused(Peer& peer, const std::string& nick, Op kind) {
  if (NickNameFits(nick)) return false;
  Refuse(peer,
         "a nickname of " + std::to_string(nick.size()) + " bytes, more than " +
             std::to_string(kMaxNickNameBytes),
         kind, ErrorCode::NickNameTooLong);
  return true;
}

// Passes a decoded message through its gates in order: the rate, the hello, then, for requests
// about a room, membership. Operations not named in the first switch, such as joins and lobby
// requests, are charged to the session limit.
void RoomServer::Handle(Peer& peer, const Message& m) {
  RateKind kind = kRateSession;
  switch (m.op) {
    case Op::SetRoomProperties:
    case Op::SetPlayerProperties:
      kind = kRateProperties;
      break;
    case Op::RaiseEvent:
    case Op::SetMaster:
      kind = kRateEvents;
      break;
    case Op::Rpc:
      kind = kRateCalls;
      break;
    case Op::ViewData:
      kind = kRateViews;
      break;
    case Op::Instantiate:
    case Op::Destroy:
      kind = kRateObjects;
      break;
    case Op::TimeSync:
      kind = kRateEvents;
      break;
    default:
      break;
  }
  // Charged before the request is looked at, so a request that is refused further on costs a token
  // as well.
  if (!WithinRate(peer, kind, m.op)) return;
  if (m.op == Op::Hello) return HandleHello(peer, m);
  if (!peer.hello) return Refuse(peer, std::string(ToString(m.op)) + " before hello");
  // These requests work without a room. Anything else falls out of the switch to the membership
  // test below it.
  switch (m.op) {
    case Op::JoinLobby:
      // From now on FlushLobbyChanges sends this peer the changed rows; the full list below gives
      // it the rows to apply them to.
      peer.inLobby = true;
      Send(peer.id, Message(Op::LobbyJoined));
      SendRoomList(peer);
      return;
    case Op::LeaveLobby:
      peer.inLobby = false;
      Send(peer.id, Message(Op::LobbyLeft));
      return;
    case Op::CreateRoom:
      return HandleCreate(peer, m);
    case Op::JoinRoom:
    case Op::JoinRandom:
      return HandleJoin(peer, m, m.op);
    case Op::SetNickName: {
      const std::string* nick = m.String(Param::NickName);
      if (!nick) return Refuse(peer, "nickname is not a string", m.op);
      if (NickNameRefused(peer, *nick, m.op)) return;
      peer.nickName = *nick;
      // Outside a room the name is simply kept and reaches others through PlayerRow when the peer
      // enters one.
      if (Room* room = RoomOf(peer)) {
        Message update(Op::PlayerPropertiesChanged);
        // The empty table says that no property changed, while the new name travels beside it in
        // the same message. The sender gets this update too.
        update.Set(Param::Actor, Value(static_cast<std::int32_t>(peer.actor)))
            .Set(Param::Properties, Value(Hashtable{}))
            .Set(Param::NickName, Value(*nick));
        SendToRoom(*room, update, Delivery::Reliable);
      }
      return;
    }
    case Op::TimeSync: {
      // The client's own time is sent back beside the server's, so the client can tie the reply to
      // its request. A missing time comes back as 0.
      Message reply(Op::TimeSync);
      reply.Set(Param::ClientTime, Value(m.Double(Param::ClientTime).value_or(0.0)));
      reply.Set(Param::ServerTime, Value(now_));
      Send(peer.id, reply);
      return;
    }
    default:
      break;
  }
  // Below this point the handlers take the room by reference and need not test for it again.
  Room* room = RoomOf(peer);
  if (!room) return Refuse(peer, std::string(ToString(m.op)) + " outside a room");
  switch (m.op) {
    case Op::LeaveRoom:
      return LeaveRoom(peer, true);
    case Op::SetRoomProperties:
      return HandleRoomProperties(peer, *room, m);
    case Op::SetPlayerProperties:
      return HandlePlayerProperties(peer, *room, m);
    case Op::SetMaster: {
      const auto actor = m.Int(Param::Actor);
      if (peer.actor != room->master) return Refuse(peer, "only the master hands over the master role");
      // The new master has to be a member of this very room, otherwise the room would be left with
      // a master nobody can reach.
      if (!actor || !ActorPeer(*room, *actor)) return Refuse(peer, "no such player to make master");
      return SwitchMaster(*room, *actor);
    }
    case Op::RaiseEvent:
      return HandleEvent(peer, *room, m);
    case Op::Rpc:
      return HandleRpc(peer, *room, m);
    case Op::Instantiate:
      return HandleInstantiate(peer, *room, m);
    case Op::Destroy:
      return HandleDestroy(peer, *room, m);
    case Op::ViewData:
      return HandleViewData(peer, *room, m);
    default:
      return Refuse(peer, std::string("unexpected ") + ToString(m.op));
  }
}

// Introduces a peer and fixes its version, region and name. The checks come before the peer's
// state is touched, so a repeated hello refused for its version or nickname leaves the earlier one
// in force; a wrong encoding or an unknown region ends the connection.
void RoomServer::HandleHello(Peer& peer, const Message& m) {
  const std::string* version = m.String(Param::Version);
  const std::string* nick = m.String(Param::NickName);
  const std::string* region = m.String(Param::Region);
  if (!version) return Refuse(peer, "hello without a version");
  // An encoding that is missing compares unequal as well, and the message then shows it as 0.
  if (const auto encoding = m.Int(Param::Encoding); encoding != kViewFrameEncoding) {
    // Its view frames and ours would misread each other all the time it stays.
    Refuse(peer,
           "view frames packed otherwise (encoding " + std::to_string(encoding.value_or(0)) + ", ours " +
               std::to_string(kViewFrameEncoding) + ")",
           Op::Hello);
    return DropPeer(peer.id);  // `peer` is gone after this
  }
  std::string chosen = region ? *region : std::string();
  if (chosen.empty()) {
    // Starts above any listed ping so that the first region is taken. The strict comparison keeps
    // the earlier region on a tie, and a region without a ping counts as 1000.
    int best = 1 << 30;
    for (const char* r : kRegions) {
      auto it = pings_.find(r);
      const int ping = it == pings_.end() ? 1000 : it->second;
      if (ping < best) {
        best = ping;
        chosen = r;
      }
    }
  } else if (!InRegionList(chosen)) {
    Refuse(peer, "unknown region", Op::Hello);
    return DropPeer(peer.id);  // `peer` is gone after this
  }
  if (nick && NickNameRefused(peer, *nick, Op::Hello)) return;
  // A second hello starts over: out of the room (the others see a leave) and the lobby.
  if (!peer.room.empty()) LeaveRoom(peer, true);
  peer.inLobby = false;
  peer.hello = true;
  // Version and region are part of what RoomKey builds, so they change only once the peer is out
  // of its old room and lobby.
  peer.version = *version;
  peer.nickName = nick ? *nick : std::string();
  peer.region = chosen;
  // The two arrays run in parallel: the ping at an index belongs to the region at the same index,
  // so both are filled in one loop.
  ObjectArray regions, pings;
  for (const char* r : kRegions) {
    regions.emplace_back(std::string(r));
    auto it = pings_.find(r);
    pings.emplace_back(static_cast<std::int32_t>(it == pings_.end() ? 1000 : it->second));
  }
  Message welcome(Op::Welcome);
  welcome.Set(Param::Region, Value(chosen));
  welcome.Set(Param::Regions, Value(std::move(regions)));
  welcome.Set(Param::Pings, Value(std::move(pings)));
  welcome.Set(Param::ServerTime, Value(now_));
  welcome.Set(Param::ClientTime, Value(m.Double(Param::ClientTime).value_or(0.0)));
  welcome.Set(Param::Encoding, Value(kViewFrameEncoding));
  Send(peer.id, welcome);
}

// Measures a proposed property table against the byte limits and returns the reason it does not
// fit, or an empty string. The caller has not stored the table yet, so a refusal needs no undoing.
std::string RoomServer::RoomPropertiesCap(const Room& room, const Hashtable& properties) const {
  const std::size_t total = EncodedSize(Value(properties));
  if (total > kMaxPropertyBytes) {
    return "room properties of " + std::to_string(total) + " bytes, more than " +
           std::to_string(kMaxPropertyBytes);
  }
  for (const std::string& key : room.lobbyKeys) {
    const Value* value = properties.Find(key);
    // A lobby key may be declared before it has a value. That passes here and is measured when a
    // later set brings the value.
    if (!value) continue;
    if (const std::size_t bytes = PayloadBytes(*value); bytes > kMaxLobbyValueBytes) {
      return "lobby-visible property " + Quoted(key) + " of " + std::to_string(bytes) + " bytes, more than " +
             std::to_string(kMaxLobbyValueBytes);
    }
  }
  return LobbyRowCap(room, properties);
}

// Builds the row as the lobby would see it with the proposed properties and measures that. The
// name, the keys and the values can each be within their own limits and still add up to too much.
std::string RoomServer::LobbyRowCap(const Room& room, const Hashtable& properties) const {
  if (const std::size_t bytes = EncodedSize(Value(RoomRowOf(room, properties, false)));
      bytes > kMaxLobbyRowBytes) {
    return "a lobby row of " + std::to_string(bytes) + " bytes, more than " +
           std::to_string(kMaxLobbyRowBytes);
  }
  return {};
}

// The room is put together in a local variable and enters rooms_ after the last check, so the
// refusals on the way leave no half-made room behind.
void RoomServer::HandleCreate(Peer& peer, const Message& m) {
  if (!peer.room.empty())
    return Fail(peer, Op::CreateRoom, ErrorCode::OperationNotAllowedInCurrentState, "Already in a room");
  // The log gets the exact sizes and the client a short answer. The refusal is counted here
  // because Fail does not count.
  auto tooLarge = [&](const std::string& why, const std::string& answer) {
    ++refused_;
    LogRefusal(peer.id, currentOp_, "refused a room of peer " + std::to_string(peer.id) + ": " + why);
    Fail(peer, Op::CreateRoom, ErrorCode::PropertiesTooLarge, answer);
  };
  std::string name = m.String(Param::RoomName) ? *m.String(Param::RoomName) : std::string();
  if (name.empty()) name = "room-" + std::to_string(++roomCounter_);
  if (name.size() > kMaxRoomNameBytes) {
    return tooLarge(
        "a name of " + std::to_string(name.size()) + " bytes, more than " + std::to_string(kMaxRoomNameBytes),
        "Room name too long");
  }
  // The key joins version, region and name, so rooms of one name can exist side by side in
  // different regions or game versions.
  const std::string key = RoomKey(peer.version, peer.region, name);
  if (rooms_.count(key))
    return Fail(peer, Op::CreateRoom, ErrorCode::GameIdAlreadyExists, "A room with that name already exists");
  Room room;
  room.version = peer.version;
  room.region = peer.region;
  room.name = name;
  const int max = m.Int(Param::MaxPlayers).value_or(0);
  // A missing, zero, negative or too large number all end up as the server's own maximum.
  room.maxPlayers = max <= 0 || max > kMaxPlayersPerRoom ? kMaxPlayersPerRoom : max;
  room.isOpen = m.Bool(Param::IsOpen).value_or(true);
  room.isVisible = m.Bool(Param::IsVisible).value_or(true);
  if (const Hashtable* props = m.Table(Param::Properties)) room.properties = *props;
  if (const ObjectArray* keys = m.Array(Param::LobbyKeys)) {
    std::set<std::string> distinct;
    for (const Value& k : *keys) {
      const std::string* s = k.As<std::string>();
      // Entries that are not strings and repeated names are passed over first, so they do not use
      // up any of the allowed lobby keys.
      if (!s || !distinct.insert(*s).second) continue;
      if (s->size() > kMaxLobbyKeyBytes) {
        return tooLarge("a lobby-visible property name of " + std::to_string(s->size()) +
                            " bytes, more than " + std::to_string(kMaxLobbyKeyBytes),
                        "Lobby-visible property name too long");
      }
      // Tested before the push, so exactly kMaxLobbyKeys names are accepted and the next distinct
      // one refuses the room.
      if (room.lobbyKeys.size() == kMaxLobbyKeys) {
        const std::string more = "more than " + std::to_string(kMaxLobbyKeys) + " lobby-visible properties";
        return tooLarge(more, "Too many lobby-visible properties");
      }
      room.lobbyKeys.push_back(*s);
    }
  }
  if (const std::string* password = m.String(Param::Password)) room.password = *password;
  // The lobby sees only whether there is a password, never the password.
  if (!room.password.empty()) {
    room.properties.Set(Value("password"), Value(kPasswordMarker));
  } else if (const Value* shown = room.properties.Find("password");
             shown && shown->As<std::string>() && !shown->As<std::string>()->empty()) {
    // A client may also give the password as a string property instead of the parameter. The text
    // is moved out to where joins are checked, and the marker takes its place before the
    // properties reach any other peer.
    room.password = *shown->As<std::string>();
    room.properties.Set(Value("password"), Value(kPasswordMarker));
  }
  // Everything is new here, so the same table serves as merged and incoming. It is checked after
  // the marker went in, because the marker can add a key.
  if (!PropertiesMisfit(room.properties, room.properties).empty())
    return Fail(peer, Op::CreateRoom, ErrorCode::InvalidOperation, "Room properties too large or too deep");
  if (const std::string cap = RoomPropertiesCap(room, room.properties); !cap.empty())
    return tooLarge(cap, "Room properties too large");
  Room& stored = rooms_.emplace(key, std::move(room)).first->second;
  // Entering follows at once, since a room without members breaks the rule that BrokenInvariant
  // checks. The stored room is passed because the local one has been moved from.
  EnterRoom(peer, stored, true);
}

void RoomServer::HandleJoin(Peer& peer, const Message& m, Op kind) {
  if (!peer.room.empty())
    return Fail(peer, kind, ErrorCode::OperationNotAllowedInCurrentState, "Already in a room");
  Room* room = nullptr;
  if (kind == Op::JoinRandom) {
    for (auto& [key, r] : rooms_) {
      // No draw takes place: the first room in iteration order that is open, visible, without a
      // password and not full is taken.
      if (Sees(peer, r) && r.isOpen && r.isVisible && r.password.empty() &&
          static_cast<int>(r.members.size()) < r.maxPlayers) {
        room = &r;
        break;
      }
    }
    if (!room) return Fail(peer, kind, ErrorCode::NoRandomMatchFound, "No match found");
  } else {
    const std::string* name = m.String(Param::RoomName);
    if (!name) return Refuse(peer, "join without a room name");
    auto it = rooms_.find(RoomKey(peer.version, peer.region, *name));
    if (it == rooms_.end()) return Fail(peer, kind, ErrorCode::GameDoesNotExist, "Game does not exist");
    room = &it->second;
    // Closed and full are answered before the password is looked at, so trying to join such a room
    // does not count as a guess.
    if (!room->isOpen) return Fail(peer, kind, ErrorCode::GameClosed, "Game closed");
    if (static_cast<int>(room->members.size()) >= room->maxPlayers)
      return Fail(peer, kind, ErrorCode::GameFull, "Game full");
    if (PasswordRefused(peer, it->first, *room, m, kind)) return;
  }
  EnterRoom(peer, *room, false);
}

// Wrong passwords are answered as such and never logged. They are counted per
// source address and room, so a new connection starts with its address's count; an
// address that guesses too often is answered the same way, unchecked, until its
// lock-out ends. A connection whose address is unknown counts on its own.
bool RoomServer::PasswordRefused(Peer& peer, const std::string& roomKey, const Room& room, const Message& m,
                                 Op kind) {
  if (room.password.empty()) return false;
  const std::string source = peer.address.empty() ? "peer " + std::to_string(peer.id) : peer.address;
  auto found = guesses_.find({source, roomKey});
  // While the lock lasts, even the right password is refused. These attempts are not counted, so
  // they do not prolong the lock.
  if (found != guesses_.end() && now_ < found->second.lockedUntil) {
    Fail(peer, kind, ErrorCode::PasswordMismatch, "Wrong password");
    return true;
  }
  const std::string* typed = m.String(Param::Password);
  if (typed && *typed == room.password) return false;
  // The record is made on a wrong guess alone; the lookup above uses find so that a correct join
  // leaves none behind.
  Guesses& guesses = guesses_[{source, roomKey}];
  // Times are appended in order, so the oldest is at the front and dropping from there leaves just
  // the guesses inside the window.
  while (!guesses.wrong.empty() && now_ - guesses.wrong.front() >= kPasswordGuessWindowSeconds)
    guesses.wrong.pop_front();
  guesses.wrong.push_back(now_);
  if (static_cast<int>(guesses.wrong.size()) >= kPasswordGuesses) {
    // Emptied when the lock begins, so that counting starts from zero once it ends.
    guesses.wrong.clear();
    guesses.lockedUntil = now_ + kPasswordLockoutSeconds;
    LogRefusal(peer.id, currentOp_,
               "peer " + std::to_string(peer.id) + " from " + Quoted(peer.address) + " gave " +
                   std::to_string(kPasswordGuesses) + " wrong passwords within " +
                   std::to_string(static_cast<int>(kPasswordGuessWindowSeconds)) + " s for room " +
                   Quoted(room.name) + "; its address's joins of the room are refused unchecked for " +
                   std::to_string(static_cast<int>(kPasswordLockoutSeconds)) + " s");
  }
  Fail(peer, kind, ErrorCode::PasswordMismatch, "Wrong password");
  return true;
}

void RoomServer::PruneGuesses() {
  if (guesses_.empty()) return;
  std::erase_if(guesses_, [&](const auto& entry) {
    const Guesses& g = entry.second;
    // The newest guess decides: while it still counts, the record is kept. A record goes when
    // neither a lock nor a counted guess remains.
    const bool counting = !g.wrong.empty() && now_ - g.wrong.back() < kPasswordGuessWindowSeconds;
    return now_ >= g.lockedUntil && !counting;
  });
}

// Makes the peer a member, then tells the newcomer about the room, replays what is cached, and
// tells the others. The membership is complete before the first message goes out, so the rows sent
// already include it.
void RoomServer::EnterRoom(Peer& peer, Room& room, bool created) {
  peer.inLobby = false;
  // Has to be the same key the room is stored under, since RoomOf finds the room again by it.
  peer.room = RoomKey(room.version, room.region, room.name);
  // The counter only goes up, so a number is not used again in this room. Together with appending
  // at the end, this keeps the members in actor order.
  peer.actor = room.nextActor++;
  peer.properties = {};
  room.members.push_back(peer.id);
  // A master of 0 means there is none yet, so whoever enters a new room first gets the role.
  if (room.master == 0) room.master = peer.actor;

  ObjectArray players;
  for (PeerId id : room.members) {
    if (const Peer* member = FindPeer(id)) players.emplace_back(PlayerRow(*member));
  }
  ObjectArray lobbyKeys;
  for (const std::string& k : room.lobbyKeys) lobbyKeys.emplace_back(k);
  Message joined(Op::Joined);
  joined.Set(Param::RoomName, Value(room.name))
      .Set(Param::MaxPlayers, Value(static_cast<std::int32_t>(room.maxPlayers)))
      .Set(Param::IsOpen, Value(room.isOpen))
      .Set(Param::IsVisible, Value(room.isVisible))
      .Set(Param::Properties, Value(room.properties))
      .Set(Param::LobbyKeys, Value(std::move(lobbyKeys)))
      .Set(Param::Players, Value(std::move(players)))
      .Set(Param::Master, Value(static_cast<std::int32_t>(room.master)))
      .Set(Param::Actor, Value(static_cast<std::int32_t>(peer.actor)))
      .Set(Param::Created, Value(created));
  // Goes out ahead of the cached messages below, so the newcomer knows its actor number and the
  // players before it meets their objects and calls.
  Send(peer.id, joined);
  // Late joiners get what the room keeps: objects, cached events and buffered calls, in order.
  for (const CacheEntry& entry : room.cache) Send(peer.id, entry.message);

  Message entered(Op::PlayerJoined);
  entered.Set(Param::Player, Value(PlayerRow(peer)));
  // The newcomer is left out, as its Joined message already lists it among the players.
  SendToRoom(room, entered, Delivery::Reliable, peer.id);
  // The player count is part of the lobby row. This only queues the change; the next flush sends
  // it.
  ListRoomChange(room, false);
  if (created) {
    LogActivity(peer, "room",
                "peer " + std::to_string(peer.id) + " made room " + Quoted(room.name) + " in region " +
                    Quoted(room.region) + " for " + std::to_string(room.maxPlayers) + " players" +
                    (room.password.empty() ? "" : ", with a password"));
  }
  LogActivity(peer, "join",
              "peer " + std::to_string(peer.id) + " joined room " + Quoted(room.name) + " as actor " +
                  std::to_string(peer.actor) + " (" + std::to_string(room.members.size()) + " in the room)");
}

// Undoes EnterRoom for one peer, clears what it left in the cache and hands on the master role.
// The room may be erased in here, so a caller must not use a Room reference it held before.
void RoomServer::LeaveRoom(Peer& peer, bool notifyPeer) {
  Room* room = RoomOf(peer);
  // The room and the actor number are both read before the fields are cleared, because everything
  // below still needs them.
  const int actor = peer.actor;
  peer.room.clear();
  peer.actor = 0;
  peer.properties = {};
  if (notifyPeer) Send(peer.id, Message(Op::LeftRoom));
  if (!room) return;
  std::erase(room->members, peer.id);
  LogActivity(peer, "leave",
              "peer " + std::to_string(peer.id) + " left room " + Quoted(room->name) + " (" +
                  std::to_string(room->members.size()) + " in the room)");
  // The leaver's objects, events and buffered calls all go, so players who join later are not sent
  // objects whose owner has left.
  std::erase_if(room->cache, [actor](const CacheEntry& e) { return e.sender == actor; });
  // Summed afresh after the erase, because CacheFits judges new entries by this total.
  room->cacheBytes = 0;
  for (const CacheEntry& e : room->cache) room->cacheBytes += e.bytes;
  if (room->members.empty()) {
    LogActivity(peer, "close", "room " + Quoted(room->name) + " closed: its last player left");
    // Must come before the erase, since the lobby's removal row is built from the room itself.
    ListRoomChange(*room, true);
    rooms_.erase(RoomKey(room->version, room->region, room->name));
    return;
  }
  Message left(Op::PlayerLeft);
  left.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  SendToRoom(*room, left, Delivery::Reliable);
  if (room->master == actor) {
    // The next actor after the leaver in the room's order, wrapping to the first.
    int next = 0;
    int first = 0;
    // Members are in actor order, so the first larger number is the next one. If 3 leaves 1 and 5,
    // then 5 takes over; if 5 leaves 1 and 3, nothing is larger and 1 does.
    for (PeerId id : room->members) {
      const Peer* member = FindPeer(id);
      if (!member) continue;
      if (first == 0) first = member->actor;
      if (member->actor > actor) {
        next = member->actor;
        break;
      }
    }
    if (next == 0) next = first;
    if (next != 0) SwitchMaster(*room, next);
  }
  ListRoomChange(*room, false);
}

// Sets the role and announces it to the whole room, the new master included. It checks nothing, so
// the caller must pass the number of a current member.
void RoomServer::SwitchMaster(Room& room, int actor) {
  room.master = actor;
  Message switched(Op::MasterChanged);
  switched.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  SendToRoom(room, switched, Delivery::Reliable);
}

bool RoomServer::LobbyVisibleChange(const Room& room, const Hashtable& changed) const {
  return std::any_of(room.lobbyKeys.begin(), room.lobbyKeys.end(),
                     [&](const std::string& key) { return changed.Find(key) != nullptr; });
}

// Applies a property change and the open and visible flags as one request. Every refusal comes
// before the first change to the room, so a refused request leaves the flags alone as well.
void RoomServer::HandleRoomProperties(Peer& peer, Room& room, const Message& m) {
  const Hashtable* props = m.Table(Param::Properties);
  const Hashtable* expected = m.Table(Param::Expected);
  // A malformed expectation is refused rather than ignored, as ignoring it would turn a
  // conditional set into an unconditional one.
  if (m.Has(Param::Expected) && !expected) return Refuse(peer, "expected values are not a table");
  if (props && props->Find(kRoomSceneKey) && peer.actor != room.master) {
    return Refuse(peer, "only the master sets the room's scene");
  }
  // A comparison that fails is a normal outcome: the asker alone is told, and it is not added to
  // the refused count.
  if (!ExpectationsHold(room.properties, expected)) {
    Message refused(Op::PropertiesRefused);
    refused.Set(Param::Message, Value("expected room properties did not match"));
    return Send(peer.id, refused);
  }
  Hashtable changed;
  if (props) {
    Hashtable incoming = *props;
    // In a room with a password, whatever a peer sends under this key is replaced by the marker,
    // so no text from it appears in the lobby. The password that joins are checked against stays
    // the same.
    if (!room.password.empty() && incoming.Find("password"))
      incoming.Set(Value("password"), Value(kPasswordMarker));
    // The merge runs on a copy, so the limits can be tested on the result while the room still
    // holds the old table.
    Hashtable merged = room.properties;
    changed = merged.Merge(incoming);
    if (const std::string misfit = PropertiesMisfit(merged, incoming); !misfit.empty()) {
      return Refuse(peer, "room properties too large or too deep: " + misfit, m.op,
                    ErrorCode::PropertiesTooLarge);
    }
    if (const std::string cap = RoomPropertiesCap(room, merged); !cap.empty())
      return Refuse(peer, cap, m.op, ErrorCode::PropertiesTooLarge);
    room.properties = std::move(merged);
  }
  Message update(Op::RoomPropertiesChanged);
  // Has to be asked before the next line moves `changed` into the message.
  bool listed = LobbyVisibleChange(room, changed);
  update.Set(Param::Properties, Value(std::move(changed)));
  if (auto open = m.Bool(Param::IsOpen)) {
    // A flag set to the value it already had does not trouble the lobby, though the members still
    // get the update.
    listed = listed || room.isOpen != *open;
    room.isOpen = *open;
    update.Set(Param::IsOpen, Value(*open));
  }
  if (auto visible = m.Bool(Param::IsVisible)) {
    listed = listed || room.isVisible != *visible;
    room.isVisible = *visible;
    update.Set(Param::IsVisible, Value(*visible));
  }
  SendToRoom(room, update, Delivery::Reliable);
  // The lobby hears of what its rows show, and of nothing else.
  if (listed) ListRoomChange(room, false);
}

void RoomServer::HandlePlayerProperties(Peer& peer, Room& room, const Message& m) {
  // Without an actor the sender means itself; otherwise the number is looked up among the members
  // of this room.
  const int actor = m.Int(Param::Actor).value_or(peer.actor);
  Peer* target = ActorPeer(room, actor);
  const Hashtable* props = m.Table(Param::Properties);
  const Hashtable* expected = m.Table(Param::Expected);
  if (!target || !props) return Refuse(peer, "player properties without a player or a table");
  if (!ExpectationsHold(target->properties, expected)) {
    Message refused(Op::PropertiesRefused);
    refused.Set(Param::Message, Value("expected player properties did not match"));
    return Send(peer.id, refused);
  }
  // As with the room's properties, a copy takes the merge and replaces the stored table only after
  // both limits have passed.
  Hashtable merged = target->properties;
  Hashtable changed = merged.Merge(*props);
  if (const std::string misfit = PropertiesMisfit(merged, *props); !misfit.empty()) {
    return Refuse(peer, "player properties too large or too deep: " + misfit, m.op,
                  ErrorCode::PropertiesTooLarge);
  }
  if (const std::size_t total = EncodedSize(Value(merged)); total > kMaxPropertyBytes) {
    return Refuse(peer,
                  "player properties of " + std::to_string(total) + " bytes, more than " +
                      std::to_string(kMaxPropertyBytes),
                  m.op, ErrorCode::PropertiesTooLarge);
  }
  target->properties = std::move(merged);
  Message update(Op::PlayerPropertiesChanged);
  update.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  update.Set(Param::Properties, Value(std::move(changed)));
  SendToRoom(room, update, Delivery::Reliable);
}

// Asks whether one more entry of this size can be kept, and sends the refusal itself when it
// cannot. Callers ask before anything is sent, so a refused request has reached nobody.
bool RoomServer::CacheFits(Peer& peer, const Room& room, Op kind, std::size_t bytes) {
  // The entry count must be below its limit because one is about to be added; the byte total
  // already includes the new entry and may reach its limit exactly.
  if (room.cache.size() < kMaxCacheEntries && room.cacheBytes + bytes <= kMaxCacheBytes) return true;
  Refuse(peer,
         "the room cache is full (" + std::to_string(room.cache.size()) + " entries, " +
             std::to_string(room.cacheBytes) + " bytes)",
         kind, ErrorCode::CacheFull);
  return false;
}

void RoomServer::HandleEvent(Peer& peer, Room& room, const Message& m) {
  const auto code = m.Int(Param::Code);
  // The code travels as one byte, so a value such as 256 is refused here instead of being cut to 0
  // by the cast below.
  if (!code || *code < 0 || *code > 255) return Refuse(peer, "event without a code");
  const bool reliable = m.Bool(Param::Reliable).value_or(true);
  // A fresh message is built rather than the peer's passed on, so that the sender and the time are
  // the server's own.
  Message out(Op::RaiseEvent);
  out.Set(Param::Code, Value(static_cast<std::uint8_t>(*code)));
  if (const Value* content = m.Get(Param::Content)) out.Set(Param::Content, *content);
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  // Encoded once: each receiver gets the same bytes, and their number is what the cache is
  // charged.
  const std::optional<ByteArray> frame = Encode(out);
  if (!frame) return;
  // A cached event the room cannot keep is refused whole, not sent uncached.
  const bool cached = m.Int(Param::Caching).value_or(0) == static_cast<int>(EventCaching::AddToRoomCache);
  if (cached && !CacheFits(peer, room, m.op, frame->size())) return;
  const Delivery delivery = reliable ? Delivery::Reliable : Delivery::Unreliable;
  // A list of actors takes precedence over the receiver group, while an empty list counts as none.
  // Numbers that are not in the room are passed over, and the sender may name itself.
  if (const ObjectArray* targets = m.Array(Param::Targets); targets && !targets->empty()) {
    std::set<int> named;  // an actor named twice still gets it once
    for (const Value& t : *targets) {
      if (const auto actor = IntOf(t)) named.insert(*actor);
    }
    for (int actor : named) {
      if (Peer* to = ActorPeer(room, actor)) SendFrame(to->id, *frame, delivery);
    }
  } else {
    // Any number other than the two named groups falls to the default, which is everybody but the
    // sender.
    switch (static_cast<ReceiverGroup>(m.Int(Param::Receivers).value_or(0))) {
      case ReceiverGroup::All:
        SendFrameToRoom(room, *frame, delivery);
        break;
      case ReceiverGroup::MasterClient:
        if (Peer* master = ActorPeer(room, room.master)) SendFrame(master->id, *frame, delivery);
        break;
      default:
        SendFrameToRoom(room, *frame, delivery, peer.id);
        break;
    }
  }
  if (cached) {
    // The view id 0 marks an entry tied to no object, so HandleDestroy leaves it; it goes when its
    // sender leaves. Late joiners get it whatever receivers were named.
    room.cache.push_back({peer.actor, 0, false, std::move(out), frame->size()});
    room.cacheBytes += frame->size();
  }
}

void RoomServer::HandleRpc(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const std::string* method = m.String(Param::Method);
  const auto target = m.Int(Param::RpcTarget);
  // The target is tested against 0 to 4 before it is cast to RpcTarget below.
  if (!viewId || !method || !target || *target < 0 || *target > 4)
    return Refuse(peer, "malformed remote call");
  // With 1000 ids per actor, view 2003 belongs to actor 2, and nobody else may call through it. A
  // scene view has owner 0 and is open to any member.
  if (ViewOwner(*viewId) != 0 && ViewOwner(*viewId) != peer.actor) {
    return Refuse(peer, "remote call through view " + std::to_string(*viewId) + " from actor " +
                            std::to_string(peer.actor) + ", not its owner");
  }
  Message out(Op::Rpc);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Method, Value(*method));
  // Missing arguments, or ones that are not an array, become an empty array, so receivers always
  // find one.
  out.Set(Param::Args, m.Array(Param::Args) ? Value(*m.Array(Param::Args)) : Value(ObjectArray{}));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  const std::optional<ByteArray> frame = Encode(out);
  if (!frame) return;
  const auto t = static_cast<RpcTarget>(*target);
  const bool buffered = t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered;
  // Asked before sending: otherwise the present players would run a buffered call that later ones
  // never get.
  if (buffered && !CacheFits(peer, room, m.op, frame->size())) return;
  switch (t) {
    case RpcTarget::All:
    case RpcTarget::AllBuffered:
      SendFrameToRoom(room, *frame, Delivery::Reliable);
      break;
    case RpcTarget::MasterClient:
      if (Peer* master = ActorPeer(room, room.master)) SendFrame(master->id, *frame);
      break;
    default:
      SendFrameToRoom(room, *frame, Delivery::Reliable, peer.id);
      break;
  }
  if (buffered) {
    // The view id is kept with the call so that destroying the object can remove it from the cache
    // too.
    room.cache.push_back({peer.actor, *viewId, false, std::move(out), frame->size()});
    room.cacheBytes += frame->size();
  }
}

void RoomServer::HandleInstantiate(Peer& peer, Room& room, const Message& m) {
  const std::string* path = m.String(Param::Path);
  const ObjectArray* ids = m.Array(Param::ViewIds);
  if (!path || !ids || ids->empty() || !m.Vector(Param::Position) || !m.Quaternion(Param::Rotation)) {
    return Refuse(peer, "malformed instantiation");
  }
  std::set<int> distinct;
  for (const Value& id : *ids) {
    const auto v = IntOf(id);
    // Scene ids fail this as well, since their owner is 0 and members have numbers above that.
    if (!v || ViewOwner(*v) != peer.actor)
      return Refuse(peer, "instantiation with a view id outside the sender's range");
    if (!distinct.insert(*v).second)
      return Refuse(peer, "instantiation that names view id " + std::to_string(*v) + " twice");
  }
  // The whole message is copied, so path, position, rotation and group pass through as they came,
  // with the sender and time added by the server.
  Message out = m;
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  const std::optional<ByteArray> frame = Encode(out);
  if (!frame || !CacheFits(peer, room, m.op, frame->size())) return;
  SendFrameToRoom(room, *frame, Delivery::Reliable, peer.id);
  // The first view id stands for the object, and HandleDestroy finds it by that one. `ids` points
  // into `m`, not into `out`, so the move does not disturb it, and the loop above has shown that
  // the id converts.
  room.cache.push_back({peer.actor, *IntOf(ids->front()), true, std::move(out), frame->size()});
  room.cacheBytes += frame->size();
}

void RoomServer::HandleDestroy(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  if (!viewId) return Refuse(peer, "destroy without a view id");
  // Objects are found by their first view id alone; naming another of their views counts as
  // unknown.
  auto it = std::find_if(room.cache.begin(), room.cache.end(),
                         [&](const CacheEntry& e) { return e.instantiation && e.viewId == *viewId; });
  if (it == room.cache.end()) return Refuse(peer, "destroy of an unknown object");
  if (it->sender != peer.actor && peer.actor != room.master)
    return Refuse(peer, "destroy of another player's object");
  // Buffered calls through any of the object's views go with it.
  std::set<int> views{*viewId};
  if (const ObjectArray* ids = it->message.Array(Param::ViewIds)) {
    for (const Value& id : *ids) {
      if (const auto v = IntOf(id)) views.insert(*v);
    }
  }
  // The view ids were copied out above, because the entry and its message end here.
  room.cache.erase(it);
  // Buffered calls alone are removed; the test on `instantiation` keeps other objects in the
  // cache.
  std::erase_if(room.cache, [&](const CacheEntry& e) { return !e.instantiation && views.count(e.viewId); });
  room.cacheBytes = 0;
  for (const CacheEntry& e : room.cache) room.cacheBytes += e.bytes;
  Message out(Op::Destroy);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  SendToRoom(room, out, Delivery::Reliable, peer.id);
}

void RoomServer::HandleViewData(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const ByteArray* data = m.Bytes(Param::Data);
  if (!viewId || !data) return Refuse(peer, "malformed view message");
  // View 3007 is driven by actor 3, while view 5 belongs to the scene and is driven by whoever is
  // master now.
  const int controller = ViewOwner(*viewId) != 0 ? ViewOwner(*viewId) : room.master;
  if (controller != peer.actor) {
    // Counted and logged but not answered, unlike other refusals. After a change of master, frames
    // of the old one can still be on their way.
    ++refused_;
    LogRefusal(peer.id, currentOp_,
               "refused view " + std::to_string(*viewId) + " from actor " + std::to_string(peer.actor) +
                   ", not its controller");
    return;
  }
  Message out(Op::ViewData);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Data, Value(*data));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  if (const Value* layout = m.Get(Param::Layout)) out.Set(Param::Layout, *layout);
  // View data defaults to unreliable, whereas an event without this parameter goes reliably.
  // Nothing is cached, so a late joiner waits for the next one.
  const bool reliable = m.Bool(Param::Reliable).value_or(false);
  SendToRoom(room, out, reliable ? Delivery::Reliable : Delivery::Unreliable, peer.id);
}

// The answer to a create or join that did not work out. It neither counts nor logs; callers that
// want that do it themselves.
void RoomServer::Fail(Peer& peer, Op kind, short code, const std::string& message) {
  Message failed(Op::JoinFailed);
  failed.Set(Param::Kind, Value(static_cast<std::uint8_t>(kind)));
  failed.Set(Param::ReturnCode, Value(static_cast<std::int32_t>(code)));
  failed.Set(Param::Message, Value(message));
  Send(peer.id, failed);
}

// Counts, logs and answers a refused request. The text in `why` goes to the peer as well as to the
// log, so it must hold nothing the peer should not read.
void RoomServer::Refuse(Peer& peer, const std::string& why, Op kind, short code) {
  ++refused_;
  LogRefusal(peer.id, currentOp_, "refused a request of peer " + std::to_string(peer.id) + ": " + why);
  Message refused(Op::Refused);
  refused.Set(Param::Kind, Value(static_cast<std::uint8_t>(kind)));
  refused.Set(Param::Message, Value(why));
  // Code 0 means no particular error, and the parameter is then left out instead of being sent as
  // 0.
  if (code != 0) refused.Set(Param::ReturnCode, Value(static_cast<std::int32_t>(code)));
  Send(peer.id, refused);
}

// Turns an encoding error into an empty result and a log line. Callers have to test the result,
// and simply do not send when it is empty.
std::optional<ByteArray> RoomServer::Encode(const Message& message) {
  try {
    return EncodeMessage(message);
  } catch (const std::exception& e) {
    // What a peer sent must never stop the server; the message is lost, the room goes on.
    LogRefusal(
        0, static_cast<int>(message.op),
        std::string("dropped an outgoing ") + ToString(message.op) + " that cannot be encoded: " + e.what());
    return std::nullopt;
  }
}

void RoomServer::Send(PeerId peer, const Message& message, Delivery delivery) {
  if (const std::optional<ByteArray> frame = Encode(message)) transport_.Send(peer, *frame, delivery);
}

void RoomServer::SendFrame(PeerId peer, const ByteArray& frame, Delivery delivery) {
  transport_.Send(peer, frame, delivery);
}

// Encodes once for the whole room, and a message that cannot be encoded reaches no member at all.
void RoomServer::SendToRoom(const Room& room, const Message& message, Delivery delivery, PeerId except) {
  if (const std::optional<ByteArray> frame = Encode(message)) SendFrameToRoom(room, *frame, delivery, except);
}

void RoomServer::SendFrameToRoom(const Room& room, const ByteArray& frame, Delivery delivery, PeerId except) {
  for (PeerId id : room.members) {
    if (id != except) transport_.Send(id, frame, delivery);
  }
}

// Visibility alone decides. A closed or full room stays in the list, and its row shows that state.
bool RoomServer::Listed(const Room& room) const { return room.isVisible; }

Hashtable RoomServer::RoomRow(const Room& room, bool removed) const {
  return RoomRowOf(room, room.properties, removed);
}

// Takes the properties apart from the room so that LobbyRowCap can measure a table that is not
// stored yet. The keys are parameter codes, as in a message.
Hashtable RoomServer::RoomRowOf(const Room& room, const Hashtable& properties, bool removed) {
  Hashtable row;
  row.Set(Value(static_cast<std::uint8_t>(Param::RoomName)), Value(room.name));
  row.Set(Value(static_cast<std::uint8_t>(Param::PlayerCount)),
          Value(static_cast<std::int32_t>(room.members.size())));
  row.Set(Value(static_cast<std::uint8_t>(Param::MaxPlayers)),
          Value(static_cast<std::int32_t>(room.maxPlayers)));
  row.Set(Value(static_cast<std::uint8_t>(Param::IsOpen)), Value(room.isOpen));
  row.Set(Value(static_cast<std::uint8_t>(Param::IsVisible)), Value(room.isVisible));
  row.Set(Value(static_cast<std::uint8_t>(Param::Removed)), Value(removed));
  Hashtable visible;
  // Only the properties named as lobby keys go into the row; the rest stay among the members.
  for (const std::string& key : room.lobbyKeys) {
    if (const Value* v = properties.Find(key)) visible.Set(Value(key), *v);
  }
  row.Set(Value(static_cast<std::uint8_t>(Param::Properties)), Value(std::move(visible)));
  return row;
}

Hashtable RoomServer::PlayerRow(const Peer& peer) const {
  Hashtable row;
  row.Set(Value(static_cast<std::uint8_t>(Param::Actor)), Value(static_cast<std::int32_t>(peer.actor)));
  row.Set(Value(static_cast<std::uint8_t>(Param::NickName)), Value(peer.nickName));
  row.Set(Value(static_cast<std::uint8_t>(Param::Properties)), Value(peer.properties));
  return row;
}

// Notes that a room's row may have changed, or that the room is going. Nothing is sent here; the
// keys form a set, so ten changes between two flushes become one row.
void RoomServer::ListRoomChange(const Room& room, bool removed) {
  const std::string key = RoomKey(room.version, room.region, room.name);
  if (!removed) {
    lobbyChanges_.insert(key);
    return;
  }
  lobbyChanges_.erase(key);
  // Only a room the lobby was shown is taken off its list.
  if (room.listedRow.empty()) return;
  // Built now, because the caller erases the room right after and the flush could not look it up
  // any more.
  Hashtable row = RoomRow(room, true);
  const std::size_t bytes = EncodedSize(Value(row));
  removedRows_[key] = RemovedRow{room.version, room.region, ListRow{Value(std::move(row)), bytes}};
}

// Sends the queued changes to the peers in the lobby, grouped by version and region so that each
// sees only its own rooms.
void RoomServer::FlushLobbyChanges() {
  if (lobbyChanges_.empty() && removedRows_.empty()) return;
  // Rows by what sees them (game version and region).
  std::map<std::pair<std::string, std::string>, std::vector<ListRow>> changed;
  for (auto& [key, removed] : removedRows_) {
    if (rooms_.count(key)) continue;  // made again since: its new row replaces it
    changed[{removed.version, removed.region}].push_back(std::move(removed.row));
  }
  removedRows_.clear();
  for (const std::string& key : lobbyChanges_) {
    auto it = rooms_.find(key);
    if (it == rooms_.end()) continue;
    Room& room = it->second;
    const bool listed = Listed(room);
    if (!listed && room.listedRow.empty()) continue;  // never shown, still hidden
    // A room that was shown and is now hidden goes out as a removed row, which makes the clients
    // take it off.
    Value row(RoomRow(room, !listed));
    std::optional<ByteArray> bytes = EncodeValue(row);
    // Compared with the bytes last shown, so changes that cancel out, such as a player who joins
    // and leaves between two flushes, send nothing.
    if (!bytes || *bytes == room.listedRow) continue;  // what the lobby shows did not change
    // Read before the next line moves the bytes away.
    const std::size_t size = bytes->size();
    room.listedRow = listed ? std::move(*bytes) : ByteArray{};
    changed[{room.version, room.region}].push_back(ListRow{std::move(row), size});
  }
  lobbyChanges_.clear();
  for (const auto& [scope, rows] : changed) {
    std::vector<PeerId> to;
    for (const auto& [id, peer] : peers_) {
      if (peer.inLobby && peer.version == scope.first && peer.region == scope.second) to.push_back(id);
    }
    if (!to.empty()) SendRowPages(rows, to);
  }
}

void RoomServer::SendRowPages(const std::vector<ListRow>& rows, const std::vector<PeerId>& to) {
  // A frame is the operation's header, the rooms parameter and an array of the
  // rows, so pages are cut by the rows' own encoded sizes.
  std::size_t at = 0;
  while (at < rows.size()) {
    ObjectArray page;
    std::size_t bytes = 0;
    // With a page limit of 1000, three rows of 400 bytes give a page of two and a page of one. A
    // row larger than the limit still goes alone, because an empty page takes any row, so the loop
    // moves on.
    while (at < rows.size() && (page.empty() || bytes + rows[at].bytes <= kRoomListPageBytes)) {
      bytes += rows[at].bytes;
      page.push_back(rows[at].value);
      ++at;
    }
    Message list(Op::RoomList);
    list.Set(Param::Rooms, Value(std::move(page)));
    const std::optional<ByteArray> frame = Encode(list);
    // The index is already past these rows, so a page that cannot be encoded is skipped and not
    // tried again.
    if (!frame) continue;
    for (PeerId id : to) transport_.Send(id, *frame, Delivery::Reliable);
  }
}

void RoomServer::SendRoomList(Peer& peer) {
  std::vector<ListRow> rows;
  for (const auto& [key, room] : rooms_) {
    if (!Sees(peer, room) || !Listed(room)) continue;
    Value row(RoomRow(room, false));
    const std::size_t bytes = EncodedSize(row);
    rows.push_back(ListRow{std::move(row), bytes});
  }
  // An empty list is still sent, so that the client can tell "no rooms" from a list that has not
  // arrived.
  if (rows.empty()) {
    Message list(Op::RoomList);
    list.Set(Param::Rooms, Value(ObjectArray{}));
    return Send(peer.id, list);
  }
  SendRowPages(rows, {peer.id});
}

RoomServer::Peer* RoomServer::FindPeer(PeerId id) {
  auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : &it->second;
}

const RoomServer::Peer* RoomServer::FindPeer(PeerId id) const {
  auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : &it->second;
}

// Actor numbers count within one room, so the search goes through its members. Null means that
// nobody there has the number, even if another room does.
RoomServer::Peer* RoomServer::ActorPeer(const Room& room, int actor) {
  for (PeerId id : room.members) {
    Peer* p = FindPeer(id);
    if (p && p->actor == actor) return p;
  }
  return nullptr;
}

// Null covers both a peer in no room and a peer whose key no longer leads to one; RepairRooms uses
// the second case to find such peers.
RoomServer::Room* RoomServer::RoomOf(const Peer& peer) {
  if (peer.room.empty()) return nullptr;
  auto it = rooms_.find(peer.room);
  return it == rooms_.end() ? nullptr : &it->second;
}

}  // namespace tarn::platform::mp
