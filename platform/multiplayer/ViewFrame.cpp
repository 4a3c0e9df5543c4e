/*
 * Packs a ViewData message into a compact binary frame and reads it back, and strips or restores
 * the type tags of records with a declared layout. The two jobs are separate: the frame functions
 * carry the record as opaque bytes plus a layout code, and do not pack or unpack it themselves.
 * Encoding throws on a message it cannot express, while decoding and the record functions return
 * empty on bad input. Layout codes, packing and unpacking all rest on the same table of fixed
 * sizes.
 */
#include "platform/multiplayer/ViewFrame.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace tarn::platform::mp {

namespace {

constexpr std::uint8_t kReliable = 0x80;
constexpr std::uint8_t kStamped = 0x40;
constexpr std::uint8_t kLayoutMask = 0x3F;
// The parameters a view frame carries.
constexpr Param kCarried[] = {Param::ViewId, Param::Data,       Param::Reliable,
                              Param::Sender, Param::ServerTime, Param::Layout};

// Payload bytes of a fixed-size tag; 0 for one of no fixed size.
std::size_t FixedSize(Tag tag) {
  switch (tag) {
    case Tag::Bool:
    case Tag::Byte:
      return 1;
    case Tag::Int32:
    case Tag::Float:
      return 4;
    case Tag::Int64:
    case Tag::Double:
      return 8;
    case Tag::Vector3:
      return 12;
    case Tag::Quaternion:
      return 16;
    default:
      return 0;
  }
}

void PutVarint(Writer& w, std::uint32_t v) {
  // Seven bits go out at a time, lowest first, with the high bit set while more follow. 300 is
  // written as 0xAC 0x02: the cast keeps the low byte of 0x1AC, then 300 >> 7 leaves 2.
  while (v >= 0x80) {
    w.PutU8(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  w.PutU8(static_cast<std::uint8_t>(v));
}

// Canonical only: at most five bytes, no bits past 32, no needless trailing group.
bool TakeVarint(Reader& r, std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 5; ++i) {
    std::uint8_t b = 0;
    if (!r.TakeU8(b)) return false;
    // The fifth byte supplies bits 28 to 31, so just its low four bits may be set. This also
    // refuses a continuation bit there.
    if (i == 4 && b > 0x0F) return false;
    out |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    // A final zero byte after the first adds nothing: 0x80 0x00 would be a second spelling of 0,
    // so it is refused.
    if ((b & 0x80) == 0) return i == 0 || b != 0;
  }
  return false;
}

// Ids cross as their 32-bit pattern, so a negative one survives the trip: -1 becomes 0xFFFFFFFF,
// takes five bytes and comes back as -1.
std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::int32_t Signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

std::uint8_t RecordLayoutCode(std::span<const Tag> layout) {
  if (layout.empty()) return 0;
  // FNV-1a over the tags, folded into 1..63.
  std::uint32_t hash = 2166136261u;
  for (Tag tag : layout) {
    if (FixedSize(tag) == 0) return 0;
    hash = (hash ^ static_cast<std::uint8_t>(tag)) * 16777619u;
  }
  hash ^= static_cast<std::uint32_t>(layout.size());
  // The remainder is 0 to 62, so adding 1 gives 1 to 63. That fits the six layout bits of the form
  // byte and leaves 0 to mean no layout.
  return static_cast<std::uint8_t>(hash % 63u + 1u);
}

std::optional<ByteArray> PackRecord(std::span<const std::uint8_t> tagged, std::span<const Tag> layout) {
  if (RecordLayoutCode(layout) == 0) return std::nullopt;
  ByteArray packed;
  packed.reserve(tagged.size());
  std::size_t at = 0;
  for (Tag tag : layout) {
    const std::size_t size = FixedSize(tag);
    // The order matters: the first test keeps the tag read in range and stops the subtraction from
    // wrapping. For a Bool and an Int32, 7 tagged bytes (1+1 and 1+4) become 5 packed ones.
    if (at >= tagged.size() || tagged[at] != static_cast<std::uint8_t>(tag) || tagged.size() - at - 1 < size)
      return std::nullopt;
    packed.insert(packed.end(), tagged.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  tagged.begin() + static_cast<std::ptrdiff_t>(at + 1 + size));
    at += 1 + size;
  }
  // Bytes left over mean the record holds more than the layout names, so it is not packed.
  if (at != tagged.size()) return std::nullopt;
  return packed;
}

std::optional<ByteArray> UnpackRecord(std::span<const std::uint8_t> packed, std::span<const Tag> layout) {
  if (RecordLayoutCode(layout) == 0) return std::nullopt;
  std::size_t total = 0;
  for (Tag tag : layout) total += FixedSize(tag);
  // The exact size check is what keeps the slices below in range. A Vector3 and a Quaternion need
  // 28 bytes here and come out as 30 with their tags.
  if (packed.size() != total) return std::nullopt;
  ByteArray tagged;
  tagged.reserve(total + layout.size());
  std::size_t at = 0;
  for (Tag tag : layout) {
    const std::size_t size = FixedSize(tag);
    tagged.push_back(static_cast<std::uint8_t>(tag));
    tagged.insert(tagged.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                  packed.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return tagged;
}

ByteArray EncodeViewFrame(const Message& message) {
  auto refuse = [](const char* why) { return std::invalid_argument(std::string("view frame: ") + why); };
  // A parameter with no place in the frame is refused rather than silently lost on the way.
  for (const Value& key : message.params.keys()) {
    const std::optional<int> code = IntOf(key);
    bool carried = false;
    for (Param p : kCarried) carried = carried || (code && *code == static_cast<int>(p));
    if (!carried) throw refuse("a parameter the frame does not carry");
  }
  const std::optional<int> viewId = message.Int(Param::ViewId);
  const ByteArray* data = message.Bytes(Param::Data);
  if (!viewId || data == nullptr) throw refuse("no view id or no record");
  // The raw values are fetched beside the typed ones to tell an absent parameter, which is
  // allowed, from one present with the wrong type, which is refused below.
  const Value* reliableValue = message.Get(Param::Reliable);
  const Value* senderValue = message.Get(Param::Sender);
  const Value* timeValue = message.Get(Param::ServerTime);
  const Value* layoutValue = message.Get(Param::Layout);
  const std::optional<bool> reliable = message.Bool(Param::Reliable);
  const std::optional<int> sender = message.Int(Param::Sender);
  const std::optional<double> time = message.Double(Param::ServerTime);
  const std::uint8_t* layout = layoutValue ? layoutValue->As<std::uint8_t>() : nullptr;
  if ((reliableValue && !reliable) || (senderValue && !sender) || (timeValue && !time) ||
      (layoutValue && !layout))
    throw refuse("a parameter of another type");
  // A code of 0 would read back as no layout, and one above 63 would spill into the stamped and
  // reliable bits.
  if (layout != nullptr && (*layout == 0 || *layout > kLayoutMask)) throw refuse("no layout code");
  const bool stamped = senderValue != nullptr || timeValue != nullptr;

  Writer w;
  // 20 is the most the header can take: operation and form bytes, two ids of up to five bytes each
  // and an eight-byte time.
  w.Reserve(data->size() + 20);
  w.PutU8(static_cast<std::uint8_t>(Op::ViewData));
  std::uint8_t form = layout != nullptr ? *layout : 0;
  if (reliable.value_or(false)) form |= kReliable;
  if (stamped) form |= kStamped;
  w.PutU8(form);
  PutVarint(w, Bits(*viewId));
  if (stamped) {
    PutVarint(w, Bits(sender.value_or(0)));
    w.PutU64(std::bit_cast<std::uint64_t>(time.value_or(0.0)));
  }
  w.PutRaw(*data);
  return w.Take();
}

std::optional<Message> DecodeViewFrame(std::span<const std::uint8_t> frame, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Message> {
    if (error) *error = "view frame: " + std::move(why);
    return std::nullopt;
  };
  Reader r(frame);
  std::uint8_t op = 0, form = 0;
  if (!r.TakeU8(op) || op != static_cast<std::uint8_t>(Op::ViewData)) return fail("not a view frame");
  if (!r.TakeU8(form)) return fail("truncated at byte 1");
  std::uint32_t viewId = 0;
  if (!TakeVarint(r, viewId)) return fail("no view id at byte 2");
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(Signed(viewId)));
  if ((form & kStamped) != 0) {
    std::uint32_t sender = 0;
    std::uint64_t timeBits = 0;
    if (!TakeVarint(r, sender)) return fail("no sender at byte " + std::to_string(r.offset()));
    if (!r.TakeU64(timeBits)) return fail("no server time at byte " + std::to_string(r.offset()));
    const double time = std::bit_cast<double>(timeBits);
    // The eight bytes can spell any double, so NaN and infinity are stopped here before they reach
    // the message.
    if (!std::isfinite(time)) return fail("a server time that is no finite number");
    m.Set(Param::Sender, Value(Signed(sender))).Set(Param::ServerTime, Value(time));
  }
  // The record is the rest; an empty one holds no values (its reader judges that).
  std::span<const std::uint8_t> record;
  if (!r.TakeRaw(r.remaining(), record)) return fail("no record");
  // The record is copied out, so the message does not depend on the frame's buffer.
  m.Set(Param::Data, Value(ByteArray(record.begin(), record.end())));
  // Reliable is set just when true; a message encoded with an explicit false comes back without
  // the parameter.
  if ((form & kReliable) != 0) m.Set(Param::Reliable, Value(true));
  // The masked value is narrowed to a byte first, so the Value holds the type EncodeViewFrame
  // requires of a layout code.
  if (const std::uint8_t layout = form & kLayoutMask; layout != 0) m.Set(Param::Layout, Value(layout));
  return m;
}

}  // namespace tarn::platform::mp
