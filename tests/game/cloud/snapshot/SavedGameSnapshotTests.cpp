/*
 * Fixes the byte format of a cloud save and the rules of the snapshot held in memory. Encoding is
 * checked against exact bytes, decoding against broken ones, each with its exception and message.
 * The other tests cover the operation log with its limit of ten, chunks that are decoded only when
 * asked for, and writer marks that follow the chunks. A change to the expected bytes is a change
 * of the format itself.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../support/CloudBytes.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::authcloudsave {
namespace {

using test::BytesOf;
using test::FromHex;
using test::Rec;
using test::ToHex;
using VT = PreferenceCloudSyncValueType;

std::shared_ptr<SavedGameOperation> Op(std::string id) {
  auto op = std::make_shared<SavedGameOperation>();
  op->Id = std::move(id);
  return op;
}

PreferenceCloudSyncRecords Records(std::initializer_list<PreferenceCloudSyncRecord> list) {
  PreferenceCloudSyncRecords records;
  for (const auto& r : list) records.emplace(r.key, r);
  return records;
}

// The snapshot of the format's worked example, and its 134 bytes.
SavedGameSnapshot Example() {
  SavedGameSnapshot s;
  s.Revision = 1;
  s.Writer = "w";
  s.UpdatedAtUtcMs = 1700000000000;
  auto op = Op(std::string(32, '0'));
  op->Parents["Money"] = SavedGameParent{true, "100"};
  s.AddOperation(op);
  s.SetChunk("main", Records({Rec("Money", "250", VT::Int, 1700000000000)}), 1);
  return s;
}
// The spaces only group the fields: FromHex passes over them, and 134 bytes must come out.
const char* const kExampleHex =
    "52564853 03000000 0100000000000000 0177 0068e5cf8b010000 01000000 20"
    "3030303030303030303030303030303030303030303030303030303030303030"
    "01000000 054d6f6e6579 01 03313030 01000000 046d61696e 0100000000000000 0472617731 01000000 1a000000"
    "4d6f6e657909310931373030303030303030303030093235300a";

// Bytes from parts: hex text, or a raw string when it starts with '='.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::string> parts) {
  std::vector<std::uint8_t> out;
  for (const std::string& part : parts) {
    // Zero bytes have to be given as hex: a literal turned into std::string ends at its first
    // zero.
    const auto bytes = part.starts_with("=") ? BytesOf(std::string_view(part).substr(1)) : FromHex(part);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

const std::string kHeader = "52564853 03000000";
// Eight bytes of revision, an empty writer as a single length byte 0, eight bytes of time: 17
// bytes that put a test right at the operation count.
const std::string kRevWriterTime = "0000000000000000 00 0000000000000000";

TEST(SavedGameSnapshot, AnEmptySnapshotIsThirtyThreeBytes) {
  const auto bytes = SavedGameSnapshot().Encode();
  EXPECT_EQ(ToHex(bytes),
            ToHex(FromHex("52564853 03000000 0000000000000000 00 0000000000000000 00000000 00000000")));
  // 4 magic + 4 schema + 8 revision + 1 writer length + 8 time + 4 operation count + 4 chunk count
  // = 33.
  EXPECT_EQ(bytes.size(), 33U);
}

TEST(SavedGameSnapshot, TheWorkedExampleEncodesAndDecodesByteForByte) {
  const auto expected = FromHex(kExampleHex);
  // Guards the constant itself, so a slip in the hex is not taken for an encoder fault.
  ASSERT_EQ(expected.size(), 134U);
  EXPECT_EQ(ToHex(Example().Encode()), ToHex(expected));

  const std::optional<SavedGameSnapshot> decoded = SavedGameSnapshot::Decode(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Revision, 1);
  EXPECT_EQ(decoded->Writer, "w");
  EXPECT_EQ(decoded->UpdatedAtUtcMs, 1700000000000);
  EXPECT_EQ(decoded->LastOperationId(), std::string(32, '0'));
  EXPECT_EQ(decoded->Operations[0]->Parents.at("Money"), (SavedGameParent{true, "100"}));
  EXPECT_EQ(decoded->GetRecords("main").at("Money"), Rec("Money", "250", VT::Int, 1700000000000));
  EXPECT_EQ(decoded->CountRecords(), 1);
  // Encoding what was decoded must give the same bytes again, so nothing is lost or normalised on
  // the way.
  EXPECT_EQ(ToHex(decoded->Encode()), ToHex(expected));
}

TEST(SavedGameSnapshot, NoDataIsNoSnapshotAndNoError) {
  EXPECT_FALSE(SavedGameSnapshot::Decode({}).has_value());
}

TEST(SavedGameSnapshot, BrokenBytesFailWithTheirKindAndMessage) {
  enum Kind { Format, Unsupported };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Kind kind;
    std::string message;
  };
  // The counts end at byte 33, so 17 bytes are left for 1,000 chunks. The count is refused as
  // such, before any chunk is reported as truncated.
  std::vector<std::uint8_t> thousandChunks = Bytes({kHeader, kRevWriterTime, "00000000", "e8030000"});
  thousandChunks.resize(50, 0);
  // String lengths carry seven bits per byte, low bits first. ffffffff0f fills 28 + 4 bits and
  // gives -1 as an int32; a fifth byte of 10 would set bit 32, and one of 80 asks for a sixth
  // byte, so both are too long. An incomplete magic is no save at all, a complete one with nothing
  // after it is a truncated save.
  const Case cases[] = {
      {"three bytes", Bytes({"=RVH"}), Format, "Saved game is not a Rovenhale cloud save."},
      {"other magic", Bytes({"=RVHX", "03000000"}), Format, "Saved game is not a Rovenhale cloud save."},
      {"magic only", Bytes({"=RVHS"}), Format, "Truncated cloud save snapshot."},
      {"schema 4", Bytes({"=RVHS", "04000000"}), Unsupported,
       "Cloud save schema 4 is newer than supported 3."},
      {"schema 2", Bytes({"=RVHS", "02000000"}), Format, "Unknown cloud save schema 2."},
      {"schema -1", Bytes({"=RVHS", "ffffffff"}), Format, "Unknown cloud save schema -1."},
      {"cut in the revision", Bytes({kHeader, "0100"}), Format, "Truncated cloud save snapshot."},
      {"1,000 chunks in 50 bytes", thousandChunks, Format, "Invalid count 1000 in cloud save snapshot."},
      {"negative operation count", Bytes({kHeader, kRevWriterTime, "ffffffff"}), Format,
       "Invalid count -1 in cloud save snapshot."},
      {"short chunk data",
       Bytes({kHeader, kRevWriterTime, "00000000 01000000", "04", "=main", "0100000000000000 04", "=raw1",
              "01000000 1a000000", "=Money\t1\t"}),
       Format, "Truncated cloud save chunk 'main'."},
      {"string longer than the input", Bytes({kHeader, "0000000000000000 05", "=ab"}), Format,
       "Truncated cloud save snapshot."},
      {"six-byte string length", Bytes({kHeader, "0000000000000000 8080808080 00"}), Format,
       "Too many bytes in what should have been a 7-bit encoded string length."},
      {"fifth length byte above 0x0F", Bytes({kHeader, "0000000000000000 ffffffff10"}), Format,
       "Too many bytes in what should have been a 7-bit encoded string length."},
      {"negative string length", Bytes({kHeader, "0000000000000000 ffffffff0f"}), Format,
       "Invalid string length -1 in cloud save snapshot."},
      {"cut in a parent", Bytes({kHeader, kRevWriterTime, "01000000 00 01000000 01", "=k"}), Format,
       "Truncated cloud save snapshot."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      SavedGameSnapshot::Decode(c.bytes);
      // ADD_FAILURE lets the loop go on to the next case; an exception of another type leaves the
      // test and fails it.
      ADD_FAILURE() << "decoded";
    } catch (const CloudSaveUnsupportedSchemaException& e) {
      EXPECT_EQ(c.kind, Unsupported);
      EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const CloudSaveFormatException& e) {
      EXPECT_EQ(c.kind, Format);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SavedGameSnapshot, ATruncatedSnapshotCarriesTheEndOfInputAsItsCause) {
  try {
    SavedGameSnapshot::Decode(Bytes({"=RVHS"}));
    FAIL() << "decoded";
  } catch (const CloudSaveFormatException& e) {
    // std::throw_with_nested adds std::nested_exception as a second base, which the static type
    // does not show; hence the dynamic_cast. The pointer is null unless another exception was
    // being handled at the throw.
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested->nested_ptr(), nullptr);
  }
}

TEST(SavedGameSnapshot, DecodingKeepsWhatItReadsAndIgnoresWhatFollows) {
  SavedGameSnapshot s;
  // Pushed straight into Operations, since AddOperation would trim the log to ten.
  for (int i = 0; i < 12; ++i) s.Operations.push_back(Op("op" + std::to_string(i)));
  auto withParents = Op("parents");
  withParents->Parents["Money"] = SavedGameParent{};
  s.Operations.push_back(withParents);
  auto bytes = s.Encode();
  bytes.insert(bytes.end(), {0xDE, 0xAD});  // trailing garbage
  const auto decoded = SavedGameSnapshot::Decode(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Operations.size(), 13U);  // no trimming on reading

  // A parent written as missing but with a value.
  const auto parentBytes = Bytes({kHeader, kRevWriterTime, "01000000", "02", "=op", "02000000", "01", "=k",
                                  "00", "03", "=old", "01", "=j", "01", "00", "00000000"});
  const auto parents = SavedGameSnapshot::Decode(parentBytes);
  ASSERT_TRUE(parents);
  // k is flagged missing yet has a value, old, which must be read to reach j but is not kept. j is
  // flagged present with length 0: an empty string, which is not the same as missing.
  EXPECT_EQ(parents->Operations[0]->Parents.at("k"), (SavedGameParent{false, std::nullopt}));
  EXPECT_EQ(parents->Operations[0]->Parents.at("j"), (SavedGameParent{true, ""}));

  SavedGameSnapshot trimmed = *decoded;
  // 13 + 1 = 14 operations: one call removes the four oldest, op0 to op3, not just one.
  trimmed.AddOperation(Op("new"));
  ASSERT_EQ(trimmed.Operations.size(), 10U);
  EXPECT_EQ(trimmed.Operations.front()->Id, "op4");
  EXPECT_EQ(trimmed.LastOperationId(), "new");
}

TEST(SavedGameSnapshot, TheLogKeepsTheTenNewestInOrder) {
  SavedGameSnapshot s;
  EXPECT_FALSE(s.LastOperationId().has_value());
  for (int i = 0; i < 11; ++i) s.AddOperation(Op(std::to_string(i)));
  ASSERT_EQ(s.Operations.size(), 10U);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(s.Operations[static_cast<std::size_t>(i)]->Id, std::to_string(i + 1));
  EXPECT_TRUE(s.HasOperation("10"));
  EXPECT_FALSE(s.HasOperation("0"));
  EXPECT_FALSE(s.HasOperation(""));
}

TEST(SavedGameSnapshot, ChunksAreWrittenInIdOrder) {
  SavedGameSnapshot s;
  // Set in reverse, so that insertion order cannot pass for id order.
  for (const char* id : {"tle", "main", "car_Rio"}) s.SetChunk(id, {}, 1);
  const std::string bytes = test::TextOf(s.Encode());
  const auto car = bytes.find("car_Rio"), main = bytes.find("main"), tle = bytes.find("tle");
  // Only tle needs this check: npos is the largest value, so if car_Rio or main were absent one of
  // the comparisons below would fail.
  ASSERT_NE(tle, std::string::npos);
  EXPECT_LT(car, main);
  EXPECT_LT(main, tle);
  const auto decoded = SavedGameSnapshot::Decode(s.Encode());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Chunks.size(), 3U);
  EXPECT_EQ(decoded->Chunks.at("main")->Encoding, "raw1");
  EXPECT_EQ(decoded->Chunks.at("main")->Count, 0);
  EXPECT_TRUE(decoded->Chunks.at("main")->Data.empty());
}

TEST(SavedGameSnapshot, FlattenKeepsTheNewerRecordAndTheFirstChunkOnEqualTimes) {
  SavedGameSnapshot s;
  s.SetChunk("b", Records({Rec("same", "from b", VT::String, 5), Rec("newer", "from b", VT::String, 9)}), 1);
  s.SetChunk("a", Records({Rec("same", "from a", VT::String, 5), Rec("newer", "from a", VT::String, 3)}), 1);
  const auto flat = s.Flatten();
  // Chunks are visited in id order whatever the order they were set in: a comes first, and b
  // replaces it only with a strictly later time, as 9 over 3 but not 5 over 5.
  EXPECT_EQ(flat.at("same").Chunk, "a");
  EXPECT_EQ(flat.at("same").Record.value, "from a");
  EXPECT_EQ(flat.at("newer").Chunk, "b");
  // Counts per chunk, so the two keys present in both count twice.
  EXPECT_EQ(s.CountRecords(), 4);
}

TEST(SavedGameSnapshot, ReadingMainInflatesNoOtherChunk) {
  SavedGameSnapshot s = Example();
  auto broken = std::make_shared<SavedGameChunk>();
  broken->Revision = 1;
  broken->Encoding = "gz1";
  broken->Count = 3;
  broken->Data = BytesOf("not gzip at all");
  s.Chunks["car_Rio"] = broken;
  const auto decoded = SavedGameSnapshot::Decode(s.Encode());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->GetRecords("main").size(), 1U);
  EXPECT_TRUE(decoded->GetRecords("absent").empty());
  // The stored counts give 1 + 3 = 4 records without decoding; the broken data itself would yield
  // none.
  EXPECT_EQ(decoded->CountRecords(), 4);
  EXPECT_THROW(decoded->GetRecords("car_Rio"), CloudSaveFormatException);
  // Asked again, the chunk fails again rather than reading as empty.
  EXPECT_THROW(decoded->GetRecords("car_Rio"), CloudSaveFormatException);
}

TEST(SavedGameSnapshot, IllFormedUtf8InStringsReadsAsReplacementCharacters) {
  const auto decoded = SavedGameSnapshot::Decode(
      Bytes({kHeader, "0000000000000000 02 ff41 0000000000000000", "00000000 00000000"}));
  ASSERT_TRUE(decoded);
  // Split in two because the hex escape would otherwise swallow the A, itself a hex digit.
  EXPECT_EQ(decoded->Writer,
            "\xEF\xBF\xBD"
            "A");
}

// Each writer's mark travels after the last chunk: readers of the plain layout skip
// it, a damaged one is dropped, a merge keeps the further mark of each writer.
TEST(SavedGameSnapshot, WriterMarksTravelAfterTheChunksAndSurviveMerges) {
  SavedGameSnapshot empty;
  EXPECT_EQ(empty.Encode().size(), 33U) << "no marks, no trailer";

  SavedGameSnapshot snapshot;
  snapshot.Revision = 3;
  snapshot.SetChunk("main", {{"Money", Rec("Money", "5", VT::Int, 1)}}, 3);
  snapshot.WriterMarks["a"] = {7, "op-a7"};
  snapshot.WriterMarks["b"] = {std::numeric_limits<std::int64_t>::max(), "op-b"};
  const std::vector<std::uint8_t> bytes = snapshot.Encode();
  const auto again = SavedGameSnapshot::Decode(bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->WriterMarks, snapshot.WriterMarks);
  EXPECT_EQ(again->Encode(), bytes);
  EXPECT_EQ(again->MarkOf("a").Sequence, 7);
  // A writer without a mark reads as sequence 0, below every mark set here.
  EXPECT_EQ(again->MarkOf("nobody").Sequence, 0);

  std::vector<std::uint8_t> cut = bytes;
  // Three bytes less cut only into the marks, after the last chunk; all marks are then dropped,
  // not just the last, and the chunks still read.
  cut.resize(cut.size() - 3);
  const auto damaged = SavedGameSnapshot::Decode(cut);
  ASSERT_TRUE(damaged);
  EXPECT_TRUE(damaged->WriterMarks.empty());
  EXPECT_EQ(damaged->GetRecords("main").at("Money").value, "5");

  SavedGameSnapshot other;
  other.WriterMarks["a"] = {9, "op-a9"};
  other.WriterMarks["c"] = {1, "op-c1"};
  // a rises from 7 to 9 and takes the operation id along, b is not in other and stays, c is new.
  snapshot.RaiseMarks(other);
  EXPECT_EQ(snapshot.MarkOf("a"), (SavedGameWriterMark{9, "op-a9"}));
  EXPECT_EQ(snapshot.MarkOf("b").Sequence, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(snapshot.MarkOf("c").OperationId, "op-c1");
}

}  // namespace
}  // namespace tarn::authcloudsave
