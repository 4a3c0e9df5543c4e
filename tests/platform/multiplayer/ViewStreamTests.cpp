/*
 * Writes values to a ViewStream, turns the bytes into a reading stream and checks what comes back.
 * A stream has one direction at a time: writing appends tagged values to its bytes, while reading
 * decodes a whole record first and then hands the values out in order. Reads that cannot be met
 * give null or an empty optional instead of throwing. The reset calls switch direction on the same
 * object, and a record that fails to decode leaves no values behind.
 */
#include <gtest/gtest.h>

#include "platform/multiplayer/ViewStream.h"

namespace tarn::platform::mp {
namespace {

// A car's state record: chunk, pose, velocity, byte-coded inputs, engine and flags.
void WriteCarRecord(ViewStream& s) {
  s.SendNext(std::int32_t{4});
  s.SendNext(glm::vec3(10.5f, 0.25f, -300.0f));
  s.SendNext(glm::quat(0.7071f, 0.0f, 0.7071f, 0.0f));
  s.SendNext(glm::vec3(0.0f, 0.0f, 27.0f));
  s.SendNext(std::uint8_t{150});
  s.SendNext(std::uint8_t{100});
  s.SendNext(-0.35f);
  s.SendNext(std::uint8_t{100});
  s.SendNext(std::uint8_t{200});
  s.SendNext(std::uint8_t{100});
  s.SendNext(4200.0f);
  s.SendNext(std::int32_t{3});
  s.SendNext(std::int32_t{1});
  s.SendNext(0.5f);
  s.SendNext(0.5f);
  s.SendNext(std::uint8_t{4 | 8});
}

TEST(ViewStream, CarRecordRoundTrips) {
  ViewStream out;
  ASSERT_TRUE(out.IsWriting());
  WriteCarRecord(out);
  // Count is in values, not bytes; the sixteen values take 15 + 26 + 17 + 12 + 20 = 90 bytes.
  EXPECT_EQ(out.Count(), 16u);
  // 5 per int32, 13 per vector, 17 for the quaternion, 2 per byte, 5 per float
  EXPECT_EQ(out.bytes().size(), 3 * 5u + 2 * 13u + 17u + 6 * 2u + 4 * 5u);

  auto in = ViewStream::ForReading(out.bytes(), MessageInfo{7, 12.75, 7001});
  ASSERT_TRUE(in);
  EXPECT_TRUE(in->IsReading());
  EXPECT_EQ(in->Count(), 16u);
  EXPECT_EQ(in->info().senderActor, 7);
  EXPECT_EQ(in->info().sentServerTime, 12.75);
  EXPECT_EQ(in->info().viewId, 7001);

  // Reads must follow the order and types of WriteCarRecord, as the stream finds values by
  // position alone.
  EXPECT_EQ(in->ReceiveNext<std::int32_t>(), 4);
  EXPECT_EQ(in->ReceiveNext<glm::vec3>(), glm::vec3(10.5f, 0.25f, -300.0f));
  EXPECT_EQ(in->ReceiveNext<glm::quat>(), glm::quat(0.7071f, 0.0f, 0.7071f, 0.0f));
  EXPECT_EQ(in->ReceiveNext<glm::vec3>(), glm::vec3(0.0f, 0.0f, 27.0f));
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 150);
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 100);
  EXPECT_EQ(in->ReceiveNext<float>(), -0.35f);
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 100);
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 200);
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 100);
  EXPECT_EQ(in->ReceiveNext<float>(), 4200.0f);
  EXPECT_EQ(in->ReceiveNext<std::int32_t>(), 3);
  EXPECT_EQ(in->ReceiveNext<std::int32_t>(), 1);
  EXPECT_EQ(in->ReceiveNext<float>(), 0.5f);
  EXPECT_EQ(in->ReceiveNext<float>(), 0.5f);
  // The flags 4 | 8 come back as the one byte 12.
  EXPECT_EQ(in->ReceiveNext<std::uint8_t>(), 12);
  EXPECT_EQ(in->ReadPosition(), 16u);

  // Past the end: null, forever.
  EXPECT_TRUE(in->ReceiveNext().IsNull());
  EXPECT_TRUE(in->PeekNext().IsNull());
  EXPECT_FALSE(in->ReceiveNext<std::int32_t>());
}

TEST(ViewStream, TypedReadOfAnotherTypeIsEmptyButConsumes) {
  ViewStream out;
  out.SendNext(std::int32_t{9});
  out.SendNext("next");
  auto in = ViewStream::ForReading(out.bytes());
  ASSERT_TRUE(in);
  // Peeking leaves the position alone, so the typed read below still meets the 9.
  EXPECT_EQ(in->PeekNext(), Value(std::int32_t{9}));
  EXPECT_FALSE(in->ReceiveNext<float>());  // no conversion from int32
  // The failed float read moved past the int32; had it stayed there, this read would meet the 9
  // and come back empty.
  EXPECT_EQ(in->ReceiveNext<std::string>(), "next");
}

TEST(ViewStream, WritingNothingGivesAnEmptyRecord) {
  ViewStream out;
  EXPECT_EQ(out.Count(), 0u);
  EXPECT_TRUE(out.bytes().empty());
  // Zero bytes are a valid record of no values, so the optional is filled here, unlike for a
  // malformed record.
  auto in = ViewStream::ForReading(out.bytes());
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Count(), 0u);
  EXPECT_TRUE(in->ReceiveNext().IsNull());
}

TEST(ViewStream, MalformedRecordIsRefusedWhole) {
  ViewStream out;
  WriteCarRecord(out);
  ByteArray bytes(out.bytes().begin(), out.bytes().end());
  // The record now ends in a lone tag, with fifteen complete values ahead of it.
  bytes.pop_back();  // the flags byte's payload is gone
  EXPECT_FALSE(ViewStream::ForReading(bytes));

  ViewStream reused;
  // The in-place form reports failure by its return value and keeps the reason in error().
  EXPECT_FALSE(reused.ResetForReading(bytes));
  EXPECT_EQ(reused.error().kind, DecodeErrorKind::Truncated);
  EXPECT_EQ(reused.Count(), 0u);  // no value of the good prefix is readable
  EXPECT_TRUE(reused.ReceiveNext().IsNull());

  // After the pop the last byte is the tag of the flags, so this replaces a tag and not a payload.
  bytes.back() = 0xEE;  // an unknown tag where the flags were
  EXPECT_FALSE(reused.ResetForReading(bytes));
  EXPECT_EQ(reused.error().kind, DecodeErrorKind::UnknownTag);
}

TEST(ViewStream, DirectionIsRespected) {
  ViewStream out;
  EXPECT_TRUE(out.ReceiveNext().IsNull());  // a writing stream reads nothing
  out.SendNext(1);
  // Built straight from values, the stream has no bytes of its own, which is why bytes() is
  // expected to stay empty below.
  ViewStream in = ViewStream::ForReading({Value(2)});
  in.SendNext(3);  // a reading stream writes nothing
  EXPECT_EQ(in.Count(), 1u);
  EXPECT_TRUE(in.bytes().empty());
  EXPECT_EQ(in.ReceiveNext(), Value(2));
}

TEST(ViewStream, ReuseKeepsStorageAndClearsState) {
  ViewStream stream;
  WriteCarRecord(stream);
  // A copy, because the stream's own buffer is about to be reset and written again.
  const ByteArray record(stream.bytes().begin(), stream.bytes().end());
  const std::uint8_t* data = stream.bytes().data();

  ASSERT_TRUE(stream.ResetForReading(record, MessageInfo{2, 1.0, 2001}));
  EXPECT_EQ(stream.Count(), 16u);
  // Moves the read position off zero, so the reset has some reading state to clear.
  stream.ReceiveNext();

  stream.ResetForWriting();
  EXPECT_TRUE(stream.IsWriting());
  EXPECT_EQ(stream.Count(), 0u);
  WriteCarRecord(stream);
  EXPECT_EQ(stream.bytes().data(), data);  // the writer's buffer was kept
  // Equal bytes show that nothing from the first record was left in front of or behind the second.
  EXPECT_EQ(ByteArray(stream.bytes().begin(), stream.bytes().end()), record);
}

}  // namespace
}  // namespace tarn::platform::mp
