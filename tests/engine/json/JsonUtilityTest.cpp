/*
 * Checks how JsonUtility turns records into JSON text and back. A record lists its members with
 * TARN_FIELDS, and that list drives both directions: writing follows its order, and reading
 * overwrites the members present in the text. The small structs supply the field kinds and
 * recognisable defaults, while the Write and Read helpers wrap a single value so that tables of
 * cases stay short. Other tests cover the serialisation hooks, malformed text and the nesting
 * limit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace tarn::engine {
namespace {

using Lim8 = std::numeric_limits<std::int8_t>;
using Lim64 = std::numeric_limits<std::int64_t>;

// The gap before 7 makes the stored number differ from the enumerator's position, so writing a
// position would show.
enum class Mode { Off = 0, On = 1, Boost = 7 };
// The one-byte underlying type sets the range that out-of-range numbers are clamped to.
enum Tiny : std::uint8_t { TinyA = 1, TinyB = 200 };

// The defaults are neither zero nor empty, so a test can tell a member left at its default from
// one that was cleared.
struct Inner {
  int a = 1;
  std::string s = "x";
  TARN_FIELDS(a, s)
  bool operator==(const Inner&) const = default;
};

struct Empty {
  TARN_FIELDS()
  bool operator==(const Empty&) const = default;
};

// Names deliberately out of alphabetical order: the text must follow declaration order.
struct Ordered {
  int zeta = 2;
  float alpha = 0.5f;
  std::string mid = "n";
  bool beta = false;
  TARN_FIELDS(zeta, alpha, mid, beta)
};

// Holds one member of nearly every supported kind. The defaulted comparison covers all members, so
// a single changed field makes two records differ.
struct Rich {
  bool flag = true;
  std::int8_t i8 = -5;
  std::uint16_t u16 = 60000;
  // Needs more than 32 bits, and the next value exceeds the signed 64-bit maximum, so a detour
  // through a narrower or signed type would show.
  std::int64_t i64 = -9000000000;
  std::uint64_t u64 = 18000000000000000000ull;
  float f = 0.1f;
  double d = 0.1;
  std::string text = "Трасса \"№1\"\n";
  Mode mode = Mode::Boost;
  Tiny tiny = TinyB;
  Inner inner;
  Empty empty;
  std::vector<int> ints{1, 2, 3};
  std::vector<Inner> inners{{4, "four"}, {5, "five"}};
  std::vector<std::string> names;
  std::vector<std::vector<float>> grid{{1.5f}, {}};
  std::array<float, 3> arr{1.5f, -2.0f, 0.25f};
  std::array<Inner, 2> pair{};
  glm::vec2 v2{1, 2};
  glm::vec3 v3{0.1f, -0.5f, 3};
  glm::vec4 v4{1, 2, 3, 4};
  glm::quat q{1, 0, 0, 0};  // w, x, y, z
  TARN_FIELDS(flag, i8, u16, i64, u64, f, d, text, mode, tiny, inner, empty, ints, inners, names, grid, arr,
              pair, v2, v3, v4, q)
  bool operator==(const Rich&) const = default;
};

struct Pretty {
  int n = 3;
  std::vector<int> list{1, 2};
  std::vector<int> none;
  Inner inner;
  Empty empty;
  std::vector<Inner> records{{7, "seven"}};
  TARN_FIELDS(n, list, none, inner, empty, records)
};

// Each default sits at an end of its type's range, apart from the char, which is here to show that
// it travels as a number.
struct Widths {
  std::int8_t i8 = Lim8::min();
  std::uint8_t u8 = 255;
  std::int16_t i16 = -32768;
  std::uint16_t u16 = 65535;
  std::int32_t i32 = std::numeric_limits<std::int32_t>::min();
  std::uint32_t u32 = 4294967295u;
  std::int64_t i64 = Lim64::min();
  std::uint64_t u64 = std::numeric_limits<std::uint64_t>::max();
  char c = 'A';
  TARN_FIELDS(i8, u8, i16, u16, i32, u32, i64, u64, c)
  bool operator==(const Widths&) const = default;
};

struct Pose {
  glm::vec2 v2{1, 2};
  glm::vec3 v3{0.1f, -0.5f, 3};
  glm::vec4 v4{1, 2, 3, 4};
  glm::quat q{0.5f, 1, 2, 3};  // w first in glm's constructor
  std::array<int, 2> arr{7, 8};
  std::vector<Inner> inners{{4, "four"}};
  TARN_FIELDS(v2, v3, v4, q, arr, inners)
};

// Gives a bare value the enclosing object that the serialiser expects, under the member name v.
template <class T>
struct One {
  T v{};
  TARN_FIELDS(v)
};

template <class T>
std::string Write(T value) {
  return JsonUtility::ToJson(One<T>{value});
}

template <class T>
T Read(const std::string& member, T start = T{}) {
  // The start value is what remains when the reader skips the member, so a caller can tell skipped
  // from read.
  One<T> one{start};
  JsonUtility::FromJsonOverwrite(R"({"v":)" + member + "}", one);
  return one.v;
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
template <class F>
auto Bits(F f) {
  if constexpr (sizeof(F) == 4) {
    return std::bit_cast<std::uint32_t>(f);
  } else {
    return std::bit_cast<std::uint64_t>(f);
  }
}

TEST(JsonUtilityWrite, CompactTextFollowsDeclarationOrderWithoutWhitespace) {
  EXPECT_EQ(JsonUtility::ToJson(Ordered{}), R"({"zeta":2,"alpha":0.5,"mid":"n","beta":false})");
}

TEST(JsonUtilityWrite, PrettyTextIndentsByFourSpaces) {
  EXPECT_EQ(JsonUtility::ToJson(Pretty{}, true),
            "{\n"
            "    \"n\": 3,\n"
            "    \"list\": [\n"
            "        1,\n"
            "        2\n"
            "    ],\n"
            "    \"none\": [],\n"
            "    \"inner\": {\n"
            "        \"a\": 1,\n"
            "        \"s\": \"x\"\n"
            "    },\n"
            "    \"empty\": {},\n"
            "    \"records\": [\n"
            "        {\n"
            "            \"a\": 7,\n"
            "            \"s\": \"seven\"\n"
            "        }\n"
            "    ]\n"
            "}");
  // An empty record stays on one line even in pretty mode, at the top level as well as nested.
  EXPECT_EQ(JsonUtility::ToJson(Empty{}, true), "{}");
}

TEST(JsonUtilityWrite, FloatsTakeTheirShortestFormAndReadBackExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  // The text is the shortest that still identifies the value, so 1/3 needs eight digits and the
  // smallest denormal only one. Infinities become strings because JSON has no number for them.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1e-7f, "1e-07"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {1.0f / 3.0f, "0.33333334"},
      {2.0f, "2"},
      {-1.25f, "-1.25"},
      {16777216.0f, "16777216"},
      {0.0f, "0"},
      {-0.0f, "-0.0"},  // "-0" would read back as the integer 0
      {inf, R"("Infinity")"},
      {-inf, R"("-Infinity")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string json = Write(c.value);
    EXPECT_EQ(json, std::string(R"({"v":)") + c.text + "}");
    // Reads the written text back and compares bits, so the short form must lose nothing, the sign
    // of zero included.
    EXPECT_EQ(Bits(JsonUtility::FromJson<One<float>>(json).v), Bits(c.value));
  }
  // NaN stands outside the table because the bits of a NaN need not survive the trip. Only its
  // being NaN is checked.
  EXPECT_EQ(Write(std::nanf("")), R"({"v":"NaN"})");
  EXPECT_TRUE(std::isnan(Read<float>(R"("NaN")")));
}

TEST(JsonUtilityWrite, DoublesTakeTheirShortestFormAndReadBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), R"("Infinity")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string json = Write(c.value);
    EXPECT_EQ(json, std::string(R"({"v":)") + c.text + "}");
    EXPECT_EQ(Bits(JsonUtility::FromJson<One<double>>(json).v), Bits(c.value));
  }
}

// The one float whose shortest text, read as a double, lands exactly between two
// floats: a plain cast of that double picks the wrong neighbour.
TEST(JsonUtilityRead, FloatOnADoubleRoundingTieReadsBackExactly) {
  const float value = 7.038531e-26f;
  // Confirms the premise first: the literal without f is a double, and casting it must miss the
  // float that the f literal names. Otherwise the checks below would prove nothing.
  ASSERT_NE(Bits(static_cast<float>(7.038531e-26)), Bits(value)) << "the case no longer exercises the tie";
  EXPECT_EQ(Bits(JsonUtility::FromJson<One<float>>(Write(value)).v), Bits(value));
  EXPECT_EQ(Bits(JsonUtility::FromJson<One<float>>(Write(-value)).v), Bits(-value));
  EXPECT_EQ(Bits(NarrowToFloat(7.038531e-26)), Bits(value));
}

TEST(JsonUtilityWrite, FormattersGiveTheSameShortestForms) {
  EXPECT_EQ(FormatFloatShortest(0.1f), "0.1");
  EXPECT_EQ(FormatFloatShortest(2.0f), "2");
  // The bare formatter gives "-0" and an unquoted NaN. The ".0" and the quotes appear only in JSON
  // text.
  EXPECT_EQ(FormatFloatShortest(-0.0f), "-0");
  EXPECT_EQ(FormatFloatShortest(std::nanf("")), "NaN");
  EXPECT_EQ(FormatFloatShortest(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(FormatDoubleShortest(0.1), "0.1");
  EXPECT_EQ(FormatDoubleShortest(1e21), "1e+21");
  EXPECT_EQ(FormatDoubleShortest(std::numeric_limits<double>::infinity()), "Infinity");
}

// A C++ locale that writes 1.234,5 — what stream-based formatting would pick up.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds group sizes as character values, so "\3" means groups of three digits.
  std::string do_grouping() const override { return "\3"; }
};

TEST(JsonUtilityWrite, NumbersIgnoreTheMachineLocale) {
  const auto check = [] {
    EXPECT_EQ(JsonUtility::ToJson(One<double>{1234.5}), R"({"v":1234.5})");
    EXPECT_EQ(FormatFloatShortest(0.5f), "0.5");
    EXPECT_EQ(JsonUtility::FromJson<One<float>>(R"({"v":2.25})").v, 2.25f);
  };
  // The new locale takes ownership of the facet, so nothing here deletes it. The previous global
  // locale is kept to be put back after the check.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  check();
  std::locale::global(previous);

  // The C library's locale matters to text-to-number readers; try one if installed.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
    // setlocale returns null when a locale is not installed. The first one found is enough, and
    // with none installed this part checks nothing.
    if (!std::setlocale(LC_ALL, name)) continue;
    SCOPED_TRACE(name);
    check();
    break;
  }
  // The saved name was copied into a string because later setlocale calls may overwrite the buffer
  // it came from.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(JsonUtilityWrite, IntegersOfEveryWidthKeepTheirExtremes) {
  const std::string json = JsonUtility::ToJson(Widths{});
  EXPECT_EQ(json, R"({"i8":-128,"u8":255,"i16":-32768,"u16":65535,"i32":-2147483648,"u32":4294967295,)"
                  R"("i64":-9223372036854775808,"u64":18446744073709551615,"c":65})");
  // Starts from zeros, so equality with the defaults proves that each extreme was read from the
  // text.
  Widths zero{0, 0, 0, 0, 0, 0, 0, 0, 0};
  JsonUtility::FromJsonOverwrite(json, zero);
  EXPECT_EQ(zero, Widths{});
}

TEST(JsonUtilityRead, NumbersConvertToTheFieldWithTruncationAndSaturation) {
  // Fractions are cut towards zero, then the result is clamped to the field's range. So 300
  // becomes 255 in a byte instead of wrapping to 44, and -3.9 becomes -3 in a signed field but 0
  // in an unsigned one.
  const struct {
    const char* json;
    std::int32_t i32;
    std::uint8_t u8;
    std::int64_t i64;
  } cases[] = {
      {"3.9", 3, 3, 3},
      {"-3.9", -3, 0, -3},
      {"-0.5", 0, 0, 0},
      {"1e20", 2147483647, 255, Lim64::max()},
      {"-1e20", -2147483648, 0, Lim64::min()},
      {"300", 300, 255, 300},
      {"-5", -5, 0, -5},
      {"4294967296", 2147483647, 255, 4294967296},
      {"18446744073709551615", 2147483647, 255, Lim64::max()},
      {"9223372036854775807", 2147483647, 255, Lim64::max()},
      {"-9223372036854775808", -2147483648, 0, Lim64::min()},
      {"9.3e18", 2147483647, 255, Lim64::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // 99 is not an expected result in any row, so a member that was skipped would show.
    EXPECT_EQ(Read<std::int32_t>(c.json, 99), c.i32);
    EXPECT_EQ(Read<std::uint8_t>(c.json, 99), c.u8);
    EXPECT_EQ(Read<std::int64_t>(c.json, 99), c.i64);
  }
  EXPECT_EQ(Read<std::uint64_t>("1e30"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Read<float>("2"), 2.0f);
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and it rounds to its even
  // neighbour.
  EXPECT_EQ(Read<float>("16777217"), 16777216.0f);
  EXPECT_EQ(Read<double>("-7"), -7.0);
  // Unlike the integers, a number too large for a float becomes infinity and not the largest
  // finite value.
  EXPECT_EQ(Read<float>("1e39"), std::numeric_limits<float>::infinity());
}

TEST(JsonUtilityRead, EnumsTravelAsTheirIntegers) {
  EXPECT_EQ(Write(Mode::Boost), R"({"v":7})");
  EXPECT_EQ(Write(TinyB), R"({"v":200})");
  EXPECT_EQ(Read<Mode>("1"), Mode::On);
  // A number without an enumerator is kept as it is, so a reader of the field must expect values
  // outside the named ones.
  EXPECT_EQ(static_cast<int>(Read<Mode>("42")), 42);
  // Clamped to the one-byte underlying type, not wrapped to 231.
  EXPECT_EQ(Read<Tiny>("999"), static_cast<Tiny>(255));
  // Names are not looked up: a string is the wrong kind, so the field keeps its start value.
  EXPECT_EQ(Read<Mode>(R"("On")", Mode::Boost), Mode::Boost);
}

TEST(JsonUtilityWrite, NestedRecordsContainersAndGlmTypes) {
  // A quaternion is written x, y, z, w although glm's constructor takes w first, so 0.5 comes last
  // here.
  EXPECT_EQ(JsonUtility::ToJson(Pose{}),
            R"({"v2":{"x":1,"y":2},"v3":{"x":0.1,"y":-0.5,"z":3},"v4":{"x":1,"y":2,"z":3,"w":4},)"
            R"("q":{"x":1,"y":2,"z":3,"w":0.5},"arr":[7,8],"inners":[{"a":4,"s":"four"}]})");
}

TEST(JsonUtilityWrite, StringsAreEscapedAndUtf8PassesThrough) {
  const struct {
    std::string value;
    const char* json;
  } cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"Привет, 東京 🚗", "\"Привет, 東京 🚗\""},
      {"/", R"("/")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string json = Write(c.value);
    EXPECT_EQ(json, std::string(R"({"v":)") + c.json + "}");
    EXPECT_EQ(JsonUtility::FromJson<One<std::string>>(json).v, c.value);
  }
}

TEST(JsonUtilityWrite, InvalidUtf8IsReplacedSoTheTextStillParses) {
  // Byte ff never occurs in UTF-8, and c3 opens a two-byte sequence that the string does not
  // finish. Each is replaced by U+FFFD, which is EF BF BD in UTF-8.
  const std::string json = Write(std::string("ok\xff\xc3", 4));
  EXPECT_EQ(json, "{\"v\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  EXPECT_EQ(JsonUtility::FromJson<One<std::string>>(json).v, "ok\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("Ёж \xF0\x9F\x9A\x97"));
  // In order: an overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short,
  // and a continuation byte with no lead.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(JsonUtilityRead, OverwriteReplacesPresentKeepsAbsentIgnoresUnknown) {
  Rich r;
  r.text = "keep me";
  r.inners = {{1, "a"}, {2, "b"}, {3, "c"}};
  // Mixes partial and unknown members. Records and glm values are updated member by member, while
  // lists are replaced as a whole.
  JsonUtility::FromJsonOverwrite(
      R"({"i8":9,"unknown":{"deep":[1,2]},"inner":{"a":42},"inners":[{"a":5}],"arr":[9],)"
      R"("v3":{"y":8},"q":{"w":0.5}})",
      r);
  EXPECT_EQ(r.i8, 9);
  EXPECT_EQ(r.text, "keep me");
  EXPECT_EQ(r.inner, (Inner{42, "x"}));  // nested record read into the existing value
  // A present array replaces the vector; its elements start from their defaults.
  EXPECT_EQ(r.inners, (std::vector<Inner>{{5, "x"}}));
  // A list shorter than the array zeroes the rest, so the former -2 and 0.25 do not survive.
  EXPECT_EQ(r.arr, (std::array<float, 3>{9, 0, 0}));
  EXPECT_EQ(r.v3, glm::vec3(0.1f, 8, 3));
  // Only w was present. The other parts keep the zeros of the default rotation.
  EXPECT_EQ(r.q, glm::quat(0.5f, 0, 0, 0));
  EXPECT_EQ(r.ints, (std::vector<int>{1, 2, 3}));
}

TEST(JsonUtilityRead, MemberOfTheWrongKindLeavesItsFieldUnchanged) {
  const Rich before;
  // Each entry pairs a field with a value of a kind it does not accept. None of them throws: a
  // wrong kind is treated like an absent member.
  const char* members[] = {
      R"("flag":1)",    R"("i8":"7")",      R"("f":true)",   R"("d":[1])",      R"("text":5)",
      R"("mode":"On")", R"("inner":[1,2])", R"("ints":{})",  R"("inners":"x")", R"("v2":[1,2])",
      R"("q":3)",       R"("arr":null)",    R"("i64":null)", R"("f":"fast")",   R"("empty":7)",
  };
  for (const char* member : members) {
    SCOPED_TRACE(member);
    Rich r;
    JsonUtility::FromJsonOverwrite(std::string("{") + member + "}", r);
    EXPECT_EQ(r, before);
  }
  // Elements of the wrong kind inside a present array read as defaults.
  Rich r;
  // A null for a string empties it, whereas the table above shows that a null leaves an integer or
  // an array alone.
  JsonUtility::FromJsonOverwrite(R"({"ints":[4,"five",6],"text":null})", r);
  EXPECT_EQ(r.ints, (std::vector<int>{4, 0, 6}));
  EXPECT_EQ(r.text, "");
}

// A record whose serialised form is two parallel lists built from a runtime map.
struct DataContainer {
  std::vector<std::string> keys;
  std::vector<int> values;
  std::map<std::string, int> lookup;  // runtime only
  int beforeCalls = 0;
  int afterCalls = 0;
  std::vector<std::string>* order = nullptr;
  TARN_FIELDS(keys, values)

  void OnBeforeSerialize() {
    ++beforeCalls;
    // Without clearing, a second save would append the same entries again.
    keys.clear();
    values.clear();
    for (const auto& [k, v] : lookup) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  void OnAfterDeserialize() {
    ++afterCalls;
    // The map is rebuilt from the lists, so entries from before the read must not linger.
    lookup.clear();
    // Stops at the shorter list, which drops a key without a value or a value without a key. For a
    // repeated key the later value wins.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) lookup[keys[i]] = values[i];
    if (order) order->push_back("container");
  }
};

// Declares only the hook that runs after reading, which shows that each hook is optional.
struct Holder {
  DataContainer single;
  std::vector<DataContainer> many;
  std::vector<std::string>* order = nullptr;
  TARN_FIELDS(single, many)
  void OnAfterDeserialize() {
    if (order) order->push_back("holder");
  }
};

TEST(JsonUtilityCallbacks, HooksRunOnTheRecordAndEveryNestedRecord) {
  Holder h;
  // Inserted as b then a, but the map iterates in key order, so the text lists a first.
  h.single.lookup = {{"b", 2}, {"a", 1}};
  h.many.resize(2);
  h.many[1].lookup = {{"z", 26}};
  const std::string json = JsonUtility::ToJson(h);
  EXPECT_EQ(json, R"({"single":{"keys":["a","b"],"values":[1,2]},)"
                  R"("many":[{"keys":[],"values":[]},{"keys":["z"],"values":[26]}]})");
  // Writing runs the hook on the caller's own record, so its counters and lists change during
  // ToJson.
  EXPECT_EQ(h.single.beforeCalls, 1);
  EXPECT_EQ(h.many[1].beforeCalls, 1);

  std::vector<std::string> order;
  Holder back;
  back.order = &order;
  // Only the holder and its single child get the list. Elements of many are created while reading
  // and keep a null pointer, so they add nothing to the order.
  back.single.order = &order;
  JsonUtility::FromJsonOverwrite(json, back);
  EXPECT_EQ(back.single.lookup, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  ASSERT_EQ(back.many.size(), 2u);
  EXPECT_EQ(back.many[1].lookup, (std::map<std::string, int>{{"z", 26}}));
  EXPECT_EQ(back.many[0].afterCalls, 1);
  // Children finish before their parent's hook sees them.
  EXPECT_EQ(order, (std::vector<std::string>{"container", "holder"}));
}

TEST(JsonUtilityRead, NonObjectOrMalformedTextThrowsAndLeavesTheTargetAlone) {
  // Three groups: valid JSON that is not an object, text that breaks the grammar, and text with an
  // invalid byte, a bare NaN or a comment. A NaN is accepted only as a quoted string.
  const char* texts[] = {
      "[]",
      "[{}]",
      "3",
      R"("text")",
      "null",
      "true",  // not an object
      "",
      "{",
      R"({"a":})",
      "{} x",
      "{'a':1}",
      R"({"a":1,})",  // malformed
      "{\"v\":\"\xff\"}",
      R"({"v":NaN})",
      "// c\n{}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Values other than the defaults reveal a target that was reset before the text was found to
    // be bad.
    Inner target{7, "seven"};
    try {
      JsonUtility::FromJsonOverwrite(text, target);
      ADD_FAILURE() << "no exception";
    } catch (const JsonException& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
    EXPECT_EQ(target, (Inner{7, "seven"}));
  }
  EXPECT_THROW(JsonUtility::FromJson<Inner>("[1]"), JsonException);
  Inner inner;
  // An already parsed value is held to the same rule: it must be an object.
  EXPECT_THROW(JsonUtility::ReadRecord(Json::array(), inner), JsonException);
}

TEST(JsonUtilityRoundTrip, RichRecordSurvivesCompactAndPrettyText) {
  Rich r;
  r.flag = false;
  r.f = -1e-7f;
  r.d = 6.02214076e23;
  r.names = {"", "Ёлка", "tab\there"};
  // Mixes an empty row with a negative zero, two details that a loose writer would lose.
  r.grid = {{}, {0.1f, 0.2f}, {-0.0f}};
  r.pair[1] = {9, "nine"};
  r.q = glm::quat(0.7071068f, 0, 0.7071068f, 0);
  for (bool pretty : {false, true}) {
    SCOPED_TRACE(pretty);
    const std::string json = JsonUtility::ToJson(r, pretty);
    const Rich back = JsonUtility::FromJson<Rich>(json);
    EXPECT_EQ(back, r);
    // The comparison above cannot see the sign of zero, so it is checked by bits.
    EXPECT_EQ(Bits(back.grid[2][0]), Bits(-0.0f));
    // An unchanged record writes identical text.
    EXPECT_EQ(JsonUtility::ToJson(back, pretty), json);
    // Writing the source again must give the same text, which shows that ToJson left it unchanged.
    EXPECT_EQ(JsonUtility::ToJson(r, pretty), json);
  }
}

TEST(JsonUtilityRead, ReadRecordOverwritesFromAParsedObject) {
  const Json file = JsonUtility::Parse(R"({"cars":[{"a":3,"s":"three"}]})");
  Inner inner;
  // Takes a part of a larger parsed document, so a caller can pick out one record without turning
  // it back into text.
  JsonUtility::ReadRecord(file["cars"][0], inner);
  EXPECT_EQ(inner, (Inner{3, "three"}));
}

// The depth limit guards outside input (remote sections, typed payloads): a scalar is one
// level, each container one more, and the deepest branch counts wherever it sits.
TEST(JsonDepth, TheDeepestBranchDecidesAgainstTheLimit) {
  struct Case {
    const char* text;
    std::size_t depth;
  };
  const Case cases[] = {
      {"1", 1},
      {"{}", 1},
      {"[]", 1},
      {"[1]", 2},
      {R"({"a":{"b":1}})", 3},
      {"[[[]]]", 3},
      {R"([1,2,3,[4,[5]],6])", 4},
      {R"({"a":1,"b":[1,2],"c":{"d":{"e":{"f":null}}},"g":2})", 5},  // deep in the middle
      {R"([[[[1]]],0])", 5},                                         // deep first
  };
  for (const Case& c : cases) {
    const Json value = Json::parse(c.text);
    // The limit is inclusive: a value of depth 3 passes a limit of 3 and fails one of 2. The two
    // checks together pin the exact depth.
    EXPECT_FALSE(JsonDeeperThan(value, c.depth)) << c.text;
    EXPECT_TRUE(JsonDeeperThan(value, c.depth - 1)) << c.text;
  }
}

// Far deeper than any stack a recursive walk could take.
TEST(JsonDepth, AHugeNestingIsMeasuredWithoutRecursion) {
  constexpr std::size_t kDepth = 200000;
  // 199,999 arrays around one scalar make exactly 200,000 levels.
  const std::string text = std::string(kDepth - 1, '[') + "0" + std::string(kDepth - 1, ']');
  const Json value = Json::parse(text);
  EXPECT_FALSE(JsonDeeperThan(value, kDepth));
  EXPECT_TRUE(JsonDeeperThan(value, kDepth - 1));
  // A small limit must give the same answer on a value that goes far beyond it.
  EXPECT_TRUE(JsonDeeperThan(value, 64));
}

}  // namespace
}  // namespace tarn::engine
