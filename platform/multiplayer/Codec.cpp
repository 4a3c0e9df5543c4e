/*
 * Writes a Value by visiting its variant and recursing into containers, and reads one back by
 * switching on the tag byte. The writer, the reader and EncodedSize each spell out the same
 * layouts, so a change to one needs the others changed too. Reader methods share a position, a
 * memory budget and the first error, and each step returns false once something has failed. A
 * claimed count is checked against the bytes left, then charged to the budget, and only then
 * allocated for. Encode and Decode wrap a fresh Writer or Reader around a single value.
 */
#include "platform/multiplayer/Codec.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>

#include "engine/text/EnumNames.h"
#include "engine/text/Utf8.h"

namespace tarn::platform::mp {

namespace {

constexpr std::uint8_t TagByte(Tag tag) { return static_cast<std::uint8_t>(tag); }

bool IsKeyTag(std::uint8_t tag) {
  // Casting a byte that names no Tag is well defined because the enum has a fixed underlying type;
  // such a byte reaches the default.
  switch (static_cast<Tag>(tag)) {
    case Tag::Bool:
    case Tag::Byte:
    case Tag::Int32:
    case Tag::Int64:
    case Tag::String:
      return true;
    default:
      return false;
  }
}

// Up to this many keys a table is checked for repeats by comparing values; above
// it, by hashing the keys' bytes.
constexpr std::uint32_t kScannedKeys = 16;
// What the key index of a larger table takes per key: a node (the key's bytes as a
// view, its hash and a link) and a bucket, rounded up for the allocator's own words.
constexpr std::size_t kSeenKeyBytes = 64;
// Text up to this long lives inside the string object itself (libstdc++, libc++ alike).
constexpr std::size_t kInlineStringBytes = 15;

// Copies the bits rather than converting the number, so -0.0 and NaN payloads survive a round
// trip.
std::uint32_t FloatBits(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t DoubleBits(double v) { return std::bit_cast<std::uint64_t>(v); }

}  // namespace

// A kind without a row here reads as "unknown error", so a new kind needs a row.
std::string_view ToString(DecodeErrorKind kind) {
  static constexpr engine::EnumName<DecodeErrorKind> kNames[] = {
      {DecodeErrorKind::None, "no error"},
      {DecodeErrorKind::Truncated, "truncated"},
      {DecodeErrorKind::UnknownTag, "unknown tag"},
      {DecodeErrorKind::InvalidBool, "invalid bool"},
      {DecodeErrorKind::CountTooLarge, "count too large"},
      {DecodeErrorKind::TooDeep, "nested too deeply"},
      {DecodeErrorKind::DuplicateKey, "duplicate key"},
      {DecodeErrorKind::InvalidUtf8, "invalid UTF-8"},
      {DecodeErrorKind::TrailingBytes, "trailing bytes"},
      {DecodeErrorKind::InvalidKey, "invalid key"},
      {DecodeErrorKind::TooLarge, "decoded size too large"},
  };
  return engine::EnumNameOr(kind, kNames, "unknown error");
}

std::string DecodeError::Describe() const {
  return std::string(ToString(kind)) + " at byte " + std::to_string(offset);
}

bool IsValidUtf8(std::string_view text) { return engine::utf8::IsValid(text); }

// --- Writer -----------------------------------------------------------------

void Writer::PutU16(std::uint16_t v) {
  buffer_.push_back(static_cast<std::uint8_t>(v >> 8));
  buffer_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::PutU32(std::uint32_t v) {
  // The shift is signed so that it can reach -8 and end the loop. 0x01020304 is written as 01 02
  // 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) buffer_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Writer::PutU64(std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) buffer_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Writer::PutRaw(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Lengths and counts are four bytes on the wire, so a larger size is refused rather than cut to
// its low 32 bits. The tag is already in the buffer when this throws; Write takes it back out.
void Writer::PutCount(std::size_t count) {
  if (count > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("value too large to encode");
  PutU32(static_cast<std::uint32_t>(count));
}

void Writer::WriteBool(bool v) {
  PutU8(TagByte(Tag::Bool));
  PutU8(v ? 1 : 0);
}

void Writer::WriteByte(std::uint8_t v) {
  PutU8(TagByte(Tag::Byte));
  PutU8(v);
}

void Writer::WriteInt32(std::int32_t v) {
  PutU8(TagByte(Tag::Int32));
  // The cast wraps modulo 2^32, so -1 becomes FF FF FF FF, and the reader's cast back restores the
  // sign.
  PutU32(static_cast<std::uint32_t>(v));
}

void Writer::WriteInt64(std::int64_t v) {
  PutU8(TagByte(Tag::Int64));
  PutU64(static_cast<std::uint64_t>(v));
}

void Writer::WriteFloat(float v) {
  PutU8(TagByte(Tag::Float));
  PutU32(FloatBits(v));
}

void Writer::WriteDouble(double v) {
  PutU8(TagByte(Tag::Double));
  PutU64(DoubleBits(v));
}

void Writer::WriteString(std::string_view v) {
  PutU8(TagByte(Tag::String));
  PutCount(v.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(v.data());
  buffer_.insert(buffer_.end(), data, data + v.size());
}

void Writer::WriteVector3(const glm::vec3& v) {
  PutU8(TagByte(Tag::Vector3));
  PutU32(FloatBits(v.x));
  PutU32(FloatBits(v.y));
  PutU32(FloatBits(v.z));
}

// The wire order is x, y, z, w, which the reader must follow although the glm constructor takes w
// first.
void Writer::WriteQuaternion(const glm::quat& v) {
  PutU8(TagByte(Tag::Quaternion));
  PutU32(FloatBits(v.x));
  PutU32(FloatBits(v.y));
  PutU32(FloatBits(v.z));
  PutU32(FloatBits(v.w));
}

void Writer::WriteBytes(std::span<const std::uint8_t> v) {
  PutU8(TagByte(Tag::ByteArray));
  PutCount(v.size());
  PutRaw(v);
}

void Writer::WriteCustom(std::uint8_t code, std::span<const std::uint8_t> body) {
  PutU8(TagByte(Tag::Custom));
  PutU8(code);
  PutCount(body.size());
  PutRaw(body);
}

// A value that cannot be encoded leaves the buffer as it was.
void Writer::Write(const Value& value) {
  // Values written by earlier calls lie before this mark and survive the rollback.
  const std::size_t start = buffer_.size();
  try {
    WriteAt(value, 0);
  } catch (...) {
    buffer_.resize(start);
    throw;
  }
}

// depth is the number of containers around this value, 0 for the outermost one, and only
// containers test it.
void Writer::WriteAt(const Value& value, int depth) {
  // A type added to the variant but not handled here falls through to the last branch and fails
  // its static_assert, so the omission stops the build.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          WriteNull();
        } else if constexpr (std::is_same_v<T, bool>) {
          WriteBool(v);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          WriteByte(v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          WriteInt32(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          WriteInt64(v);
        } else if constexpr (std::is_same_v<T, float>) {
          WriteFloat(v);
        } else if constexpr (std::is_same_v<T, double>) {
          WriteDouble(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          WriteString(v);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          WriteVector3(v);
        } else if constexpr (std::is_same_v<T, glm::quat>) {
          WriteQuaternion(v);
        } else if constexpr (std::is_same_v<T, ByteArray>) {
          WriteBytes(v);
        } else if constexpr (std::is_same_v<T, CustomValue>) {
          WriteCustom(v.code, v.body);
        } else {
          // Containers: the peer refuses what is nested too deeply, so refuse it here.
          if (depth + 1 > MaxDepth) throw std::invalid_argument("value nested too deeply to encode");
          if constexpr (std::is_same_v<T, ObjectArray>) {
            PutU8(TagByte(Tag::ObjectArray));
            PutCount(v.size());
            for (const Value& item : v) WriteAt(item, depth + 1);
          } else {
            static_assert(std::is_same_v<T, Hashtable>);
            // Checked here because ReadTable refuses a table above the same cap.
            if (v.size() > MaxTableEntries) throw std::invalid_argument("property table too large to encode");
            PutU8(TagByte(Tag::Hashtable));
            PutCount(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
              // The entries before a bad key are already in the buffer at this point, and the
              // rollback in Write removes them.
              if (!IsKeyKind(v.keys()[i]))
                throw std::invalid_argument("table key of a kind the protocol does not carry");
              WriteAt(v.keys()[i], depth + 1);
              WriteAt(v.values()[i], depth + 1);
            }
          }
        }
      },
      value.storage());
}

// --- Reader -----------------------------------------------------------------

bool Reader::Fail(DecodeErrorKind kind, std::size_t at) {
  // Only the first error is kept, so a caller that fails in turn cannot hide the original cause.
  // It returns false so that callers can fail and return in one statement.
  if (error_.kind == DecodeErrorKind::None) error_ = DecodeError{kind, at};
  return false;
}

// Tests for room without moving the position. A shortage is reported at the end of the input,
// where the missing bytes would have been, not at the start of the value.
bool Reader::Need(std::size_t bytes) {
  if (failed()) return false;
  if (remaining() < bytes) return Fail(DecodeErrorKind::Truncated, input_.size());
  return true;
}

bool Reader::TakeU8(std::uint8_t& out) {
  if (!Need(1)) return false;
  out = input_[pos_++];
  return true;
}

bool Reader::TakeU16(std::uint16_t& out) {
  if (!Need(2)) return false;
  // Both bytes are promoted to int before the shift, so the high byte is not lost.
  out = static_cast<std::uint16_t>((input_[pos_] << 8) | input_[pos_ + 1]);
  pos_ += 2;
  return true;
}

// On failure neither the position nor out changes.
bool Reader::TakeU32(std::uint32_t& out) {
  if (!Need(4)) return false;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | input_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  out = v;
  return true;
}

bool Reader::TakeU64(std::uint64_t& out) {
  if (!Need(8)) return false;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | input_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 8;
  out = v;
  return true;
}

// No bytes are copied, so the span is valid only as long as the input itself.
bool Reader::TakeRaw(std::size_t count, std::span<const std::uint8_t>& out) {
  if (!Need(count)) return false;
  out = input_.subspan(pos_, count);
  pos_ += count;
  return true;
}

// A count whose items, each at least minBytesPerItem long, cannot fit in what is
// left is refused before anything is allocated for it.
bool Reader::ReadCount(std::size_t minBytesPerItem, std::uint32_t& out) {
  const std::size_t at = pos_;
  if (!TakeU32(out)) return false;
  // The product is taken in 64 bits, where a 32-bit one could wrap and pass. A count of 10 at 2
  // bytes each needs 20 and is refused with 15 left, with the error placed at the count itself.
  if (static_cast<std::uint64_t>(out) * minBytesPerItem > remaining()) {
    return Fail(DecodeErrorKind::CountTooLarge, at);
  }
  return true;
}

bool Reader::Charge(std::size_t bytes, std::size_t at) {
  // Comparing before subtracting keeps the unsigned budget from wrapping around to a huge value.
  if (bytes > budget_) return Fail(DecodeErrorKind::TooLarge, at);
  budget_ -= bytes;
  return true;
}

// Charges for the outermost Value only; containers charge for their items. The budget covers the
// whole input, so successive calls draw on what earlier values left. A one-byte null has a budget
// of 64 and takes 56.
DecodeResult Reader::Next() {
  DecodeResult result;
  if (!failed()) {
    if (AtEnd()) {
      Fail(DecodeErrorKind::Truncated, pos_);
    } else if (Charge(sizeof(Value), pos_)) {
      ReadValue(result.value, 0);
    }
  }
  result.error = error_;
  // A failure deep inside a container may leave a partly built value, which is dropped here so
  // that callers get null with an error.
  if (!result.ok()) result.value = Value();
  return result;
}

// at marks the tag byte, and most size and nesting errors are reported there. depth counts the
// enclosing containers, as in WriteAt.
bool Reader::ReadValue(Value& out, int depth) {
  const std::size_t at = pos_;
  std::uint8_t tag = 0;
  if (!TakeU8(tag)) return false;
  switch (static_cast<Tag>(tag)) {
    case Tag::Null:
      out = Value();
      return true;
    case Tag::Bool: {
      std::uint8_t b = 0;
      if (!TakeU8(b)) return false;
      // The byte is already consumed, hence the step back. Accepting 2 as true would break the
      // exact round trip, since the writer would give 1.
      if (b > 1) return Fail(DecodeErrorKind::InvalidBool, pos_ - 1);
      out = Value(b == 1);
      return true;
    }
    case Tag::Byte: {
      std::uint8_t b = 0;
      if (!TakeU8(b)) return false;
      out = Value(b);
      return true;
    }
    case Tag::Int32: {
      std::uint32_t v = 0;
      if (!TakeU32(v)) return false;
      out = Value(static_cast<std::int32_t>(v));
      return true;
    }
    case Tag::Int64: {
      std::uint64_t v = 0;
      if (!TakeU64(v)) return false;
      out = Value(static_cast<std::int64_t>(v));
      return true;
    }
    case Tag::Float: {
      std::uint32_t v = 0;
      if (!TakeU32(v)) return false;
      out = Value(std::bit_cast<float>(v));
      return true;
    }
    case Tag::Double: {
      std::uint64_t v = 0;
      if (!TakeU64(v)) return false;
      out = Value(std::bit_cast<double>(v));
      return true;
    }
    case Tag::String: {
      std::uint32_t n = 0;
      if (!ReadCount(1, n)) return false;
      const std::size_t textAt = pos_;
      std::span<const std::uint8_t> raw;
      // A string longer than its inline buffer takes its text and a terminator.
      if (!Charge(n > kInlineStringBytes ? n + 1 : 0, at) || !TakeRaw(n, raw)) return false;
      // The text is checked in place, so invalid text is never copied. The error points to the
      // start of the text, not to the offending byte.
      std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
      if (!IsValidUtf8(text)) return Fail(DecodeErrorKind::InvalidUtf8, textAt);
      out = Value(std::string(text));
      return true;
    }
    case Tag::Vector3: {
      std::uint32_t x = 0, y = 0, z = 0;
      if (!TakeU32(x) || !TakeU32(y) || !TakeU32(z)) return false;
      out = Value(glm::vec3(std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z)));
      return true;
    }
    case Tag::Quaternion: {
      std::uint32_t x = 0, y = 0, z = 0, w = 0;
      if (!TakeU32(x) || !TakeU32(y) || !TakeU32(z) || !TakeU32(w)) return false;
      // glm::quat takes w first, while the wire carries it last.
      out = Value(glm::quat(std::bit_cast<float>(w), std::bit_cast<float>(x), std::bit_cast<float>(y),
                            std::bit_cast<float>(z)));
      return true;
    }
    case Tag::ByteArray: {
      std::uint32_t n = 0;
      if (!ReadCount(1, n)) return false;
      std::span<const std::uint8_t> raw;
      // The charge comes before the copy, so the budget is settled before memory is taken.
      if (!Charge(n, at) || !TakeRaw(n, raw)) return false;
      out = Value(ByteArray(raw.begin(), raw.end()));
      return true;
    }
    case Tag::Custom: {
      std::uint8_t code = 0;
      std::uint32_t n = 0;
      if (!TakeU8(code) || !ReadCount(1, n)) return false;
      std::span<const std::uint8_t> raw;
      if (!Charge(n, at) || !TakeRaw(n, raw)) return false;
      out = Value(CustomValue{code, ByteArray(raw.begin(), raw.end())});
      return true;
    }
    case Tag::ObjectArray: {
      // The 32nd nested container has depth 31 and passes; the next one has depth 32 and is
      // refused. This also bounds the recursion.
      if (depth + 1 > MaxDepth) return Fail(DecodeErrorKind::TooDeep, at);
      std::uint32_t n = 0;
      // One byte per item is the least possible, since a null is only its tag.
      if (!ReadCount(1, n)) return false;
      // Checked counts still multiply through nesting (each level could claim
      // what is left): the budget is charged for every claimed item before it is
      // reserved, so what a claim takes is bounded whether or not it decodes.
      if (!Charge(static_cast<std::size_t>(n) * sizeof(Value), at)) return false;
      ObjectArray items;
      items.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        // Each item is decoded directly into its place in the array. The reservation above covers
        // all n items, so the array does not regrow while a nested read holds a reference to one.
        if (!ReadValue(items.emplace_back(), depth + 1)) return false;
      }
      out = Value(std::move(items));
      return true;
    }
    case Tag::Hashtable:
      return ReadTable(out, depth, at);
  }
  // The switch has no default, so a byte that names no Tag ends up here.
  return Fail(DecodeErrorKind::UnknownTag, at);
}

// Checks nesting, count, cap and budget before it reserves anything, then reads keys and values in
// turn. Entries keep their input order, which re-encoding to the same bytes depends on.
bool Reader::ReadTable(Value& out, int depth, std::size_t at) {
  if (depth + 1 > MaxDepth) return Fail(DecodeErrorKind::TooDeep, at);
  const std::size_t countAt = pos_;
  std::uint32_t n = 0;
  // Two bytes is a lower bound for an entry, one tag each for key and value.
  if (!ReadCount(2, n)) return false;
  if (n > MaxTableEntries) return Fail(DecodeErrorKind::CountTooLarge, countAt);
  // Each entry holds two Values: 17 entries cost 2 * 17 * 56 = 1904 bytes here, and 17 * 64 = 1088
  // more for the index below, as 17 is above kScannedKeys.
  if (!Charge(2 * static_cast<std::size_t>(n) * sizeof(Value), at)) return false;
  Hashtable table;
  table.Reserve(n);
  // Keys are scalars whose encoding is canonical, so equal keys have equal bytes.
  std::unordered_set<std::string_view> seen;
  if (n > kScannedKeys) {
    // The index of key bytes is decoded memory too while the table is read.
    if (!Charge(static_cast<std::size_t>(n) * kSeenKeyBytes, at)) return false;
    seen.reserve(n);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t keyAt = pos_;
    if (!Need(1)) return false;
    // Looks at the tag without consuming it, so a container offered as a key is refused before any
    // of it is decoded.
    if (!IsKeyTag(input_[pos_])) return Fail(DecodeErrorKind::InvalidKey, keyAt);
    Value key, value;
    if (!ReadValue(key, depth + 1)) return false;
    // Refused rather than merged, so what is accepted re-encodes to the same bytes.
    bool repeated = false;
    if (n <= kScannedKeys) {
      repeated = table.Find(key) != nullptr;
    } else {
      // The slice runs from the key's tag to its end, so an int32 1 and an int64 1 count as
      // different keys. It points into the input, which outlives the set, so no key text is
      // copied.
      const std::string_view bytes(reinterpret_cast<const char*>(input_.data() + keyAt), pos_ - keyAt);
      repeated = !seen.insert(bytes).second;
    }
    // Reported at the second occurrence, and before its value is decoded.
    if (repeated) return Fail(DecodeErrorKind::DuplicateKey, keyAt);
    if (!ReadValue(value, depth + 1)) return false;
    // Relies on the repeat check above having ruled out an equal key.
    table.AppendDistinct(std::move(key), std::move(value));
  }
  out = Value(std::move(table));
  return true;
}

bool IsKeyKind(const Value& value) {
  return value.Is<bool>() || value.Is<std::uint8_t>() || value.Is<std::int32_t>() ||
         value.Is<std::int64_t>() || value.Is<std::string>();
}

// The constants are the tag plus the payload: 5 is a tag with four bytes of number or count, 9 a
// tag with eight bytes. An array of an int32 and the string "abc" comes to 5 + 5 + 8 = 18.
std::size_t EncodedSize(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 1;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t>) {
          return 2;
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>) {
          return 5;
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
          return 9;
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          return 13;
        } else if constexpr (std::is_same_v<T, glm::quat>) {
          return 17;
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, ByteArray>) {
          return 5 + v.size();
        } else if constexpr (std::is_same_v<T, CustomValue>) {
          // One byte more than a byte array, for the type code between tag and length.
          return 6 + v.body.size();
        } else if constexpr (std::is_same_v<T, ObjectArray>) {
          std::size_t total = 5;
          for (const Value& item : v) total += EncodedSize(item);
          return total;
        } else {
          static_assert(std::is_same_v<T, Hashtable>);
          std::size_t total = 5;
          for (std::size_t i = 0; i < v.size(); ++i)
            total += EncodedSize(v.keys()[i]) + EncodedSize(v.values()[i]);
          return total;
        }
      },
      value.storage());
}

// What Write throws for a value that cannot be encoded passes through to the caller.
ByteArray Encode(const Value& value) {
  Writer writer;
  writer.Write(value);
  return writer.Take();
}

DecodeResult Decode(std::span<const std::uint8_t> input) {
  Reader reader(input);
  DecodeResult result = reader.Next();
  // Tested only after success, so an earlier error is not replaced. Two null bytes decode the
  // first, then fail as trailing bytes at offset 1, and the decoded value is discarded.
  if (result.ok() && !reader.AtEnd()) {
    result.error = DecodeError{DecodeErrorKind::TrailingBytes, reader.offset()};
    result.value = Value();
  }
  return result;
}

}  // namespace tarn::platform::mp
