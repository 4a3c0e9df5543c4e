// The packed view frame: what it costs a car's record, that every frame reads back
// as written, what a reader refuses, and that peers of another packing refuse each
// other at hello.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Application.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::platform::mp {
namespace {

using T = Tag;
// A car's record: chunk, pose, velocity, byte-coded inputs and steer, engine, gear,
// direction, differential outputs and flags.
constexpr std::array<Tag, 16> kCar = {T::Int32, T::Vector3, T::Quaternion, T::Vector3, T::Byte,  T::Byte,
                                      T::Float, T::Byte,    T::Byte,       T::Byte,    T::Float, T::Int32,
                                      T::Int32, T::Float,   T::Float,      T::Byte};

// The order and types here must follow kCar value for value, since PackRecord refuses a record
// whose tags differ from the layout it is given. Each SendNext writes a tag byte and then the
// payload, so the sixteen values cost sixteen bytes that packing can drop.
ByteArray CarRecord() {
  ViewStream s;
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
  return s.TakeBytes();
}

// Builds the message as a server passes it on, with the sender and the server's time that an
// upward frame lacks. A layout of 0 stands for a record still in its tagged form.
Message Relayed(ByteArray record, int viewId, int sender, std::uint8_t layout) {
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(static_cast<std::int32_t>(viewId)))
      .Set(Param::Data, Value(std::move(record)))
      .Set(Param::Sender, Value(static_cast<std::int32_t>(sender)))
      .Set(Param::ServerTime, Value(1234.5));
  // Left out at 0, so a tagged record has no Layout parameter at all, and the round trip can check
  // that decoding does not invent one.
  if (layout != 0) m.Set(Param::Layout, Value(layout));
  return m;
}

// The sizes follow from the types: 15 bytes of int32, 26 of vectors, 17 of quaternion, 12 of bytes
// and 20 of floats make 90 tagged. Taking off one tag for each of the 16 values leaves 74.
TEST(ViewFrame, ACarsRecordTravelsAsItsPayloadsInAFrameOfAtMost88Bytes) {
  const ByteArray tagged = CarRecord();
  ASSERT_EQ(tagged.size(), 90u);
  const std::uint8_t code = RecordLayoutCode(kCar);
  // 0 is the answer for a layout that cannot be packed, so the rest of the test needs another
  // code.
  ASSERT_NE(code, 0);
  const std::optional<ByteArray> packed = PackRecord(tagged, kCar);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(packed->size(), 74u) << "the values alone";
  EXPECT_EQ(UnpackRecord(*packed, kCar), tagged);

  Message up(Op::ViewData);
  up.Set(Param::ViewId, Value(std::int32_t{7001}))
      .Set(Param::Data, Value(*packed))
      .Set(Param::Layout, Value(code));
  // Four bytes beyond the 74 of the record: the op, the form byte and two for the view id. The
  // layout code therefore takes no byte of its own.
  EXPECT_EQ(EncodeMessage(up).size(), 78u);
  // The relayed frame adds nine bytes to the 78: one for the sender and eight for the server's
  // time.
  EXPECT_EQ(EncodeMessage(Relayed(*packed, 7001, 7, code)).size(), 87u);
  EXPECT_EQ(EncodeMessage(Relayed(*packed, 16001, 16, code)).size(), 87u) << "sixteen actors in two-byte ids";
}

TEST(ViewFrame, EveryFrameReadsBackAsWritten) {
  const ByteArray tagged = CarRecord();
  const ByteArray packed = PackRecord(tagged, kCar).value();
  // These cover a packed record, a tagged one, the edges of the integers (a view id of -1 and the
  // largest sender) and a record with no bytes.
  std::vector<Message> messages = {Relayed(packed, 7001, 7, RecordLayoutCode(kCar)), Relayed(tagged, 5, 1, 0),
                                   Relayed(tagged, -1, std::numeric_limits<std::int32_t>::max(), 0),
                                   Relayed(ByteArray{}, 1001, 1, 0)};
  // The upward direction: no sender or time, but the reliable flag, which the relayed messages do
  // not set.
  Message reliableUp(Op::ViewData);
  reliableUp.Set(Param::ViewId, Value(std::int32_t{2001}))
      .Set(Param::Data, Value(tagged))
      .Set(Param::Reliable, Value(true));
  messages.push_back(reliableUp);
  for (const Message& m : messages) {
    const ByteArray frame = EncodeMessage(m);
    std::string error;
    const std::optional<Message> back = DecodeMessage(frame, &error);
    // Stops the test on failure, because the checks below dereference the result.
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->Int(Param::ViewId), m.Int(Param::ViewId));
    EXPECT_EQ(*back->Bytes(Param::Data), *m.Bytes(Param::Data));
    EXPECT_EQ(back->Int(Param::Sender), m.Int(Param::Sender));
    EXPECT_EQ(back->Double(Param::ServerTime), m.Double(Param::ServerTime));
    EXPECT_EQ(back->Int(Param::Layout), m.Int(Param::Layout));
    EXPECT_EQ(back->Bool(Param::Reliable), m.Bool(Param::Reliable));
    // Encoding the decoded message must give the same bytes, which also catches a field that
    // decodes to an equal value but would be written differently.
    EXPECT_EQ(EncodeMessage(*back), frame);
  }
}

TEST(ViewFrame, AReaderRefusesWhatNoWriterMakes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Opens like the stamped frame in the table below, but carries all eight bytes of its time,
  // highest byte first, and one byte of data after it. The NaN is thus in a frame of full length.
  std::vector<std::uint8_t> nanTime = {15, 0x40, 1, 1};
  for (int i = 7; i >= 0; --i)
    nanTime.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(nan) >> (8 * i)));
  nanTime.push_back(0);
  // View ids come in groups of seven bits, low group first, with the high bit set while more
  // follow. So 0x81 0x00 is 1 spread over two bytes where 0x01 would do, and four 0xFF bytes with
  // 0x1F carry 28 + 5 = 33 bits.
  const std::vector<std::vector<std::uint8_t>> frames = {
      {15},                                   // no form
      {15, 0},                                // no view id
      {15, 0, 0x80},                          // a view id that ends early
      {15, 0, 0x81, 0x00, 1},                 // a view id in more bytes than it needs
      {15, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F},  // a view id past 32 bits
      {15, 0x40, 1, 1, 0, 0},                 // a stamped frame without its time
      nanTime,
  };
  // The sizes are all different, so the printed size tells which frame was wrongly accepted.
  for (const auto& frame : frames) EXPECT_FALSE(DecodeMessage(frame).has_value()) << frame.size();

  // A record of another layout, or of the right layout cut or grown, is not unpacked.
  const ByteArray packed = PackRecord(CarRecord(), kCar).value();
  // A packed record has no tags to check, so its length must match the layout exactly: kCar takes
  // 74 bytes, and both 73 and 75 are refused.
  EXPECT_FALSE(UnpackRecord(ByteArray(packed.begin(), packed.end() - 1), kCar));
  ByteArray longer = packed;
  longer.push_back(0);
  EXPECT_FALSE(UnpackRecord(longer, kCar));
  // Agrees with the car's record on the first tag and departs at the second, where the record has
  // a vector.
  const std::array<Tag, 2> other = {T::Int32, T::Float};
  EXPECT_FALSE(PackRecord(CarRecord(), other));
  EXPECT_EQ(RecordLayoutCode(std::array<Tag, 1>{T::String}), 0) << "no fixed size";
  EXPECT_NE(RecordLayoutCode(kCar), RecordLayoutCode(other));

  // A view id of the wrong type must throw when encoding, not go out as some other id.
  Message typeless(Op::ViewData);
  typeless.Set(Param::ViewId, Value("seven")).Set(Param::Data, Value(ByteArray{1}));
  EXPECT_THROW(EncodeMessage(typeless), std::invalid_argument);
  // Method has no place in a view frame; encoding throws instead of dropping it silently.
  Message extra(Op::ViewData);
  extra.Set(Param::ViewId, Value(1)).Set(Param::Data, Value(ByteArray{1})).Set(Param::Method, Value("m"));
  EXPECT_THROW(EncodeMessage(extra), std::invalid_argument);
}

TEST(ViewFrame, AClientRefusesTheWelcomeOfAServerOfAnotherPacking) {
  // A server of another packing, as a client meets it: its welcome says so.
  LoopbackHub other;
  ServerTransport& server = other.server();
  ServerTransport::Handlers serving;
  serving.received = [&server](PeerId peer, std::span<const std::uint8_t> frame) {
    const auto m = DecodeMessage(frame);
    if (!m || m->op != Op::Hello) return;
    Message welcome(Op::Welcome);
    welcome.Set(Param::Region, Value("eu"))
        .Set(Param::ServerTime, Value(1.0))
        .Set(Param::ClientTime, Value(m->Double(Param::ClientTime).value_or(0.0)))
        .Set(Param::Encoding, Value(std::int32_t{kViewFrameEncoding + 1}));
    server.Send(peer, EncodeMessage(welcome), Delivery::Reliable);
  };
  server.SetHandlers(std::move(serving));
  engine::Application app;
  engine::Application::Scope scope(app);
  Client& client = Network::client();
  client.SetTransportFactory([&other](const ServerSettings&) { return other.CreateClient(); });
  ASSERT_TRUE(client.ConnectToRegion("eu"));
  // Each turn lets the client act and then the server answer. The limit of ten turns makes a
  // client that stays connected fail the checks below instead of hanging the test.
  for (int i = 0; i < 10 && client.NetworkClientState() != ClientState::Disconnected; ++i) {
    app.Tick(1.0f / 60.0f);
    server.Service();
  }
  EXPECT_EQ(client.NetworkClientState(), ClientState::Disconnected);
  EXPECT_EQ(client.LastDisconnectCause(), DisconnectCause::InvalidVersion);
}

}  // namespace
}  // namespace tarn::platform::mp
