// What a hostile frame and an ordinary room cost the room server: decoding frames
// of the costliest shapes the decoder accepts (and one it refuses), 64 KiB and
// 500 kB; the server's work per relayed message with 100 clients in 10 rooms each
// sending its car's record 20 times a second, in process and over ENet on
// loopback (the figure an operator sees); one room of ten at the online rate with
// Night's traffic over ENet; and what an honest game client spends
// while a hostile member of its room floods it. See bench/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/network/CarStateRecord.h"
#include "game/network/RoomProtocol.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/RoomServer.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/ViewStream.h"

namespace {

using namespace tarn::platform::mp;

// A RaiseEvent frame around `content`, written by hand so that any shape fits.
template <class F>
ByteArray EventFrame(F&& content) {
  Writer w;
  w.PutU8(static_cast<std::uint8_t>(Op::RaiseEvent));
  w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
  w.PutU32(2);
  w.WriteByte(static_cast<std::uint8_t>(Param::Code));
  w.WriteByte(7);
  w.WriteByte(static_cast<std::uint8_t>(Param::Content));
  content(w);
  return w.Take();
}

// Tables of tables of many keys: `outer` int keys, each holding a table of string
// keys, as many as make the frame about `bytes` long.
ByteArray TablesOfTables(std::size_t bytes, std::uint32_t outer) {
  const std::size_t perInner = bytes / outer - 11;  // less the outer key and the inner table's header
  std::uint32_t inner = 0;
  for (std::size_t used = 0; inner < MaxTableEntries;) {
    const std::size_t entry = 5 + std::to_string(inner).size() + 1 + 1;  // "k<i>", then a null
    if (used + entry > perInner) break;
    used += entry;
    ++inner;
  }
  return EventFrame([&](Writer& w) {
    w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
    w.PutU32(outer);
    for (std::uint32_t o = 0; o < outer; ++o) {
      w.WriteInt32(static_cast<std::int32_t>(o));
      w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
      w.PutU32(inner);
      for (std::uint32_t i = 0; i < inner; ++i) {
        w.WriteString("k" + std::to_string(i));
        w.WriteNull();
      }
    }
  });
}

// Tables keyed by tables: refused at the first such key.
ByteArray TablesKeyedByTables(std::size_t bytes) {
  const std::uint32_t keysPerKey = 48;
  const std::uint32_t entries =
      std::min<std::uint32_t>(MaxTableEntries, static_cast<std::uint32_t>(bytes / (6 + keysPerKey * 10)));
  return EventFrame([&](Writer& w) {
    w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
    w.PutU32(entries);
    for (std::uint32_t e = 0; e < entries; ++e) {
      w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
      w.PutU32(keysPerKey);
      for (std::uint32_t k = 0; k < keysPerKey; ++k) {
        w.WriteInt32(static_cast<std::int32_t>(k));
        w.WriteInt32(static_cast<std::int32_t>(e));
      }
      w.WriteNull();
    }
  });
}

// Nulls in one array: the most decoded memory per byte.
ByteArray Nulls(std::size_t bytes) {
  return EventFrame([&](Writer& w) {
    w.PutU8(static_cast<std::uint8_t>(Tag::ObjectArray));
    w.PutU32(static_cast<std::uint32_t>(bytes));
    for (std::size_t i = 0; i < bytes; ++i) w.WriteNull();
  });
}

void Decoding(benchmark::State& state, const ByteArray& frame, bool accepted) {
  for (auto _ : state) {
    std::optional<Message> m = DecodeMessage(frame);
    if (m.has_value() != accepted) state.SkipWithError("the frame was not handled as expected");
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
  state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

constexpr std::size_t k64KiB = std::size_t{64} * 1024;
constexpr std::size_t k500kB = std::size_t{500} * 1000;

void BM_Decode64KiBTablesOfTables(benchmark::State& state) {
  Decoding(state, TablesOfTables(k64KiB, 8), true);
}
void BM_Decode64KiBTableOfSmallTables(benchmark::State& state) {
  Decoding(state, TablesOfTables(k64KiB, 1000), true);
}
void BM_Decode64KiBNulls(benchmark::State& state) { Decoding(state, Nulls(k64KiB - 32), true); }
void BM_Decode500kBTablesOfTables(benchmark::State& state) {
  Decoding(state, TablesOfTables(k500kB, 51), true);
}
void BM_Decode500kBTablesKeyedByTables(benchmark::State& state) {
  Decoding(state, TablesKeyedByTables(k500kB), false);
}
BENCHMARK(BM_Decode64KiBTablesOfTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode64KiBTableOfSmallTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode64KiBNulls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode500kBTablesOfTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode500kBTablesKeyedByTables)->Unit(benchmark::kMillisecond);

// --- an ordinary full server

// A client end of its own, drained by the benchmark so that queues stay short.
struct Seat {
  std::unique_ptr<ClientTransport> end;
  std::size_t received = 0;
};

ByteArray CarRecordFrame(int viewId) {
  ViewStream s;
  s.SendNext(std::int32_t{3});
  s.SendNext(glm::vec3(12.5f, 0.42f, 640.0f));
  s.SendNext(glm::quat(0.9914f, 0.0f, 0.1305f, 0.0f));
  s.SendNext(glm::vec3(1.2f, -0.05f, 30.0f));
  for (int i = 0; i < 5; ++i) s.SendNext(std::uint8_t{100});
  s.SendNext(-0.12f);
  s.SendNext(5230.0f);
  s.SendNext(std::int32_t{4});
  s.SendNext(std::int32_t{1});
  s.SendNext(0.51f);
  s.SendNext(0.49f);
  s.SendNext(std::uint8_t{12});
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(static_cast<std::int32_t>(viewId))).Set(Param::Data, Value(s.TakeBytes()));
  return EncodeMessage(m);
}

// One tick of the benchmark is 1/20 s of play: every client's record once.
void BM_ServerRelay(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const int perRoom = 10;
  LoopbackHub hub;
  RoomServer server(hub.server());
  server.SetLogSink([](std::string_view) {});
  std::vector<Seat> seats(static_cast<std::size_t>(rooms * perRoom));
  for (Seat& seat : seats) {
    seat.end = hub.CreateClient();
    ClientTransport::Handlers handlers;
    handlers.received = [&seat](std::span<const std::uint8_t>) { ++seat.received; };
    seat.end->Connect(std::move(handlers));
    seat.end->Service();
  }
  double now = 0.0;
  auto tick = [&] {
    now += 0.05;
    server.Service(now);
    for (Seat& seat : seats) seat.end->Service();
  };
  for (std::size_t i = 0; i < seats.size(); ++i) {
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value("1")).Set(Param::Region, Value("eu"));
    seats[i].end->Send(EncodeMessage(hello), Delivery::Reliable);
    Message enter(i % perRoom == 0 ? Op::CreateRoom : Op::JoinRoom);
    enter.Set(Param::RoomName, Value("room" + std::to_string(i / perRoom)));
    seats[i].end->Send(EncodeMessage(enter), Delivery::Reliable);
    if (i % perRoom == 0) tick();  // the room exists before the others ask for it
  }
  for (int i = 0; i < 3; ++i) tick();
  if (server.RoomCount() != static_cast<std::size_t>(rooms)) state.SkipWithError("the rooms did not fill");
  std::vector<ByteArray> records;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const int actor = static_cast<int>(i % perRoom) + 1;
    records.push_back(CarRecordFrame(actor * 1000 + 1));
  }
  std::size_t before = 0;
  for (const Seat& seat : seats) before += seat.received;
  std::chrono::nanoseconds serving{0};
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < seats.size(); ++i) seats[i].end->Send(records[i], Delivery::Unreliable);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    now += 0.05;
    server.Service(now);  // reads every record and relays it to the room's nine others
    serving += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    for (Seat& seat : seats) seat.end->Service();
    state.ResumeTiming();
  }
  std::size_t after = 0;
  for (const Seat& seat : seats) after += seat.received;
  const double ticks = static_cast<double>(state.iterations());
  const double perTick = static_cast<double>(seats.size()) * (perRoom - 1);
  if (static_cast<double>(after - before) < perTick * ticks) state.SkipWithError("records were lost");
  const double nsPerTick = static_cast<double>(serving.count()) / ticks;
  state.counters["clients"] = static_cast<double>(seats.size());
  state.counters["ns_per_relayed"] = nsPerTick / perTick;
  // Twenty ticks a second, as a share of one core.
  state.counters["core_percent_at_20Hz"] = nsPerTick * 20.0 / 1e9 * 100.0;
}
BENCHMARK(BM_ServerRelay)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same load over ENet on loopback: 100 client ends in this process, the server
// on 127.0.0.1. One iteration is 1/20 s of play; the server's Service (sockets,
// ENet's protocol, decoding, relaying) is what is timed. A short run by default
// (two seconds of play): the sockets make each tick costly to set up and drain.
void BM_ServerRelayEnet(benchmark::State& state) {
  const int rooms = 10;
  const int perRoom = 10;
  EnetOptions options;
  options.maxPeers = 256;
  options.maxPeersPerAddress = 256;
  EnetServerTransport transport(options);
  std::string error;
  if (!transport.Listen("127.0.0.1", 0, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RoomServerLimits limits;
  limits.maxPeers = options.maxPeers;
  limits.maxPeersPerAddress = options.maxPeersPerAddress;
  RoomServer server(transport, limits);
  server.SetLogSink([](std::string_view) {});
  const auto started = std::chrono::steady_clock::now();
  auto clock = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  std::vector<std::unique_ptr<EnetClientTransport>> ends;
  std::vector<std::size_t> received(static_cast<std::size_t>(rooms * perRoom), 0);
  std::size_t connected = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    ends.push_back(std::make_unique<EnetClientTransport>("127.0.0.1", transport.Port(), options));
    ClientTransport::Handlers handlers;
    handlers.connected = [&connected] { ++connected; };
    handlers.received = [&received, i](std::span<const std::uint8_t>) { ++received[i]; };
    ends.back()->Connect(std::move(handlers));
  }
  auto pump = [&](double seconds, const std::function<bool()>& done) {
    const double until = clock() + seconds;
    while (clock() < until && !done()) {
      for (auto& end : ends) end->Service();
      server.Service(clock());
    }
  };
  pump(10.0, [&] { return connected == ends.size(); });
  for (std::size_t i = 0; i < ends.size(); ++i) {
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value("1")).Set(Param::Region, Value("eu"));
    ends[i]->Send(EncodeMessage(hello), Delivery::Reliable);
    Message enter(i % perRoom == 0 ? Op::CreateRoom : Op::JoinRoom);
    enter.Set(Param::RoomName, Value("room" + std::to_string(i / perRoom)));
    if (i % perRoom == 0) {
      ends[i]->Send(EncodeMessage(enter), Delivery::Reliable);
      pump(5.0, [&] { return server.RoomCount() == i / perRoom + 1; });
    } else {
      ends[i]->Send(EncodeMessage(enter), Delivery::Reliable);
    }
  }
  pump(5.0, [&] {
    std::size_t members = 0;
    for (int r = 0; r < rooms; ++r) members += server.RoomActors("eu", "room" + std::to_string(r)).size();
    return members == ends.size();
  });
  if (server.RoomCount() != static_cast<std::size_t>(rooms)) state.SkipWithError("the rooms did not fill");
  std::vector<ByteArray> records;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    records.push_back(CarRecordFrame((static_cast<int>(i % perRoom) + 1) * 1000 + 1));
  }
  std::chrono::nanoseconds serving{0};
  auto nextTick = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < ends.size(); ++i) {
      ends[i]->Send(records[i], Delivery::Unreliable);
      ends[i]->Flush();
    }
    // Real time between ticks, as in play: the datagrams arrive, ENet's timers run.
    nextTick += std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < nextTick) {
      transport.Wait(1);
      const auto start = std::chrono::steady_clock::now();
      server.Service(clock());
      serving += std::chrono::steady_clock::now() - start;
      for (auto& end : ends) end->Service();
    }
    state.ResumeTiming();
  }
  const double seconds = static_cast<double>(state.iterations()) / 20.0;
  state.counters["clients"] = static_cast<double>(ends.size());
  state.counters["core_percent_at_20Hz"] =
      static_cast<double>(serving.count()) / 1e9 / std::max(seconds, 1e-9) * 100.0;
  std::size_t total = 0;
  for (std::size_t r : received) total += r;
  state.counters["received_per_client_s"] =
      static_cast<double>(total) / ends.size() / std::max(seconds, 1e-9);
}
BENCHMARK(BM_ServerRelayEnet)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// One room of ten game clients over ENet on loopback at the online rate: every
// car's state record ten times a second, packed as the game sends it (its declared
// layout), and the master's traffic on Night: event 52 every 0.2 s with the map's
// ten active traffic cars and each car's traffic view state ten times a second.
// One iteration is 0.1 s of play in real time; only the server's Service is timed.
// Goal: at most 1 % of a core.
constexpr int kOnlinePlayers = 10;
constexpr int kOnlineRate = 10;    // records a second per car, the game's online rate
constexpr int kNightTraffic = 10;  // active traffic cars (LineTrafficManager::maxCountCar)
constexpr int kFirstTrafficView = 100;

ByteArray OnlineCarFrame(int viewId, float t) {
  tarn::CarStateRecord r;
  r.chunk = 3;
  r.position = {1.5f, 0.42f, 640.0f + 30.0f * t};
  r.rotation = glm::quat(0.9914f, 0.0f, 0.1305f, 0.0f);
  r.velocity = {1.2f, -0.05f, 30.0f};
  r.throttle = 0.8f;
  r.steer = -0.12f;
  r.engineRPM = 5230.0f;
  r.gear = 4;
  r.flags = 12;
  ViewStream s;
  r.Write(s);
  const std::optional<ByteArray> packed = PackRecord(s.bytes(), tarn::CarStateRecord::Layout());
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(static_cast<std::int32_t>(viewId)))
      .Set(Param::Data, Value(packed.value_or(ByteArray{})))
      .Set(Param::Layout, Value(RecordLayoutCode(tarn::CarStateRecord::Layout())));
  return EncodeMessage(m);
}

ByteArray TrafficViewFrame(int car, float t) {
  ViewStream s;
  s.SendNext(std::int32_t{3});
  s.SendNext(glm::vec3(2.0f + static_cast<float>(car), 0.3f, 410.0f - 18.0f * t));
  s.SendNext(glm::quat(0.0131f, 0.0f, 0.9999f, 0.0f));
  s.SendNext(glm::vec3(0.0f, 0.0f, -18.0f));
  Message m(Op::ViewData);
  m.Set(Param::ViewId, Value(static_cast<std::int32_t>(kFirstTrafficView + car)))
      .Set(Param::Data, Value(s.TakeBytes()));
  return EncodeMessage(m);
}

ByteArray TrafficEventFrame() {
  std::vector<tarn::RoomProtocol::TrafficCarState> cars;
  for (int i = 0; i < kNightTraffic; ++i) {
    const float f = static_cast<float>(i);
    cars.push_back({i, 3, {2.0f + f, 0.3f, 410.0f + 25 * f}, 181.5f, {0.0f, 0.0f, -18.0f}});
  }
  Message m(Op::RaiseEvent);
  m.Set(Param::Code, Value(std::uint8_t{52}))
      .Set(Param::Content, Value(tarn::RoomProtocol::WriteTrafficState(cars)))
      .Set(Param::Receivers, Value(std::uint8_t{0}));
  return EncodeMessage(m);
}

void BM_OnlineRoomEnet(benchmark::State& state) {
  EnetOptions options;
  EnetServerTransport transport(options);
  std::string error;
  if (!transport.Listen("127.0.0.1", 0, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RoomServer server(transport);
  server.SetLogSink([](std::string_view) {});
  const auto started = std::chrono::steady_clock::now();
  auto clock = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  std::vector<std::unique_ptr<EnetClientTransport>> ends;
  std::vector<std::size_t> received(kOnlinePlayers, 0);
  std::size_t connected = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    ends.push_back(std::make_unique<EnetClientTransport>("127.0.0.1", transport.Port(), options));
    ClientTransport::Handlers handlers;
    handlers.connected = [&connected] { ++connected; };
    handlers.received = [&received, i](std::span<const std::uint8_t>) { ++received[i]; };
    ends.back()->Connect(std::move(handlers));
  }
  auto pump = [&](double seconds, const std::function<bool()>& done) {
    const double until = clock() + seconds;
    while (clock() < until && !done()) {
      for (auto& end : ends) end->Service();
      server.Service(clock());
    }
  };
  pump(10.0, [&] { return connected == ends.size(); });
  for (std::size_t i = 0; i < ends.size(); ++i) {
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value("1")).Set(Param::Region, Value("eu"));
    ends[i]->Send(EncodeMessage(hello), Delivery::Reliable);
    Message enter(i == 0 ? Op::CreateRoom : Op::JoinRoom);
    enter.Set(Param::RoomName, Value("Night"));
    ends[i]->Send(EncodeMessage(enter), Delivery::Reliable);
    if (i == 0) pump(5.0, [&] { return server.RoomCount() == 1; });
  }
  pump(5.0, [&] { return server.RoomActors("eu", "Night").size() == ends.size(); });
  if (server.RoomActors("eu", "Night").size() != ends.size()) state.SkipWithError("the room did not fill");
  const ByteArray event52 = TrafficEventFrame();
  std::chrono::nanoseconds serving{0};
  std::size_t tick = 0;
  std::size_t up = 0;
  auto nextTick = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    const float t = static_cast<float>(tick) / kOnlineRate;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const ByteArray frame = OnlineCarFrame(static_cast<int>(i + 1) * 1000 + 1, t);
      up += frame.size();
      ends[i]->Send(frame, Delivery::Unreliable);
    }
    for (int car = 0; car < kNightTraffic; ++car) {
      const ByteArray frame = TrafficViewFrame(car, t);
      up += frame.size();
      ends[0]->Send(frame, Delivery::Unreliable);
    }
    if (tick % 2 == 0) {
      ends[0]->Send(event52, Delivery::Reliable);
      up += event52.size();
    }
    for (auto& end : ends) end->Flush();
    ++tick;
    nextTick += std::chrono::milliseconds(1000 / kOnlineRate);
    while (std::chrono::steady_clock::now() < nextTick) {
      transport.Wait(1);
      const auto start = std::chrono::steady_clock::now();
      server.Service(clock());
      serving += std::chrono::steady_clock::now() - start;
      for (auto& end : ends) end->Service();
    }
    state.ResumeTiming();
  }
  const double seconds = static_cast<double>(state.iterations()) / kOnlineRate;
  const double percent = static_cast<double>(serving.count()) / 1e9 / std::max(seconds, 1e-9) * 100.0;
  state.counters["core_percent"] = percent;
  state.counters["up_Bps"] = static_cast<double>(up) / std::max(seconds, 1e-9);
  std::size_t total = 0;
  for (std::size_t r : received) total += r;
  state.counters["received_per_client_s"] =
      static_cast<double>(total) / ends.size() / std::max(seconds, 1e-9);
  std::printf("online room over ENet: server %.3f %% of a core (goal <= 1 %%: %s)\n", percent,
              percent <= 1.0 ? "met" : "NOT met");
}
BENCHMARK(BM_OnlineRoomEnet)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// An honest game client in a room with a hostile member who sends a property set of
// 1,000 keys and a burst of events as fast as it can; the server's rates hold the
// flood back. One iteration is 1/60 s of play; the client's Service is timed.
void BM_HonestClientUnderFlood(benchmark::State& state) {
  LoopbackHub hub;
  RoomServer server(hub.server());
  server.SetLogSink([](std::string_view) {});
  tarn::engine::Application app;
  Client* client = nullptr;
  {
    tarn::engine::Application::Scope scope(app);
    client = &Network::client();
    client->SetTransportFactory([&hub](const ServerSettings&) { return hub.CreateClient(); });
    client->ConnectToRegion("eu");
  }
  const std::string version = client->settings().appVersion + "_" + client->GameVersion();
  std::unique_ptr<ClientTransport> hostile = hub.CreateClient();
  hostile->Connect({});
  double now = 0.0;
  auto step = [&] {
    now += 1.0 / 60.0;
    app.Tick(1.0f / 60.0f);
    hostile->Service();
    server.Service(now);
  };
  for (int i = 0; i < 10; ++i) step();
  Message hello(Op::Hello);
  hello.Set(Param::Encoding, Value(kViewFrameEncoding));
  hello.Set(Param::Version, Value(version)).Set(Param::Region, Value("eu"));
  hostile->Send(EncodeMessage(hello), Delivery::Reliable);
  Message create(Op::CreateRoom);
  create.Set(Param::RoomName, Value("flooded"));
  hostile->Send(EncodeMessage(create), Delivery::Reliable);
  for (int i = 0; i < 10; ++i) step();
  {
    tarn::engine::Application::Scope scope(app);
    client->JoinRoom("flooded");
  }
  for (int i = 0; i < 30; ++i) step();
  if (!client->InRoom()) state.SkipWithError("the client did not join");
  Hashtable many;
  for (int k = 0; k < 1000; ++k)
    many.Set(Value("key" + std::to_string(k)), Value(static_cast<std::int32_t>(k)));
  Message props(Op::SetRoomProperties);
  props.Set(Param::Properties, Value(many));
  const ByteArray flood = EncodeMessage(props);
  Message event(Op::RaiseEvent);
  event.Set(Param::Code, Value(std::int32_t{9})).Set(Param::Content, Value(ByteArray(200, 1)));
  const ByteArray events = EncodeMessage(event);
  std::chrono::nanoseconds serving{0};
  for (auto _ : state) {
    state.PauseTiming();
    // A hundred sets and a thousand events a second, sent every frame.
    for (int i = 0; i < 2; ++i) hostile->Send(flood, Delivery::Reliable);
    for (int i = 0; i < 17; ++i) hostile->Send(events, Delivery::Reliable);
    now += 1.0 / 60.0;
    hostile->Service();
    server.Service(now);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    app.Tick(1.0f / 60.0f);
    serving += std::chrono::steady_clock::now() - start;
  }
  const double seconds = static_cast<double>(state.iterations()) / 60.0;
  state.counters["client_core_percent"] =
      static_cast<double>(serving.count()) / 1e9 / std::max(seconds, 1e-9) * 100.0;
}
BENCHMARK(BM_HonestClientUnderFlood)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
