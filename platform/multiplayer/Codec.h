#pragma once

// The one binary encoding of every Value that travels between room members: a tag
// byte and its payload, big-endian. Decoding is for outside input: it refuses what is
// malformed or oversize, in time linear in the input, and every accepted input
// re-encodes to the same bytes. The tags, the refusals and their reasons:
// docs/room-protocol.md.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

enum class Tag : std::uint8_t {
  Null = 0x00,
  Bool = 0x01,
  Byte = 0x02,
  Int32 = 0x03,
  Int64 = 0x04,
  Float = 0x05,
  Double = 0x06,
  String = 0x07,
  Vector3 = 0x08,
  Quaternion = 0x09,
  ByteArray = 0x0A,
  ObjectArray = 0x0B,
  Hashtable = 0x0C,
  Custom = 0x0D,
};

// Containers (arrays, tables) nested more deeply than this are refused; the
// top-level container is depth 1.
inline constexpr int MaxDepth = 32;
// Property tables are small; the cap keeps what one table costs its readers bounded.
inline constexpr std::uint32_t MaxTableEntries = 1024;
// What a decoded value may take in memory per byte of its input. Each value is
// sizeof(Value) (56 bytes) however short its encoding, so a one-byte null in an
// array is the densest well-formed content; the budget admits every well-formed
// input and stops counts claimed at every level of a nesting from multiplying.
// It is charged as values are made with what they take from the heap (each item's
// Value, a long string's text, a large table's key index), so a decoded frame
// never takes more than this many times its size (a test counts the allocator).
inline constexpr std::size_t kDecodedBytesPerInputByte = 64;

enum class DecodeErrorKind : std::uint8_t {
  None,
  Truncated,  // the input ends inside a value
  UnknownTag,
  InvalidBool,    // a bool byte other than 0 or 1
  CountTooLarge,  // a count or length the remaining bytes cannot hold
  TooDeep,        // containers nested beyond MaxDepth
  DuplicateKey,   // a property table names one key twice
  InvalidUtf8,
  TrailingBytes,  // Decode: bytes left after the one value
  InvalidKey,     // a table key that is not a bool, byte, int32, int64 or string
  TooLarge,       // the decoded content would pass kDecodedBytesPerInputByte per input byte
};

struct DecodeError {
  DecodeErrorKind kind = DecodeErrorKind::None;
  std::size_t offset = 0;        // where in the input the fault was found
  std::string Describe() const;  // e.g. "truncated at byte 7"
  bool operator==(const DecodeError&) const = default;
};

std::string_view ToString(DecodeErrorKind kind);

// A decoded value, or the error that stopped decoding (value is then null).
struct DecodeResult {
  Value value;
  DecodeError error;
  bool ok() const { return error.kind == DecodeErrorKind::None; }
  explicit operator bool() const { return ok(); }
};

// Appends encoded values to its buffer. Clear() keeps the capacity, so a reused
// writer stops allocating once its buffer has grown to the largest record.
class Writer {
 public:
  Writer() = default;
  void Clear() { buffer_.clear(); }
  void Reserve(std::size_t bytes) { buffer_.reserve(bytes); }

  // Throws std::length_error when a string, array or table holds more than
  // 2^32-1 items, and std::invalid_argument beyond MaxDepth or MaxTableEntries
  // or for a table key of a kind the protocol does not use (the peer would refuse it).
  void Write(const Value& value);

  // Tagged values without boxing them first.
  void WriteNull() { PutU8(static_cast<std::uint8_t>(Tag::Null)); }
  void WriteBool(bool v);
  void WriteByte(std::uint8_t v);
  void WriteInt32(std::int32_t v);
  void WriteInt64(std::int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteString(std::string_view v);
  void WriteVector3(const glm::vec3& v);
  void WriteQuaternion(const glm::quat& v);
  void WriteBytes(std::span<const std::uint8_t> v);
  void WriteCustom(std::uint8_t code, std::span<const std::uint8_t> body);

  // Untagged big-endian primitives, for framing around values.
  void PutU8(std::uint8_t v) { buffer_.push_back(v); }
  void PutU16(std::uint16_t v);
  void PutU32(std::uint32_t v);
  void PutU64(std::uint64_t v);
  void PutRaw(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const { return buffer_; }
  std::size_t size() const { return buffer_.size(); }
  const ByteArray& buffer() const { return buffer_; }
  ByteArray Take() { return std::move(buffer_); }

 private:
  void WriteAt(const Value& value, int depth);
  void PutCount(std::size_t count);
  ByteArray buffer_;
};

// Reads values one after another from a span it does not own. After an error the
// reader stays failed: every further Next() returns the same error.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> input)
      : input_(input), budget_(input.size() * kDecodedBytesPerInputByte) {}

  // The next value; asking past the end fails as truncated, so test AtEnd()
  // first when reading a record of several values.
  DecodeResult Next();
  bool AtEnd() const { return pos_ >= input_.size(); }
  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return input_.size() - pos_; }
  bool failed() const { return error_.kind != DecodeErrorKind::None; }
  const DecodeError& error() const { return error_; }

  // Untagged big-endian primitives; false (and the reader failed as truncated)
  // when the input ends first.
  bool TakeU8(std::uint8_t& out);
  bool TakeU16(std::uint16_t& out);
  bool TakeU32(std::uint32_t& out);
  bool TakeU64(std::uint64_t& out);
  // A view into the input of `count` bytes.
  bool TakeRaw(std::size_t count, std::span<const std::uint8_t>& out);

 private:
  bool ReadValue(Value& out, int depth);
  bool Fail(DecodeErrorKind kind, std::size_t at);
  bool Need(std::size_t bytes);
  bool ReadCount(std::size_t minBytesPerItem, std::uint32_t& out);
  // Counts `bytes` of decoded memory against the budget before they are taken.
  bool Charge(std::size_t bytes, std::size_t at);
  bool ReadTable(Value& out, int depth, std::size_t at);

  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
  std::size_t budget_ = 0;
  DecodeError error_;
};

ByteArray Encode(const Value& value);
// How many bytes Encode would write, without writing them (and without its checks).
std::size_t EncodedSize(const Value& value);
// Whether the protocol carries a table key of this value's kind.
bool IsKeyKind(const Value& value);
// Exactly one value filling the whole input.
DecodeResult Decode(std::span<const std::uint8_t> input);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace tarn::platform::mp
