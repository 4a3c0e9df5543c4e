/*
 * Tests the tagged binary encoding of Value in both directions, together with the Value and
 * Hashtable operations it relies on. Valid values go through Encode and Decode and are compared as
 * values and as bytes, while malformed input is built by hand or with Writer's raw calls, because
 * Encode would refuse or never produce much of it. A refused decode is judged by its error kind
 * and by the byte offset it reports, so many expected numbers here follow from the layout of one
 * tag byte, big-endian four-byte counts and then content. The later tests cover number conversion,
 * lookup by key, merging and comparison without the wire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/multiplayer/Codec.h"

namespace tarn::platform::mp {
namespace {

// Takes ints so that tables of expected bytes can mix hex, decimal and character literals without
// narrowing errors. The cast keeps the low eight bits, so 0xFF becomes 255.
ByteArray Bytes(std::initializer_list<int> list) {
  ByteArray out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// One value of every kind, containers holding the others.
Value RichValue() {
  // The keys are of two kinds and one value is itself an array, so decoding this table has to
  // return to the outer level after a nested container.
  Hashtable props;
  props.Set("name", "Tarn");
  props.Set(std::uint8_t{255}, std::int64_t{-5});
  props.Set("nested", ObjectArray{Value(1.5f), Value(glm::vec3(1, 2, 3))});
  return ObjectArray{Value(),
                     Value(true),
                     Value(std::uint8_t{200}),
                     Value(std::int32_t{-123456}),
                     Value(std::int64_t{1} << 40),
                     Value(0.25f),
                     Value(-2.5),
                     Value("h\xC3\xA9llo"),
                     Value(glm::quat(0.5f, -0.5f, 0.5f, -0.5f)),
                     Value(ByteArray{0, 1, 255}),
                     Value(CustomValue{68, {0, 0, 0, 3}}),
                     Value(props)};
}

TEST(Codec, RoundTripsEveryType) {
  Hashtable empty;
  // The list leans on edges: both ends of the integer ranges, the smallest subnormal float, empty
  // containers, four-byte UTF-8, and custom codes 0 and 255.
  const std::vector<Value> cases = {
      Value(),
      Value(false),
      Value(true),
      Value(std::uint8_t{0}),
      Value(std::uint8_t{255}),
      Value(std::numeric_limits<std::int32_t>::min()),
      Value(std::numeric_limits<std::int32_t>::max()),
      Value(std::numeric_limits<std::int64_t>::min()),
      Value(std::numeric_limits<std::int64_t>::max()),
      Value(-0.0f),
      Value(std::numeric_limits<float>::infinity()),
      Value(std::numeric_limits<float>::denorm_min()),
      Value(3.141592653589793),
      Value(-std::numeric_limits<double>::max()),
      Value(""),
      Value("\xF0\x9D\x84\x9E and \xE2\x82\xAC"),
      Value(glm::vec3(-1.5f, 0.0f, 1e30f)),
      Value(glm::quat(1, 0, 0, 0)),
      Value(ByteArray{}),
      Value(ByteArray(1000, 7)),
      Value(ObjectArray{}),
      Value(empty),
      Value(CustomValue{0, {}}),
      Value(CustomValue{255, {1, 2, 3}}),
      RichValue(),
  };
  for (const Value& value : cases) {
    const ByteArray bytes = Encode(value);
    const DecodeResult decoded = Decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error.Describe();
    EXPECT_EQ(decoded.value, value) << "case of " << bytes.size() << " bytes";
    // Encoding again catches what == lets through. For example, 0.0f equals -0.0f, so a lost sign
    // bit would pass the comparison of values but change the bytes.
    EXPECT_EQ(Encode(decoded.value), bytes);
  }
}

// A NaN is not equal to itself, so it can't sit in the round-trip list. The bit pattern is
// compared instead, which also shows that the low bits 0x123 survive.
TEST(Codec, NanKeepsItsBits) {
  const float nan = std::bit_cast<float>(0x7FC00123u);
  const DecodeResult decoded = Decode(Encode(Value(nan)));
  ASSERT_TRUE(decoded.ok());
  ASSERT_TRUE(decoded.value.Is<float>());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*decoded.value.As<float>()), 0x7FC00123u);
}

// A round trip would still pass if encoder and decoder shared the same mistake, so these literals
// pin the format itself. A string's count is in bytes, not characters: the two-character text with
// an accented letter has count 3. A table is its count followed by key and value in turn, each
// with its own tag.
TEST(Codec, ExactBytes) {
  Hashtable table;
  table.Set("a", std::uint8_t{1});
  const struct {
    Value value;
    ByteArray bytes;
  } cases[] = {
      {Value(), Bytes({0x00})},
      {Value(true), Bytes({0x01, 0x01})},
      {Value(std::uint8_t{150}), Bytes({0x02, 0x96})},
      {Value(std::int32_t{7}), Bytes({0x03, 0, 0, 0, 7})},
      {Value(std::int32_t{-2}), Bytes({0x03, 0xFF, 0xFF, 0xFF, 0xFE})},
      {Value(std::int64_t{0x0102030405060708}), Bytes({0x04, 1, 2, 3, 4, 5, 6, 7, 8})},
      {Value(1.0f), Bytes({0x05, 0x3F, 0x80, 0x00, 0x00})},
      {Value(1.0), Bytes({0x06, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
      {Value("h\xC3\xA9"), Bytes({0x07, 0, 0, 0, 3, 'h', 0xC3, 0xA9})},
      {Value(glm::vec3(1, 2, -1)), Bytes({0x08, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0xBF, 0x80, 0, 0})},
      // x, y, z, then w
      {Value(glm::quat(1, 0, 0, 0)), Bytes({0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0})},
      {Value(ByteArray{9, 8}), Bytes({0x0A, 0, 0, 0, 2, 9, 8})},
      {Value(ObjectArray{Value(false), Value()}), Bytes({0x0B, 0, 0, 0, 2, 0x01, 0x00, 0x00})},
      {Value(table), Bytes({0x0C, 0, 0, 0, 1, 0x07, 0, 0, 0, 1, 'a', 0x02, 0x01})},
      {Value(CustomValue{68, {1, 2}}), Bytes({0x0D, 68, 0, 0, 0, 2, 1, 2})},
  };
  for (const auto& c : cases) {
    // Both directions are held against the literal, so neither can drift along with the other.
    EXPECT_EQ(Encode(c.value), c.bytes);
    EXPECT_EQ(Decode(c.bytes).value, c.value);
  }
}

// Equality ignores the order of entries but the encoding does not, so equal tables may have
// different bytes. Encoded bytes therefore can't stand in for a comparison of tables.
TEST(Codec, TablesKeepInsertionOrder) {
  Hashtable a, b;
  a.Set("x", 1);
  a.Set("y", 2);
  b.Set("y", 2);
  b.Set("x", 1);
  EXPECT_EQ(Value(a), Value(b));  // equal as tables
  EXPECT_NE(Encode(a), Encode(b));
  const DecodeResult decoded = Decode(Encode(a));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded.value.As<Hashtable>()->keys().front().As<std::string>(), "x");
}

// Cuts the encoding at each length from 0 to one byte short of the whole. A cut inside a
// fixed-size field gives Truncated, while a cut after a count can leave fewer bytes than that
// count needs, which gives CountTooLarge. Either way the partly built value must not leak out, so
// the result is null.
TEST(Codec, EveryPrefixOfAValidEncodingIsRefused) {
  const ByteArray full = Encode(RichValue());
  for (std::size_t n = 0; n < full.size(); ++n) {
    const DecodeResult decoded = Decode(std::span(full).first(n));
    ASSERT_FALSE(decoded.ok()) << "prefix " << n;
    EXPECT_TRUE(decoded.error.kind == DecodeErrorKind::Truncated ||
                decoded.error.kind == DecodeErrorKind::CountTooLarge)
        << "prefix " << n << ": " << decoded.error.Describe();
    EXPECT_LE(decoded.error.offset, n);
    EXPECT_TRUE(decoded.value.IsNull());
  }
}

// The offset names the start of the offending item, not the place where reading stopped. A bad
// count is reported where the count begins: 1 after a plain tag, but 2 for a custom value, whose
// code byte comes first. In the duplicate case the tag and count take bytes 0 to 4, the first key
// 5 and 6 and its null value 7, so the repeated key starts at 8.
TEST(Codec, MalformedInputIsRefusedWithItsKindAndOffset) {
  const struct {
    const char* what;
    ByteArray bytes;
    DecodeErrorKind kind;
    std::size_t offset;
  } cases[] = {
      {"empty", {}, DecodeErrorKind::Truncated, 0},
      {"unknown tag", Bytes({0x0E}), DecodeErrorKind::UnknownTag, 0},
      {"tag 0xFF", Bytes({0xFF, 0, 0}), DecodeErrorKind::UnknownTag, 0},
      {"unknown tag in array", Bytes({0x0B, 0, 0, 0, 2, 0x00, 0x7F}), DecodeErrorKind::UnknownTag, 6},
      {"bool 2", Bytes({0x01, 0x02}), DecodeErrorKind::InvalidBool, 1},
      {"huge string", Bytes({0x07, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}), DecodeErrorKind::CountTooLarge, 1},
      {"string one too long", Bytes({0x07, 0, 0, 0, 3, 'a', 'b'}), DecodeErrorKind::CountTooLarge, 1},
      {"huge byte array", Bytes({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0}), DecodeErrorKind::CountTooLarge, 1},
      {"huge object array", Bytes({0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}), DecodeErrorKind::CountTooLarge, 1},
      {"huge table", Bytes({0x0C, 0x80, 0, 0, 0, 0, 0, 0, 0}), DecodeErrorKind::CountTooLarge, 1},
      // two entries need at least four bytes
      {"table count over bytes", Bytes({0x0C, 0, 0, 0, 2, 0, 0, 0}), DecodeErrorKind::CountTooLarge, 1},
      {"huge custom body", Bytes({0x0D, 68, 0xFF, 0xFF, 0xFF, 0xFF, 1}), DecodeErrorKind::CountTooLarge, 2},
      {"duplicate key", Bytes({0x0C, 0, 0, 0, 2, 0x02, 1, 0x00, 0x02, 1, 0x00}),
       DecodeErrorKind::DuplicateKey, 8},
      {"overlong utf-8", Bytes({0x07, 0, 0, 0, 2, 0xC0, 0x80}), DecodeErrorKind::InvalidUtf8, 5},
      {"trailing", Bytes({0x00, 0x00}), DecodeErrorKind::TrailingBytes, 1},
  };
  for (const auto& c : cases) {
    const DecodeResult decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.error.kind, c.kind) << c.what << ": " << decoded.error.Describe();
    EXPECT_EQ(decoded.error.offset, c.offset) << c.what;
    EXPECT_TRUE(decoded.value.IsNull()) << c.what;
  }
}

// The table is written by hand with all of its MaxTableEntries + 1 entries present and its keys
// distinct. The count can then be refused for passing the cap, not for lack of bytes or for a
// repeated key.
TEST(Codec, TableLargerThanTheCapIsRefused) {
  Writer writer;
  writer.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
  writer.PutU32(MaxTableEntries + 1);
  for (std::uint32_t i = 0; i <= MaxTableEntries; ++i) {
    writer.WriteInt32(static_cast<std::int32_t>(i));
    writer.WriteNull();
  }
  EXPECT_EQ(Decode(writer.bytes()).error.kind, DecodeErrorKind::CountTooLarge);

  Hashtable big;
  // Hashtable itself takes more entries than the cap. The limit is applied when the table is
  // written.
  for (std::uint32_t i = 0; i <= MaxTableEntries; ++i) big.Set(static_cast<std::int32_t>(i), Value());
  Writer out;
  EXPECT_THROW(out.Write(big), std::invalid_argument);
  EXPECT_EQ(out.size(), 0u);  // nothing half-written
}

// Wraps the integer 1 in the given number of containers, from the inside out: Nested(2, false) is
// an array holding an array holding 1. The integer is not counted as a level. Each pass moves v
// into the new container and then assigns v afresh, so the moved-from value is not read.
Value Nested(int depth, bool tables) {
  Value v = std::int32_t{1};
  for (int i = 0; i < depth; ++i) {
    if (tables) {
      Hashtable t;
      t.Set("k", std::move(v));
      v = Value(std::move(t));
    } else {
      v = Value(ObjectArray{std::move(v)});
    }
  }
  return v;
}

// Encoder and decoder must agree on the limit: exactly MaxDepth containers pass and one more is
// refused. Arrays and tables are both tried, since each kind nests through its own content.
TEST(Codec, NestingIsLimited) {
  for (bool tables : {false, true}) {
    const DecodeResult atLimit = Decode(Encode(Nested(MaxDepth, tables)));
    EXPECT_TRUE(atLimit.ok()) << atLimit.error.Describe();

    Writer writer;
    EXPECT_THROW(writer.Write(Nested(MaxDepth + 1, tables)), std::invalid_argument);

    // The same bytes crafted by hand: one more opening level around the limit's value.
    ByteArray deeper = tables ? Bytes({0x0C, 0, 0, 0, 1, 0x07, 0, 0, 0, 1, 'k'}) : Bytes({0x0B, 0, 0, 0, 1});
    // Since Writer refuses to produce this depth, the opening of one extra container is put in
    // front of a valid encoding. For arrays the inner value starts at 5, after the tag and the
    // count.
    const std::size_t innerAt = deeper.size();
    const ByteArray inner = Encode(Nested(MaxDepth, tables));
    deeper.insert(deeper.end(), inner.begin(), inner.end());
    const DecodeResult refused = Decode(deeper);
    EXPECT_EQ(refused.error.kind, DecodeErrorKind::TooDeep);
    // The level that goes past the limit is the innermost container.
    EXPECT_GT(refused.error.offset, innerAt);
  }
}

TEST(Codec, DeepUnterminatedNestingIsRefusedQuickly) {
  // A megabyte of "array of one" openings: refused at the depth limit, not by recursion.
  ByteArray bytes;
  // Each opening is five bytes, so this makes 1,000,000 bytes. A count of one is satisfied as long
  // as another opening follows, so the count check does not end the descent; the depth limit has
  // to.
  for (int i = 0; i < 200000; ++i) {
    const ByteArray open = Bytes({0x0B, 0, 0, 0, 1});
    bytes.insert(bytes.end(), open.begin(), open.end());
  }
  EXPECT_EQ(Decode(bytes).error.kind, DecodeErrorKind::TooDeep);
}

// Reader and Writer must accept the same kinds of key, or a table could be sent that the other
// side refuses. Hashtable itself accepts all of these kinds, so each one is tried against the
// decoder with hand-built bytes and against the encoder with a real table.
TEST(Codec, TableKeysAreTheKindsTheProtocolUses) {
  const struct {
    const char* what;
    Value key;
    bool carried;
  } cases[] = {
      {"bool", Value(true), true},
      {"byte", Value(std::uint8_t{3}), true},
      {"int32", Value(std::int32_t{-3}), true},
      {"int64", Value(std::int64_t{3}), true},
      {"string", Value("k"), true},
      {"null", Value(), false},
      {"float", Value(-0.0f), false},
      {"double", Value(0.5), false},
      {"vector", Value(glm::vec3(1, 2, 3)), false},
      {"quaternion", Value(glm::quat(1, 0, 0, 0)), false},
      {"byte array", Value(ByteArray{1}), false},
      {"object array", Value(ObjectArray{}), false},
      {"table", Value(Hashtable{}), false},
      {"custom", Value(CustomValue{68, {}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteArray bytes = Bytes({0x0C, 0, 0, 0, 1});
    Writer key;
    key.Write(c.key);
    bytes.insert(bytes.end(), key.bytes().begin(), key.bytes().end());
    // A null value completes the entry, so nothing but the key can be at fault. The key's tag
    // follows the table tag and four count bytes, hence offset 5 in the expected error.
    bytes.push_back(0x00);
    const DecodeResult decoded = Decode(bytes);
    if (c.carried) {
      EXPECT_TRUE(decoded.ok()) << decoded.error.Describe();
    } else {
      EXPECT_EQ(decoded.error, (DecodeError{DecodeErrorKind::InvalidKey, 5}));
    }
    Hashtable table;
    table.Set(c.key, Value(1));
    Writer out;
    // Five bytes are already in the buffer before the table is tried. After a throw the size must
    // be back at 5, so a refused value removes its own bytes and leaves earlier ones alone.
    out.WriteInt32(9);
    if (c.carried) {
      EXPECT_NO_THROW(out.Write(Value(table)));
    } else {
      EXPECT_THROW(out.Write(Value(table)), std::invalid_argument);
      EXPECT_EQ(out.size(), 5u) << "nothing half-written";
    }
  }
}

// The bytes are written with raw calls because Hashtable::Set would replace the repeated key
// instead of storing it twice. The loop writes size - 1 distinct keys and the repeat fills the
// last place, so the count is honest. With size 2, the header takes 5 bytes, "key0" takes 9 and
// its null 1, so the repeat is reported at 15.
TEST(Codec, RepeatedKeysAreFoundInTablesOfAnySize) {
  for (std::uint32_t size : {2u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(size);
    Writer w;
    w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
    w.PutU32(size);
    for (std::uint32_t i = 0; i + 1 < size; ++i) {
      w.WriteString("key" + std::to_string(i));
      w.WriteNull();
    }
    const std::size_t lastAt = w.size();
    w.WriteString("key0");  // the first key again, as far from it as the table allows
    w.WriteNull();
    EXPECT_EQ(Decode(w.bytes()).error, (DecodeError{DecodeErrorKind::DuplicateKey, lastAt}));
  }
  // Equal numbers of different kinds are different keys.
  Hashtable kinds;
  // Twenty string keys bring the table to 24 entries, so the keys that look alike are told apart
  // in a table of some size and not just in a tiny one.
  for (int i = 0; i < 20; ++i) kinds.Set(Value("s" + std::to_string(i)), Value());
  kinds.Set(Value(std::uint8_t{5}), Value(1));
  kinds.Set(Value(std::int32_t{5}), Value(2));
  kinds.Set(Value(std::int64_t{5}), Value(3));
  kinds.Set(Value("5"), Value(4));
  const DecodeResult decoded = Decode(Encode(Value(kinds)));
  ASSERT_TRUE(decoded.ok()) << decoded.error.Describe();
  EXPECT_EQ(decoded.value, Value(kinds));
}

TEST(Codec, ContentPastTheDecodedSizeBudgetIsRefused) {
  // Each level claims every byte left as its count: a claim charged up front at every
  // level multiplies; one at a time it would not.
  ByteArray claims;
  for (int level = 0; level < 8; ++level) {
    claims.push_back(0x0B);
    // The count is what remains after its own four bytes. The first level claims 4096 - 1 - 4 =
    // 4091 elements and the second 4096 - 6 - 4 = 4086, so no claim exceeds the bytes left and the
    // refusal has to come from the size budget.
    const std::uint32_t left = 4096 - static_cast<std::uint32_t>(claims.size()) - 4;
    for (int shift = 24; shift >= 0; shift -= 8) claims.push_back(static_cast<std::uint8_t>(left >> shift));
  }
  // The zero bytes that follow the eight openings are null elements, so the claimed counts have
  // real bytes behind them.
  claims.resize(4096, 0x00);
  const DecodeResult refused = Decode(claims);
  EXPECT_EQ(refused.error.kind, DecodeErrorKind::TooLarge) << refused.error.Describe();
  EXPECT_EQ(refused.error.offset, 5u) << "the second claim is the one past the budget";

  // The densest well-formed content still fits.
  Hashtable flags;
  flags.Set(Value(true), Value());
  flags.Set(Value(false), Value());
  // These decode to far more memory than they occupy on the wire: 50000 nulls take 5 + 50000
  // bytes, and 20000 empty arrays take 5 + 20000 * 5. A tighter budget must still let such honest
  // content through.
  for (const Value& dense : {Value(ObjectArray(50000, Value())),
                             Value(ObjectArray(20000, Value(ObjectArray{}))), Value(flags), Value()}) {
    const DecodeResult decoded = Decode(Encode(dense));
    EXPECT_TRUE(decoded.ok()) << decoded.error.Describe();
  }
}

// EncodedSize has to follow each change to the encoding. The 300-character string has a length
// that does not fit in one byte, and the table wraps the rich value to cover sizes added up
// through nesting.
TEST(Codec, EncodedSizeIsWhatEncodeWrites) {
  Hashtable nested;
  nested.Set(Value("rich"), RichValue());
  for (const Value& value :
       {RichValue(), Value(nested), Value(std::string(300, 'x')), Value(), Value(ObjectArray{})}) {
    EXPECT_EQ(EncodedSize(value), Encode(value).size());
  }
}

TEST(Codec, Utf8Validation) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},               // é
      {"\xE2\x82\xAC", true},           // €
      {"\xF0\x9D\x84\x9E", true},       // U+1D11E
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\x80", false},                  // lone continuation
      {"\xC3", false},                  // cut short
      {"\xE2\x82", false},              // cut short
      {"\xC1\xBF", false},              // overlong
      {"\xE0\x80\xAF", false},          // overlong
      {"\xED\xA0\x80", false},          // surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},  // five-byte form
      {"\xC3\x28", false},              // bad continuation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    // Encoding writes ill-formed text as it stands; it is the decoder that refuses it. The
    // validator and the decoder must give the same verdict on each text.
    const DecodeResult decoded = Decode(Encode(Value(c.text)));
    EXPECT_EQ(decoded.ok(), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(decoded.error.kind, DecodeErrorKind::InvalidUtf8);
    }
  }
}

// A Reader can take several values from one buffer, but its first error is final. Without that,
// reading could resume in the middle of broken content and return a plausible value.
TEST(Codec, ReaderReadsConsecutiveValuesAndStaysFailed) {
  Writer writer;
  writer.WriteInt32(5);
  writer.WriteString("x");
  writer.PutU8(0x42);  // not a tag
  writer.WriteNull();

  Reader reader(writer.bytes());
  EXPECT_EQ(reader.Next().value, Value(std::int32_t{5}));
  EXPECT_EQ(reader.Next().value, Value("x"));
  const DecodeResult bad = reader.Next();
  // The integer takes 5 bytes and the string 1 + 4 + 1 = 6, so the bad tag is at 11.
  EXPECT_EQ(bad.error, (DecodeError{DecodeErrorKind::UnknownTag, 11}));
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.Next().error, bad.error);  // the null after it is never read
  std::uint8_t raw = 0;
  // The raw calls share the failed state, even though unread bytes remain.
  EXPECT_FALSE(reader.TakeU8(raw));
}

// The raw calls write no tags: 1 + 2 + 4 + 8 gives 15 bytes. The digits run upward so that a
// swapped byte order would show.
TEST(Codec, RawPrimitivesAreBigEndianAndChecked) {
  Writer writer;
  writer.PutU8(0xAB);
  writer.PutU16(0x0102);
  writer.PutU32(0x03040506);
  writer.PutU64(0x0708090A0B0C0D0E);
  EXPECT_EQ(ByteArray(writer.bytes().begin(), writer.bytes().end()),
            Bytes({0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

  Reader reader(writer.bytes());
  std::uint8_t a = 0;
  std::uint16_t b = 0;
  std::uint32_t c = 0;
  std::uint64_t d = 0;
  ASSERT_TRUE(reader.TakeU8(a) && reader.TakeU16(b) && reader.TakeU32(c) && reader.TakeU64(d));
  EXPECT_EQ(a, 0xAB);
  EXPECT_EQ(b, 0x0102);
  EXPECT_EQ(c, 0x03040506u);
  EXPECT_EQ(d, 0x0708090A0B0C0D0Eu);
  EXPECT_TRUE(reader.AtEnd());

  Reader shortReader(std::span(writer.bytes()).first(3));
  std::span<const std::uint8_t> view;
  // Three bytes are present and four are asked for. The offset stays at 0, so a short take does
  // not swallow the part that was there.
  EXPECT_FALSE(shortReader.TakeRaw(4, view));
  EXPECT_EQ(shortReader.error().kind, DecodeErrorKind::Truncated);
  EXPECT_EQ(shortReader.offset(), 0u);  // a failed take consumes nothing
}

TEST(Codec, ReusedWriterStopsAllocating) {
  const Value record = RichValue();
  Writer writer;
  writer.Write(record);
  // This has to be a copy, because the loop below writes over the same buffer.
  const ByteArray first(writer.bytes().begin(), writer.bytes().end());
  const std::uint8_t* data = writer.bytes().data();
  const std::size_t capacity = writer.buffer().capacity();
  for (int i = 0; i < 10; ++i) {
    // Clear drops the content but keeps the storage. The unchanged data pointer and capacity after
    // ten rounds show that a long-lived writer can encode records of this size without allocating
    // again.
    writer.Clear();
    writer.Write(record);
  }
  EXPECT_EQ(writer.bytes().data(), data);
  EXPECT_EQ(writer.buffer().capacity(), capacity);
  EXPECT_EQ(ByteArray(writer.bytes().begin(), writer.bytes().end()), first);
}

// --- Value ---------------------------------------------------------------------

TEST(Value, LenientNumberReaders) {
  const struct {
    Value value;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
  } cases[] = {
      {Value(std::uint8_t{200}), 200, 200.0},
      {Value(std::int32_t{-7}), -7, -7.0},
      {Value(std::int64_t{1} << 53), std::int64_t{1} << 53, 9007199254740992.0},
      {Value(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min(),
       -9.2233720368547758e18},
      {Value(3.0f), 3, 3.0},
      {Value(2.5f), std::nullopt, 2.5},
      {Value(-4.0), -4, -4.0},
      {Value(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0},
      {Value(9223372036854775808.0), std::nullopt, 9223372036854775808.0},  // one past int64
      {Value(std::numeric_limits<double>::infinity()), std::nullopt, std::numeric_limits<double>::infinity()},
      {Value(true), std::nullopt, std::nullopt},
      {Value("5"), std::nullopt, std::nullopt},
      {Value(), std::nullopt, std::nullopt},
      {Value(ObjectArray{Value(1)}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.ToInteger(), c.integer);
    EXPECT_EQ(c.value.ToNumber(), c.number);
  }
  // NaN stands apart from the table because comparing it with an expected NaN would fail.
  EXPECT_FALSE(Value(std::numeric_limits<double>::quiet_NaN()).ToInteger());
  EXPECT_TRUE(std::isnan(*Value(std::numeric_limits<double>::quiet_NaN()).ToNumber()));
}

// As returns null for any kind but the stored one, and == compares kinds as well. Code that
// accepts numbers of several kinds needs ToInteger or ToNumber.
TEST(Value, TypedAccessorsNeverConvert) {
  const Value v(std::int32_t{5});
  EXPECT_NE(v.As<std::int32_t>(), nullptr);
  EXPECT_EQ(v.As<std::int64_t>(), nullptr);
  EXPECT_EQ(v.As<float>(), nullptr);
  EXPECT_FALSE(Value(std::int64_t{5}) == v);
}

TEST(Value, HashtableSetFindRemove) {
  Hashtable t;
  t.Set("a", 1);
  t.Set(std::uint8_t{7}, "byte key");
  t.Set("b", 2);
  // The entry keeps its first position, so size stays 3 and "a" is still the first key.
  t.Set("a", 3);  // replaces in place
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(*t.keys()[0].As<std::string>(), "a");
  EXPECT_EQ(*t.Find("a"), Value(3));
  EXPECT_EQ(*t.Find(Value(std::uint8_t{7})), Value("byte key"));
  EXPECT_EQ(t.Find(Value(std::int32_t{7})), nullptr);  // keys compare by type too
  EXPECT_EQ(t.Find("missing"), nullptr);
  EXPECT_TRUE(t.Remove("a"));
  EXPECT_FALSE(t.Remove("a"));
  EXPECT_EQ(t.size(), 2u);
  // Removal closes the gap without reordering the rest, so the byte key moves to the front.
  EXPECT_EQ(*t.keys()[0].As<std::uint8_t>(), 7);

  Hashtable same;
  same.Set("b", 2);
  same.Set(std::uint8_t{7}, "byte key");
  EXPECT_EQ(t, same);
  same.Set("b", 3);
  EXPECT_FALSE(t == same);
}

// The key-by-key rules, one Set or Remove at a time, to check Merge against.
Hashtable MergedOneByOne(Hashtable into, const Hashtable& changes, Hashtable& changed) {
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (changes.values()[i].IsNull()) {
      if (into.Remove(changes.keys()[i])) changed.Set(changes.keys()[i], Value());
    } else {
      into.Set(changes.keys()[i], changes.values()[i]);
      changed.Set(changes.keys()[i], changes.values()[i]);
    }
  }
  return into;
}

// With size 3, k0 is removed, k1 becomes -1, k2 is left alone and 30 new keys are added. The
// merged table then has 32 entries, and changed also has 32: the removal, the replacement and the
// additions. The null for "absent" must leave no trace in either.
TEST(Value, MergeKeepsTheKeyByKeyRulesInTablesOfAnySize) {
  for (int size : {0, 3, 40, 1000}) {
    SCOPED_TRACE(size);
    Hashtable table, changes;
    for (int i = 0; i < size; ++i) table.Set(Value("k" + std::to_string(i)), Value(i));
    for (int i = 0; i < size; i += 3) changes.Set(Value("k" + std::to_string(i)), Value());    // removed
    for (int i = 1; i < size; i += 3) changes.Set(Value("k" + std::to_string(i)), Value(-i));  // replaced
    for (int i = 0; i < std::max(size / 2, 30); ++i)
      changes.Set(Value("new" + std::to_string(i)), Value(i));  // added
    changes.Set(Value("absent"), Value());                      // not there
    Hashtable expectedChanged;
    const Hashtable expected = MergedOneByOne(table, changes, expectedChanged);
    Hashtable merged = table;
    const Hashtable changed = merged.Merge(changes);
    // The same entries in the same order.
    EXPECT_TRUE(merged.keys() == expected.keys() && merged.values() == expected.values());
    EXPECT_TRUE(changed.keys() == expectedChanged.keys() && changed.values() == expectedChanged.values());
  }
}

// The second table is filled backwards, so matching by position would fail on the first entry.
// Changing one value, 300 to 0 under key 150, must be enough to make the tables differ.
TEST(Value, LargeTablesCompareWithoutRegardToOrder) {
  Hashtable a, b;
  for (int i = 0; i < 200; ++i) a.Set(Value(std::int32_t{i}), Value(i * 2));
  for (int i = 199; i >= 0; --i) b.Set(Value(std::int32_t{i}), Value(i * 2));
  EXPECT_EQ(a, b);
  b.Set(Value(std::int32_t{150}), Value(0));
  EXPECT_FALSE(a == b);
  Hashtable c = a;
  c.Remove(Value(std::int32_t{7}));
  // The size is again 200 and the value for 7 is still 14, so the kind of the key is the sole
  // difference left to find.
  c.Set(Value(std::int64_t{7}), Value(14));  // the same number, another kind of key
  EXPECT_FALSE(a == c);
  // Zeroes of either sign are one key to ==, so they hash alike.
  EXPECT_EQ(HashOf(Value(0.0f)), HashOf(Value(-0.0f)));
}

}  // namespace
}  // namespace tarn::platform::mp
