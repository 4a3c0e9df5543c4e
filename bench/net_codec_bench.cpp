// Size and cost of what a room sends: one car's state record through the view
// stream, and one second of a 10-player room's traffic at the online rate
// (every car's record 10 times a second to the 9 others, packed as its declared
// layout, the master's traffic state event every 0.2 s and its traffic cars' view
// states ten times a second). Sizes are reported as counters and printed against
// the goals; see bench/README.md.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "game/network/CarStateRecord.h"
#include "game/network/RoomProtocol.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/ViewStream.h"

namespace {

using namespace tarn::platform::mp;
namespace RoomProtocol = tarn::RoomProtocol;

constexpr int kPlayers = 10;
constexpr int kRecordsPerSecond = 10;  // the online rate (PhotonLobbyManager::OnlineRate)
constexpr double kTrafficPeriod = 0.2;
constexpr int kTrafficViewStatesPerSecond = 10;  // each active traffic car's view
constexpr std::int32_t kFirstTrafficViewId = 100;

std::uint8_t InputByte(float v) { return static_cast<std::uint8_t>((v + 1.0f) * 100.0f); }

// The sixteen values of a car's state record, in stream order.
void WriteCarRecord(ViewStream& s, float t) {
  s.SendNext(std::int32_t{3});                               // chunk
  s.SendNext(glm::vec3(12.5f + t, 0.42f, 640.0f + 30 * t));  // position
  s.SendNext(glm::quat(0.9914f, 0.0f, 0.1305f, 0.0f));       // rotation
  s.SendNext(glm::vec3(1.2f, -0.05f, 30.0f));                // velocity
  s.SendNext(InputByte(0.8f));                               // throttle
  s.SendNext(InputByte(0.0f));                               // brake
  s.SendNext(-0.12f);                                        // steer
  s.SendNext(InputByte(0.0f));                               // handbrake
  s.SendNext(InputByte(1.0f));                               // NOS
  s.SendNext(InputByte(0.0f));                               // clutch
  s.SendNext(5230.0f);                                       // engine speed
  s.SendNext(std::int32_t{4});                               // gear
  s.SendNext(std::int32_t{1});                               // direction
  s.SendNext(0.51f);                                         // differential left
  s.SendNext(0.49f);                                         // differential right
  s.SendNext(std::uint8_t{4 | 8});                           // flags
}

struct CarState {
  std::int32_t chunk = 0;
  glm::vec3 position{}, velocity{};
  glm::quat rotation{};
  float steer = 0, rpm = 0, diffLeft = 0, diffRight = 0;
  std::int32_t gear = 0, direction = 0;
  std::uint8_t throttle = 0, brake = 0, handbrake = 0, nos = 0, clutch = 0, flags = 0;
};

void ReadCarRecord(ViewStream& s, CarState& c) {
  c.chunk = s.ReceiveNext<std::int32_t>().value_or(0);
  c.position = s.ReceiveNext<glm::vec3>().value_or(glm::vec3{});
  c.rotation = s.ReceiveNext<glm::quat>().value_or(glm::quat{});
  c.velocity = s.ReceiveNext<glm::vec3>().value_or(glm::vec3{});
  c.throttle = s.ReceiveNext<std::uint8_t>().value_or(0);
  c.brake = s.ReceiveNext<std::uint8_t>().value_or(0);
  c.steer = s.ReceiveNext<float>().value_or(0);
  c.handbrake = s.ReceiveNext<std::uint8_t>().value_or(0);
  c.nos = s.ReceiveNext<std::uint8_t>().value_or(0);
  c.clutch = s.ReceiveNext<std::uint8_t>().value_or(0);
  c.rpm = s.ReceiveNext<float>().value_or(0);
  c.gear = s.ReceiveNext<std::int32_t>().value_or(0);
  c.direction = s.ReceiveNext<std::int32_t>().value_or(0);
  c.diffLeft = s.ReceiveNext<float>().value_or(0);
  c.diffRight = s.ReceiveNext<float>().value_or(0);
  c.flags = s.ReceiveNext<std::uint8_t>().value_or(0);
}

ByteArray CarRecord() {
  ViewStream s;
  WriteCarRecord(s, 0.0f);
  return s.TakeBytes();
}

// The master's active traffic cars as its stream sees them.
std::vector<RoomProtocol::TrafficCarState> TrafficCars(int cars) {
  std::vector<RoomProtocol::TrafficCarState> states;
  for (int i = 0; i < cars; ++i) {
    const float f = static_cast<float>(i);
    states.push_back({i, 3, {2.0f + f, 0.3f, 410.0f + 25 * f}, 181.5f, {0.0f, 0.0f, -18.0f}});
  }
  return states;
}

// A traffic car's view state: chunk, position in it, rotation, velocity.
void WriteTrafficViewState(ViewStream& s, int car, float t) {
  const float f = static_cast<float>(car);
  s.SendNext(std::int32_t{3});
  s.SendNext(glm::vec3(2.0f + f, 0.3f, 410.0f + 25 * f - 18.0f * t));
  s.SendNext(glm::quat(0.0131f, 0.0f, 0.9999f, 0.0f));
  s.SendNext(glm::vec3(0.0f, 0.0f, -18.0f));
}

struct TrafficViewState {
  std::int32_t chunk = 0;
  glm::vec3 position{}, velocity{};
  glm::quat rotation{};
};

void ReadTrafficViewState(ViewStream& s, TrafficViewState& v) {
  v.chunk = s.ReceiveNext<std::int32_t>().value_or(0);
  v.position = s.ReceiveNext<glm::vec3>().value_or(glm::vec3{});
  v.rotation = s.ReceiveNext<glm::quat>().value_or(glm::quat{});
  v.velocity = s.ReceiveNext<glm::vec3>().value_or(glm::vec3{});
}

ByteArray TrafficViewRecord() {
  ViewStream s;
  WriteTrafficViewState(s, 0, 0.0f);
  return s.TakeBytes();
}

// A car's record as the client sends it: its payloads alone, as the car's view
// declares the record's layout.
ByteArray Packed(const ByteArray& record) {
  return PackRecord(record, tarn::CarStateRecord::Layout()).value_or(ByteArray{});
}
const std::uint8_t kCarLayout = RecordLayoutCode(tarn::CarStateRecord::Layout());

// The frames as the client sends them and as the server relays them (stamped
// with the sender and the server time). Layout 0: tagged values.
ByteArray ViewFrameUp(const ByteArray& record, std::int32_t viewId = 7001, std::uint8_t layout = 0) {
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(viewId)).Set(Param::Data, Value(record));
  if (layout != 0) m.Set(Param::Layout, Value(layout));
  return EncodeMessage(m);
}

ByteArray ViewFrameDown(const ByteArray& record, std::int32_t viewId = 7001, std::int32_t sender = 7,
                        std::uint8_t layout = 0) {
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(viewId))
      .Set(Param::Data, Value(record))
      .Set(Param::Sender, Value(sender))
      .Set(Param::ServerTime, Value(1234.56));
  if (layout != 0) m.Set(Param::Layout, Value(layout));
  return EncodeMessage(m);
}

ByteArray EventFrameUp(const ObjectArray& content) {
  Message m(Op::RaiseEvent);
  m.Set(Param::Code, Value(std::uint8_t{52}))
      .Set(Param::Content, Value(content))
      .Set(Param::Receivers, Value(std::uint8_t{0}));
  return EncodeMessage(m);
}

ByteArray EventFrameDown(const ObjectArray& content) {
  Message m(Op::RaiseEvent);
  m.Set(Param::Code, Value(std::uint8_t{52}))
      .Set(Param::Content, Value(content))
      .Set(Param::Sender, Value(std::int32_t{1}))
      .Set(Param::ServerTime, Value(1234.56));
  return EncodeMessage(m);
}

void BM_CarRecordEncode(benchmark::State& state) {
  ViewStream stream;
  float t = 0.0f;
  for (auto _ : state) {
    stream.ResetForWriting();
    WriteCarRecord(stream, t);
    benchmark::DoNotOptimize(stream.bytes().data());
    t += 0.05f;
  }
  state.counters["record_bytes"] = static_cast<double>(stream.bytes().size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarRecordEncode);

void BM_CarRecordDecode(benchmark::State& state) {
  const ByteArray record = CarRecord();
  ViewStream stream;
  CarState car;
  for (auto _ : state) {
    if (!stream.ResetForReading(record, MessageInfo{7, 1.0, 7001})) state.SkipWithError("record refused");
    ReadCarRecord(stream, car);
    benchmark::DoNotOptimize(car);
  }
  state.counters["record_bytes"] = static_cast<double>(record.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarRecordDecode);

// One second of a full room: every car's records go up once and come down to
// each of the others; the master's traffic event and its traffic cars' view states
// likewise. The time is the codec work of that second (each frame encoded once,
// decoded and read by every receiver: the event through the game's reader); the
// counters are the bytes per second it puts on the wire.
void BM_RoomTrafficSecond(benchmark::State& state) {
  const int trafficCars = static_cast<int>(state.range(0));
  const int events = static_cast<int>(std::lround(1.0 / kTrafficPeriod));
  const int others = kPlayers - 1;
  const std::vector<RoomProtocol::TrafficCarState> cars = TrafficCars(trafficCars);
  const ObjectArray traffic = RoomProtocol::WriteTrafficState(cars);  // event 52's content

  ViewStream writer;
  ViewStream reader;
  CarState car;
  TrafficViewState view;
  std::size_t trafficRead = 0;
  for (auto _ : state) {
    for (int player = 0; player < kPlayers; ++player) {
      for (int i = 0; i < kRecordsPerSecond; ++i) {
        writer.ResetForWriting();
        WriteCarRecord(writer, static_cast<float>(i));
        const std::optional<ByteArray> packed = PackRecord(writer.bytes(), tarn::CarStateRecord::Layout());
        if (!packed) state.SkipWithError("the record is not the car's layout");
        const ByteArray down = ViewFrameDown(packed.value_or(ByteArray{}), 7001, 7, kCarLayout);
        for (int r = 0; r < others; ++r) {
          const auto message = DecodeMessage(down);
          const ByteArray* data = message ? message->Bytes(Param::Data) : nullptr;
          const std::optional<ByteArray> tagged =
              data != nullptr ? UnpackRecord(*data, tarn::CarStateRecord::Layout()) : std::nullopt;
          if (!tagged || !reader.ResetForReading(*tagged)) state.SkipWithError("frame refused");
          ReadCarRecord(reader, car);
        }
      }
    }
    if (trafficCars > 0) {
      for (int e = 0; e < events; ++e) {
        const ByteArray down = EventFrameDown(RoomProtocol::WriteTrafficState(cars));
        for (int r = 0; r < others; ++r) {
          const auto message = DecodeMessage(down);
          const Value* content = message ? message->Get(Param::Content) : nullptr;
          if (content == nullptr) state.SkipWithError("event refused");
          const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(*content);
          if (!read.ok() || read.cars.size() != static_cast<std::size_t>(trafficCars))
            state.SkipWithError("traffic state refused");
          trafficRead += read.cars.size();
        }
      }
      for (int i = 0; i < kTrafficViewStatesPerSecond; ++i) {
        for (int c = 0; c < trafficCars; ++c) {
          writer.ResetForWriting();
          WriteTrafficViewState(writer, c, static_cast<float>(i) / kTrafficViewStatesPerSecond);
          const ByteArray down = ViewFrameDown(ByteArray(writer.bytes().begin(), writer.bytes().end()),
                                               kFirstTrafficViewId + c, 1);
          for (int r = 0; r < others; ++r) {
            const auto message = DecodeMessage(down);
            const ByteArray* data = message ? message->Bytes(Param::Data) : nullptr;
            if (data == nullptr || !reader.ResetForReading(*data)) state.SkipWithError("view frame refused");
            ReadTrafficViewState(reader, view);
          }
        }
      }
    }
    benchmark::DoNotOptimize(car);
    benchmark::DoNotOptimize(view);
    benchmark::DoNotOptimize(trafficRead);
  }

  const ByteArray record = CarRecord();
  const ByteArray viewRecord = TrafficViewRecord();
  const double viewStates = static_cast<double>(trafficCars) * kTrafficViewStatesPerSecond;
  const ByteArray packedRecord = Packed(record);
  const double carUpFrame = static_cast<double>(ViewFrameUp(packedRecord, 7001, kCarLayout).size());
  const double carDownFrame = static_cast<double>(ViewFrameDown(packedRecord, 7001, 7, kCarLayout).size());
  const double carUp = carUpFrame * kRecordsPerSecond;
  const double carDown = carDownFrame * kRecordsPerSecond * others;
  const double eventUp = trafficCars > 0 ? static_cast<double>(EventFrameUp(traffic).size()) * events : 0.0;
  const double eventDown =
      trafficCars > 0 ? static_cast<double>(EventFrameDown(traffic).size()) * events * others : 0.0;
  const double viewUp = static_cast<double>(ViewFrameUp(viewRecord, kFirstTrafficViewId).size()) * viewStates;
  const double viewDown =
      static_cast<double>(ViewFrameDown(viewRecord, kFirstTrafficViewId, 1).size()) * viewStates * others;
  const double payload =
      static_cast<double>(packedRecord.size()) * kRecordsPerSecond * kPlayers * others +
      (trafficCars > 0 ? static_cast<double>(Encode(traffic).size()) * events * others : 0.0) +
      static_cast<double>(viewRecord.size()) * viewStates * others;
  state.counters["record_bytes"] = static_cast<double>(record.size());
  state.counters["packed_record_bytes"] = static_cast<double>(packedRecord.size());
  state.counters["view_frame_up_bytes"] = carUpFrame;
  state.counters["view_frame_down_bytes"] = carDownFrame;
  state.counters["car_fanout_Bps"] = carDown * kPlayers;
  state.counters["event52_frame_down_bytes"] =
      trafficCars > 0 ? static_cast<double>(EventFrameDown(traffic).size()) : 0.0;
  state.counters["traffic_view_frame_down_bytes"] =
      static_cast<double>(ViewFrameDown(viewRecord, kFirstTrafficViewId, 1).size());
  state.counters["up_Bps"] = carUp * kPlayers + eventUp + viewUp;          // all clients to the server
  state.counters["down_Bps"] = carDown * kPlayers + eventDown + viewDown;  // the server to all clients
  state.counters["per_client_down_Bps"] = (carDown * kPlayers + eventDown + viewDown) / kPlayers;
  state.counters["values_only_down_Bps"] = payload;  // without framing
  if (trafficCars == 0) {
    const double fanout = carDown * kPlayers;
    std::printf(
        "car state at %d records/s: record %zu B tagged, %zu B packed; sent update %.0f B (goal <= 88: %s); "
        "relayed copy %.0f B (goal <= 88: %s); room fan-out %.0f B/s (goal <= 80,000: %s)\n",
        kRecordsPerSecond, record.size(), packedRecord.size(), carUpFrame,
        carUpFrame <= 88 ? "met" : "NOT met", carDownFrame, carDownFrame <= 88 ? "met" : "NOT met", fanout,
        fanout <= 80000 ? "met" : "NOT met");
  }
}
BENCHMARK(BM_RoomTrafficSecond)->Arg(0)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
