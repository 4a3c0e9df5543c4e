/*
 * Checks the text format that stores preference records in a cloud save chunk, from plain lines
 * through gzip to the limits on what decoding accepts. Encode turns a record map into lines and
 * reports through its second argument whether the bytes are raw1 or gz1, and Decode needs that
 * name to read them back. Broken text fails the whole chunk with a CloudSaveFormatException, while
 * a single value that is too large or nested too deep is dropped with a warning and the rest still
 * reads. The last test goes one level up, to a snapshot whose chunks draw on one shared decoding
 * budget.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/CloudBytes.h"
#include "game/cloud/snapshot/CloudSaveChunkCodec.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::authcloudsave {
namespace {

using Codec = CloudSaveChunkCodec;
using test::BytesOf;
using test::Rec;
using test::TextOf;
using VT = PreferenceCloudSyncValueType;

// Takes each map key from the record itself, so the two cannot differ. With equal keys emplace
// keeps the first record, unlike Decode, which keeps the last.
PreferenceCloudSyncRecords Records(std::initializer_list<PreferenceCloudSyncRecord> list) {
  PreferenceCloudSyncRecords records;
  for (const auto& r : list) records.emplace(r.key, r);
  return records;
}

// One record whose line is exactly `bytes` long: "k\t0\t0\t" and a value of 'é's
// (two bytes each) and 'v's, so the threshold is seen to count bytes.
PreferenceCloudSyncRecords LineOfBytes(std::size_t bytes) {
  // The fixed part of the line is 7 bytes, so 512 leaves 505 for the value: 252 two-byte
  // characters and one 'v'. For 511 it leaves 504, which needs no 'v'. The subtraction is
  // unsigned, so bytes must be at least 7.
  const std::size_t valueBytes = bytes - std::string("k\t0\t0\t\n").size();
  std::string value;
  while (value.size() + 2 <= valueBytes) value += "\xC3\xA9";
  if (value.size() < valueBytes) value += 'v';
  return Records({Rec("k", value, VT::String, 0)});
}

TEST(CloudSaveChunkCodec, WritesTheRecordLinesOfTheFormat) {
  std::string encoding;
  // A line holds key, type number, time and value, parted by tabs and ended by a newline. The type
  // numbers seen in this test are 0 for String, 1 for Int and 2 for Float.
  const auto data = Codec::Encode(Records({Rec("Money", "250", VT::Int, 1700000000000)}), encoding);
  EXPECT_EQ(encoding, "raw1");
  EXPECT_EQ(TextOf(data), "Money\t1\t1700000000000\t250\n");

  // Ordinal key order, negative times, escapes; CR stays raw.
  const auto escaped = Codec::Encode(
      Records({Rec("b", "tab\there", VT::String, -5), Rec("a\\", "line\nfeed\rcr", VT::Float, 7)}), encoding);
  // The records were given with b first, yet the line for a comes first. Backslash, tab and
  // newline are escaped in keys as well as values, since a raw tab or newline would split a field
  // or a record.
  EXPECT_EQ(TextOf(escaped), "a\\\\\t2\t7\tline\\nfeed\rcr\nb\t0\t-5\ttab\\there\n");

  EXPECT_TRUE(Codec::Encode({}, encoding).empty());
  EXPECT_EQ(encoding, "raw1");
}

// Empty data is accepted before the encoding name matters: "zip" and "" pass here, but are refused
// as unknown once there is data.
TEST(CloudSaveChunkCodec, NoDataIsAnEmptyChunkWhateverTheEncoding) {
  for (const char* encoding : {"raw1", "gz1", "zip", ""})
    EXPECT_TRUE(Codec::Decode({}, encoding).empty()) << encoding;
  EXPECT_TRUE(Codec::Decode(BytesOf(""), "raw1").empty());
}

TEST(CloudSaveChunkCodec, TextsSurviveARoundTrip) {
  // The texts with a literal backslash before t or n are the tricky ones: they must not come back
  // as a tab or a newline.
  const std::string awkward[] = {"\t",
                                 "\n",
                                 "\\",
                                 "\r",
                                 "a\tb\nc\\d\re",
                                 "\\t",
                                 "\\\\n",
                                 "",
                                 " spaced ",
                                 "\xE2\x82\xAC uro",
                                 "\xF0\x9F\x9A\x97"};
  PreferenceCloudSyncRecords records;
  int i = 0;
  for (const std::string& text : awkward) {
    // Each text goes into the key as well as the value, so both are escaped and read back. The
    // running number keeps the keys distinct, even for the empty text.
    const std::string key = "k" + std::to_string(i++) + text;
    records.emplace(key, Rec(key, text, VT::String, i));
  }
  std::string encoding;
  const auto data = Codec::Encode(records, encoding);
  EXPECT_EQ(Codec::Decode(data, encoding), records);
}

TEST(CloudSaveChunkCodec, CompressesFromFiveHundredTwelveBytesOfText) {
  std::string encoding;
  const auto below = LineOfBytes(511);
  const auto raw = Codec::Encode(below, encoding);
  EXPECT_EQ(encoding, "raw1");
  EXPECT_EQ(raw.size(), 511U);
  EXPECT_LT(below.begin()->second.value.size(), 511U);

  // This line has 512 bytes but only 260 characters, so a threshold counted in characters would
  // have left it raw.
  const auto atThreshold = LineOfBytes(512);
  const auto gz = Codec::Encode(atThreshold, encoding);
  EXPECT_EQ(encoding, "gz1");
  EXPECT_EQ(Codec::Decode(gz, "gz1"), atThreshold);

  // Any gzip reader takes it: the system's gzip gives back the exact text.
  const std::string gzip = std::filesystem::exists("/usr/bin/gzip") ? "/usr/bin/gzip" : "/bin/gzip";
  // The skip comes after the checks that need no outside tool, so those still run on a machine
  // without gzip.
  if (!std::filesystem::exists(gzip)) GTEST_SKIP() << "no gzip on this machine";
  test::TempDir dir;
  const auto packed = dir.path() / "chunk.gz";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before gzip opens it.
  std::ofstream(packed, std::ios::binary)
      .write(reinterpret_cast<const char*>(gz.data()), static_cast<std::streamsize>(gz.size()));
  const auto plain = dir.path() / "chunk.txt";
  // With -dc gzip writes the unpacked text to standard output, which goes into the plain file.
  ASSERT_EQ(test::RunProcess(gzip, {"-dc", packed.string()}, plain), 0);
  const std::string text = test::ReadFile(plain);
  EXPECT_EQ(text.size(), 512U);
  EXPECT_EQ(Codec::Decode(BytesOf(text), "raw1"), atThreshold);
}

TEST(CloudSaveChunkCodec, ReadsLenientNumbersAndKeepsTheLastOfEqualKeys) {
  // A plus sign and spaces around a number are accepted: "+1" reads as Int and " 42 " as 42. The
  // second line for a replaces the first, and the empty last field of b is a valid empty value.
  const auto records = Codec::Decode(BytesOf("a\t+1\t 42 \tfirst\nb\t 2\t-7\t\na\t1\t43\tsecond\n"), "raw1");
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records.at("a"), Rec("a", "second", VT::Int, 43));
  EXPECT_EQ(records.at("b"), Rec("b", "", VT::Float, -7));
}

TEST(CloudSaveChunkCodec, BrokenTextFailsAsAFormatFailureWithItsMessage) {
  struct Case {
    std::string text;
    std::string encoding;
    std::string message;
  };
  // Some rows break two rules and so fix which message wins. "a\t1" has too few fields and no
  // final newline, and is reported as truncated; a text ending in a lone backslash is reported as
  // a broken escape instead. The time 9223372036854775808 is one above the largest signed 64-bit
  // number. In the Mo\tney row the message shows the key already unescaped, with a real tab.
  const Case cases[] = {
      {"a\t1\t2\t3\t4\n", "raw1", "Too many fields in cloud save chunk record."},
      {"a\t1\t2\n", "raw1", "Too few fields in cloud save chunk record."},
      {"\n", "raw1", "Too few fields in cloud save chunk record."},
      {"a\t1\t2\tv\\\n", "raw1", "Unknown escape sequence in cloud save chunk."},
      {"a\t1\t2\t\\r\n", "raw1", "Unknown escape sequence in cloud save chunk."},
      {"a\t1\t2\tv\\", "raw1", "Broken escape sequence in cloud save chunk."},
      {"Money\t3\t2\tv\n", "raw1", "Invalid cloud save chunk record 'Money'."},
      {"Money\tx\t2\tv\n", "raw1", "Invalid cloud save chunk record 'Money'."},
      {"Money\t-1\t2\tv\n", "raw1", "Invalid cloud save chunk record 'Money'."},
      {"Money\t1\t9223372036854775808\tv\n", "raw1", "Invalid cloud save chunk record 'Money'."},
      {"Mo\\tney\t1\t1.5\tv\n", "raw1", "Invalid cloud save chunk record 'Mo\tney'."},
      {"a\t1\t2\tv", "raw1", "Truncated cloud save chunk."},
      {"a\t1", "raw1", "Truncated cloud save chunk."},
      {"a\t1\t2\tv\n", "zip", "Unknown cloud save chunk encoding 'zip'."},
      {"a\t1\t2\tv\n", "", "Unknown cloud save chunk encoding ''."},
  };
  // A case that decodes without throwing is recorded as a failure and the loop goes on, with the
  // trace naming the text at fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Codec::Decode(BytesOf(c.text), c.encoding);
      ADD_FAILURE() << "decoded";
    } catch (const CloudSaveFormatException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(CloudSaveChunkCodec, ACorruptGzipStreamFailsWithTheDecompressorsMessage) {
  std::string encoding;
  // 600 bytes is above the 512-byte threshold, so Encode yields a real gzip stream to cut in half.
  auto gz = Codec::Encode(LineOfBytes(600), encoding);
  ASSERT_EQ(encoding, "gz1");
  const std::vector<std::uint8_t> cases[] = {
      BytesOf("plainly not gzip"),
      std::vector<std::uint8_t>(gz.begin(), gz.begin() + static_cast<std::ptrdiff_t>(gz.size() / 2)),
  };
  for (const auto& data : cases) {
    try {
      Codec::Decode(data, "gz1");
      ADD_FAILURE() << "decoded";
    } catch (const CloudSaveFormatException& e) {
      // Only a non-empty message is asked for, because its wording comes from the decompressor.
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST(CloudSaveChunkCodec, InflatingStopsAtSixtyFourMebibytes) {
  const std::size_t cap = Codec::MaxDecompressedBytes;
  // 64 * 1024 * 1024 = 67,108,864. Exactly that many bytes still inflate; one more is refused.
  ASSERT_EQ(cap, 67'108'864U);
  // Decompress is called directly because a run of 'a' without tabs or a newline is no valid
  // record for Decode.
  EXPECT_EQ(Codec::Decompress(test::GzipOfRepeated(cap, 'a')).size(), cap);
  // One unended field: the parser keeps at most a value's worth of it, so only the
  // inflated size refuses it.
  const auto tooLarge = test::GzipOfRepeated(cap + 1, 'a');
  try {
    Codec::Decode(tooLarge, "gz1");
    ADD_FAILURE() << "decoded";
  } catch (const CloudSaveFormatException& e) {
    EXPECT_EQ(std::string(e.what()), "Cloud save chunk is too large.");
  }
}

TEST(CloudSaveChunkCodec, IllFormedUtf8ReadsAsReplacementCharacters) {
  // 0xFF cannot occur in UTF-8, and 0xC3 opens a two-byte character that the newline cuts short.
  // Each becomes U+FFFD, and the newline still ends the record instead of being swallowed.
  const auto records = Codec::Decode(BytesOf("k\xFF\t0\t1\tv\xC3\n"), "raw1");
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records.begin()->first, "k\xEF\xBF\xBD");
  EXPECT_EQ(records.begin()->second.value, "v\xEF\xBF\xBD");
}

TEST(CloudSaveChunkCodec, KeysAreWrittenInUtf16Order) {
  // U+1F697 is two UTF-16 units starting with a surrogate, so it sorts before U+FF5E,
  // although its UTF-8 bytes are greater.
  const std::string car = "\xF0\x9F\x9A\x97";
  const std::string tilde = "\xEF\xBD\x9E";
  std::string encoding;
  // The car's first UTF-16 unit is D83D, below FF5E, so its line comes first although the tilde
  // was listed first.
  const auto text =
      TextOf(Codec::Encode(Records({Rec(tilde, "1", VT::Int, 0), Rec(car, "2", VT::Int, 0)}), encoding));
  EXPECT_EQ(text, car + "\t1\t0\t2\n" + tilde + "\t1\t0\t1\n");
}

std::vector<std::uint8_t> GzipOf(const std::string& text) { return test::GzipOfText(text); }

// Builds a String record with time 1 and escapes nothing, so key and value must be free of tabs,
// newlines and backslashes.
std::string Line(const std::string& key, const std::string& value) { return key + "\t0\t1\t" + value + "\n"; }

class CloudValueLimitsTest : public test::AppFixture {};

// A value over the cap or nested too deep is left out with one line per key and run;
// the records beside it read.
TEST_F(CloudValueLimitsTest, OversizeAndDeepValuesAreLeftOutAndTheRestReads) {
  // deep nests exactly to the limit of 64 and must read; the extra pair of brackets makes deepest
  // 65 levels, which must be refused.
  const std::string deep = std::string(Codec::MaxValueDepth, '[') + std::string(Codec::MaxValueDepth, ']');
  const std::string deepest = "[" + deep + "]";
  // Big is one byte over the value cap and JustFits exactly at it, which pins the limit from both
  // sides.
  const std::string text = Line("Big", std::string(Codec::MaxValueBytes + 1, 'x')) + Line("Deep", deepest) +
                           Line("Fine", "7") + Line("JustFits", std::string(Codec::MaxValueBytes, 'y')) +
                           Line("Shallow", deep) +
                           Line("Text", "[[[[ not json ]]]] \"[\" " + std::string(200, '[')) +
                           Line("Quoted", "[\"" + std::string(200, '[') + "\"]");
  // The same text is read raw and gzipped, so the limits are shown to hold for both encodings.
  // Big, Deep and Text are each refused twice, yet only three warnings may be logged.
  for (const std::string encoding : {"raw1", "gz1"}) {
    SCOPED_TRACE(encoding);
    const std::vector<std::uint8_t> data = encoding == "gz1" ? GzipOf(text) : BytesOf(text);
    const PreferenceCloudSyncRecords records = Codec::Decode(data, encoding);
    EXPECT_FALSE(records.contains("Big"));
    EXPECT_FALSE(records.contains("Deep"));
    EXPECT_EQ(records.at("Fine").value, "7");
    EXPECT_EQ(records.at("JustFits").value.size(), Codec::MaxValueBytes);
    EXPECT_EQ(records.at("Shallow").value, deep);
    EXPECT_TRUE(records.contains("Quoted")) << "brackets inside a JSON string do not nest";
  }
  // "Text" starts with a bracket and nests 204 deep: refused; one line per key, however
  // often the copy is read.
  EXPECT_EQ(log().Warnings().size(), 3U);
  EXPECT_TRUE(
      log().Contains("[CloudSave] Cloud value of 'Big' refused: more than 1048576 bytes; the rest of "
                     "the copy applies."));
  EXPECT_TRUE(
      log().Contains("[CloudSave] Cloud value of 'Deep' refused: nested deeper than 64 levels; the rest of "
                     "the copy applies."));
}

// One cloud copy decodes into one budget, however its text is spread over chunks.
TEST(CloudSaveChunkCodec, AllChunksOfOneCopyShareOneBudget) {
  std::string text;
  // Each line has a value of 1,000,000 bytes, below the cap for a single value, so no record is
  // dropped. The 40 lines come to 40,000,350 bytes: one chunk fits under 67,108,864, but two make
  // 80,000,700 and do not.
  for (int i = 0; i < 40; ++i)
    text += Line("k" + std::to_string(i), std::string(std::size_t{1000} * 1000, 'v'));
  SavedGameSnapshot snapshot;
  for (const char* id : {"car_A", "car_B"}) {
    auto chunk = std::make_shared<SavedGameChunk>();
    chunk->Encoding = "gz1";
    chunk->Count = 40;
    chunk->Data = GzipOf(text);
    snapshot.Chunks.emplace(id, std::move(chunk));
  }
  // The budget belongs to the decoded copy, so the snapshot makes a round trip before its records
  // are read.
  const auto copy = SavedGameSnapshot::Decode(snapshot.Encode());
  ASSERT_TRUE(copy);
  // Reading car_A uses up part of the budget, which is why the equally large car_B is the one
  // refused below.
  EXPECT_EQ(copy->GetRecords("car_A").size(), 40U) << "one chunk alone fits";
  try {
    copy->GetRecords("car_B");
    ADD_FAILURE() << "decoded past the copy's budget";
  } catch (const CloudSaveFormatException& e) {
    EXPECT_EQ(std::string(e.what()), "Cloud save copy is too large to decode.");
  }
  // The refused chunk must not push the count past the cap.
  EXPECT_LE(copy->DecodeBudget()->Used(), Codec::MaxDecompressedBytes);
  // Decoded outside the copy, the same bytes read in full, so the refusal came from the shared
  // budget and not from the chunk's data.
  EXPECT_EQ(Codec::Decode(copy->Chunks.at("car_B")->Data, "gz1").size(), 40U) << "and alone it reads";
}

}  // namespace
}  // namespace tarn::authcloudsave
