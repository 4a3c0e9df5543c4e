// `tarn_hostile_client`: plays one hostile player's scenario against a tarn-server
// and prints its figures as lines, for the end-to-end tests and for running by hand
// against a release server:
//   --scenario lobby    rooms at the lobby row's cap from two addresses, then the
//                       game's own client lists them, then one room's IsOpen toggle:
//                         rooms made <n> refused <n>
//                         listed <n> rooms in <pages> pages, largest <bytes> bytes
//                         toggle rows <n> largest <bytes> bytes
//   --scenario guess    connections from one address, four wrong guesses each, then
//                       the right password on a fresh connection:
//                         guesses <n> on <connections> connections
//                         right password code <code>        (0: joined)
//   --scenario newlines frames whose lobby key names hold newlines and a forged
//                       server line; the server's log is read by whoever runs it:
//                         sent <n> frames
//   --scenario stream   the master of a room that streams a view and raises events
//                       to everyone until killed:
//                         streaming as <actor>
// Every line a scenario prints ends in its figures; `done` ends a scenario that ends.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"

namespace {

namespace mp = tarn::platform::mp;
using Clock = std::chrono::steady_clock;
using tarn::engine::Application;

constexpr int kUsageExit = 2;
// The version the game's own client says ("<app version>_<game version>"); the raw
// connections say the same, so they meet its players.
std::string g_version;
// What the server takes (RoomServer.h): the hostile player goes right up to it.
constexpr std::size_t kKeyBytes = 64;
constexpr std::size_t kValueBytes = 256;
constexpr std::size_t kLobbyKeys = 32;

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct Options {
  std::string scenario;
  std::string server = "127.0.0.1:5055";
  std::vector<std::string> sources = {"127.0.0.1", "127.0.0.2"};
  int rooms = 17;
  int connections = 100;
  int frames = 680;
  std::string room = "harbour";
  std::string password = "secret";
};

// One raw connection that speaks the protocol by hand.
class Raw {
 public:
  Raw(const mp::ServerSettings& server, const std::string& source) {
    mp::EnetOptions options;
    options.localHost = source;
    transport_ = std::make_unique<mp::EnetClientTransport>(server.host, server.port, options);
    mp::ClientTransport::Handlers handlers;
    handlers.connected = [this] { connected = true; };
    handlers.disconnected = [this](const std::string&) { closed = true; };
    handlers.received = [this](std::span<const std::uint8_t> frame) {
      if (std::optional<mp::Message> m = mp::DecodeMessage(frame)) {
        received.push_back(std::move(*m));
        bytes.push_back(frame.size());
      }
    };
    transport_->Connect(std::move(handlers));
  }

  void Service() { transport_->Service(); }
  void Send(const mp::Message& m, mp::Delivery delivery = mp::Delivery::Reliable) {
    transport_->Send(mp::EncodeMessage(m), delivery);
  }
  void Hello() {
    mp::Message hello(mp::Op::Hello);
    hello.Set(mp::Param::Encoding, mp::Value(mp::kViewFrameEncoding));
    hello.Set(mp::Param::Version, mp::Value(g_version))
        .Set(mp::Param::NickName, mp::Value("hostile"))
        .Set(mp::Param::Region, mp::Value("eu"));
    Send(hello);
  }
  const mp::Message* Last(mp::Op op) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->op == op) return &*it;
    }
    return nullptr;
  }
  int Actor() const {
    const mp::Message* joined = Last(mp::Op::Joined);
    return joined ? joined->Int(mp::Param::Actor).value_or(0) : 0;
  }
  int LastCode() const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->op == mp::Op::JoinFailed || it->op == mp::Op::Refused)
        return it->Int(mp::Param::ReturnCode).value_or(-1);
    }
    return 0;
  }

  bool connected = false;
  bool closed = false;
  std::vector<mp::Message> received;
  std::vector<std::size_t> bytes;

 private:
  std::unique_ptr<mp::EnetClientTransport> transport_;
};

// The game's own client, when a scenario has one, ticks with the raw connections.
Application* g_game = nullptr;

// Services every connection until `done` holds or `seconds` pass; false on the time-out.
bool Pump(const std::vector<Raw*>& raws, const std::function<bool()>& done, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  auto last = Clock::now();
  while (Clock::now() < until) {
    for (Raw* r : raws) r->Service();
    if (g_game != nullptr) {
      const auto now = Clock::now();
      g_game->Tick(std::chrono::duration<float>(now - last).count());
      last = now;
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

std::string KeyName(std::size_t k) {
  std::string name = "lobby-key-" + std::to_string(k) + "-";
  return name + std::string(kKeyBytes - name.size(), 'k');
}

mp::Message Create(const std::string& room, const mp::Hashtable& props, const std::vector<std::string>& lobby,
                   const std::string& password = {}) {
  mp::ObjectArray keys;
  for (const std::string& k : lobby) keys.emplace_back(k);
  mp::Message create(mp::Op::CreateRoom);
  create.Set(mp::Param::RoomName, mp::Value(room))
      .Set(mp::Param::Properties, mp::Value(props))
      .Set(mp::Param::LobbyKeys, mp::Value(std::move(keys)));
  if (!password.empty()) create.Set(mp::Param::Password, mp::Value(password));
  return create;
}

mp::Message RoomProps(const std::string& key, mp::Value value) {
  mp::Hashtable props;
  props.Set(mp::Value(key), std::move(value));
  mp::Message m(mp::Op::SetRoomProperties);
  m.Set(mp::Param::Properties, mp::Value(std::move(props)));
  return m;
}

// Rooms whose lobby rows are as large as the server lets them be: 32 lobby keys of
// the longest name, then values of the longest length until the server refuses one.
int Lobby(const Options& o, const mp::ServerSettings& server) {
  std::vector<std::unique_ptr<Raw>> hosts;
  std::vector<Raw*> all;
  std::vector<std::string> lobby;
  for (std::size_t k = 0; k < kLobbyKeys; ++k) lobby.push_back(KeyName(k));
  for (int i = 0; i < o.rooms; ++i) {
    hosts.push_back(std::make_unique<Raw>(server, o.sources[static_cast<std::size_t>(i) % o.sources.size()]));
    all.push_back(hosts.back().get());
  }
  if (!Pump(
          all, [&] { return std::all_of(all.begin(), all.end(), [](Raw* r) { return r->connected; }); },
          10)) {
    Print("could not connect every host");
    return 1;
  }
  for (int i = 0; i < o.rooms; ++i) {
    hosts[i]->Hello();
    hosts[i]->Send(Create("lobby-" + std::to_string(i), {}, lobby));
  }
  Pump(
      all, [&] { return std::all_of(all.begin(), all.end(), [](Raw* r) { return r->Actor() != 0; }); }, 10);
  int made = 0, refused = 0;
  for (Raw* r : all) made += r->Actor() != 0 ? 1 : 0;
  // One value at a time, so each room stops right at its cap.
  for (std::size_t k = 0; k < kLobbyKeys; ++k) {
    std::vector<Raw*> growing;
    for (Raw* r : all) {
      if (r->Actor() != 0 && r->LastCode() == 0) growing.push_back(r);
    }
    if (growing.empty()) break;
    std::vector<std::size_t> before;
    for (Raw* r : growing) {
      before.push_back(r->received.size());
      r->Send(RoomProps(KeyName(k), mp::Value(std::string(kValueBytes, 'v'))));
    }
    Pump(
        all,
        [&] {
          for (std::size_t g = 0; g < growing.size(); ++g) {
            if (growing[g]->received.size() == before[g]) return false;
          }
          return true;
        },
        5);
  }
  for (Raw* r : all) refused += r->LastCode() == mp::ErrorCode::PropertiesTooLarge ? 1 : 0;
  Print("rooms made " + std::to_string(made) + " refused " + std::to_string(refused));

  // The game's own client in the lobby lists the rooms; a raw browser beside it
  // counts what a lobby peer receives.
  Application app;
  std::size_t listed = 0;
  {
    Application::Scope scope(app);
    mp::Client& client = mp::Network::client();
    mp::UseEnetServer(client, server.host + ":" + std::to_string(server.port));
    client.ConnectToRegion("eu");
  }
  g_game = &app;
  bool askedLobby = false;
  auto gameListed = [&] {
    Application::Scope scope(app);
    if (!askedLobby && mp::Network::client().NetworkClientState() == mp::ClientState::ConnectedToMaster)
      askedLobby = mp::Network::JoinLobby();
    return mp::Network::client().RoomList().size();
  };
  Pump(
      all, [&] { return gameListed() >= static_cast<std::size_t>(made); }, 10);
  Print("the game's client lists " + std::to_string(gameListed()) + " rooms");
  Raw browser(server, o.sources.front());
  all.push_back(&browser);
  Pump(
      all, [&] { return browser.connected; }, 5);
  browser.Hello();
  browser.Send(mp::Message(mp::Op::JoinLobby));
  std::size_t pages = 0, largest = 0;
  Pump(
      all,
      [&] {
        pages = largest = listed = 0;
        for (std::size_t i = 0; i < browser.received.size(); ++i) {
          if (browser.received[i].op != mp::Op::RoomList) continue;
          ++pages;
          largest = std::max(largest, browser.bytes[i]);
          listed += browser.received[i].Array(mp::Param::Rooms)->size();
        }
        return listed >= static_cast<std::size_t>(made);
      },
      10);
  Print("listed " + std::to_string(listed) + " rooms in " + std::to_string(pages) + " pages, largest " +
        std::to_string(largest) + " bytes");

  const std::size_t seen = browser.received.size();
  if (!hosts.empty() && hosts.front()->Actor() != 0) {
    mp::Message toggle(mp::Op::SetRoomProperties);
    toggle.Set(mp::Param::IsOpen, mp::Value(false));
    hosts.front()->Send(toggle);
  }
  Pump(
      all, [] { return false; }, 1.0);
  std::size_t rows = 0, biggest = 0;
  for (std::size_t i = seen; i < browser.received.size(); ++i) {
    if (browser.received[i].op != mp::Op::RoomList) continue;
    rows += browser.received[i].Array(mp::Param::Rooms)->size();
    biggest = std::max(biggest, browser.bytes[i]);
  }
  Print("toggle rows " + std::to_string(rows) + " largest " + std::to_string(biggest) + " bytes");
  {
    Application::Scope scope(app);
    mp::Network::Disconnect();
  }
  g_game = nullptr;
  Print("done");
  return 0;
}

// Four wrong guesses per connection from one address, then the right password on a
// fresh connection from the same address.
int Guess(const Options& o, const mp::ServerSettings& server) {
  Raw host(server, o.sources.back());
  Pump(
      {&host}, [&] { return host.connected; }, 5);
  host.Hello();
  host.Send(Create(o.room, {}, {}, o.password));
  if (!Pump(
          {&host}, [&] { return host.Actor() != 0; }, 5)) {
    Print("could not make the room");
    return 1;
  }
  int guesses = 0;
  for (int c = 0; c < o.connections; ++c) {
    Raw guesser(server, o.sources.front());
    if (!Pump(
            {&guesser, &host}, [&] { return guesser.connected; }, 5))
      continue;
    guesser.Hello();
    for (int g = 0; g < 4; ++g) {
      mp::Message join(mp::Op::JoinRoom);
      join.Set(mp::Param::RoomName, mp::Value(o.room))
          .Set(mp::Param::Password, mp::Value("wrong" + std::to_string(g)));
      guesser.Send(join);
      ++guesses;
    }
    Pump(
        {&guesser, &host},
        [&] {
          return std::count_if(guesser.received.begin(), guesser.received.end(),
                               [](const mp::Message& m) { return m.op == mp::Op::JoinFailed; }) >= 4;
        },
        5);
  }
  Print("guesses " + std::to_string(guesses) + " on " + std::to_string(o.connections) + " connections");
  Raw fifth(server, o.sources.front());
  Pump(
      {&fifth, &host}, [&] { return fifth.connected; }, 5);
  fifth.Hello();
  mp::Message join(mp::Op::JoinRoom);
  join.Set(mp::Param::RoomName, mp::Value(o.room)).Set(mp::Param::Password, mp::Value(o.password));
  fifth.Send(join);
  Pump(
      {&fifth, &host}, [&] { return fifth.Actor() != 0 || fifth.LastCode() != 0; }, 5);
  Print("right password code " + std::to_string(fifth.Actor() != 0 ? 0 : fifth.LastCode()));
  Print("done");
  return 0;
}

// Key names that would forge server lines if quoted raw.
int Newlines(const Options& o, const mp::ServerSettings& server) {
  Raw peer(server, o.sources.front());
  Pump(
      {&peer}, [&] { return peer.connected; }, 5);
  peer.Hello();
  int sent = 0;
  for (int i = 0; i < o.frames; ++i) {
    const std::string key = "k" + std::to_string(i) + "\n[RoomServer] FORGED peer 1 joined room 'admin'";
    // A room whose lobby-visible value is past its cap: refused, naming the key.
    mp::Hashtable props;
    props.Set(mp::Value(key), mp::Value(std::string(kValueBytes + 1, 'v')));
    peer.Send(Create(o.room + std::to_string(i), props, {key}));
    ++sent;
    if (i % 50 == 0)
      Pump(
          {&peer}, [] { return false; }, 0.01);
  }
  Pump(
      {&peer}, [] { return false; }, 1.0);
  Print("sent " + std::to_string(sent) + " frames");
  Print("done");
  return 0;
}

// The room's master, streaming until killed: a view 20 times a second and a
// reliable event to everyone, so traffic is in flight both ways when it dies.
int Stream(const Options& o, const mp::ServerSettings& server) {
  Raw peer(server, o.sources.front());
  Pump(
      {&peer}, [&] { return peer.connected; }, 5);
  peer.Hello();
  peer.Send(Create(o.room, {}, {}));
  if (!Pump(
          {&peer}, [&] { return peer.Actor() != 0; }, 5)) {
    Print("could not make the room");
    return 1;
  }
  const int actor = peer.Actor();
  Print("streaming as " + std::to_string(actor));
  auto next = Clock::now();
  for (std::uint32_t n = 0; !peer.closed; ++n) {
    mp::Message view(mp::Op::ViewData);
    view.Set(mp::Param::ViewId, mp::Value(static_cast<std::int32_t>(actor * mp::kViewIdsPerActor + 1)))
        .Set(mp::Param::Data, mp::Value(mp::ByteArray{1, 2, 3, static_cast<std::uint8_t>(n)}));
    peer.Send(view, mp::Delivery::Unreliable);
    mp::Message event(mp::Op::RaiseEvent);
    event.Set(mp::Param::Code, mp::Value(std::int32_t{7}))
        .Set(mp::Param::Content, mp::Value(static_cast<std::int32_t>(n)))
        .Set(mp::Param::Receivers, mp::Value(static_cast<std::uint8_t>(mp::ReceiverGroup::All)));
    peer.Send(event);
    next += std::chrono::milliseconds(50);
    Pump(
        {&peer}, [&] { return Clock::now() >= next; }, 1.0);
  }
  Print("disconnected");
  return 1;
}

int Run(const Options& o) {
  mp::ServerSettings server;
  if (!mp::ParseServerAddress(o.server, server)) {
    std::cerr << "tarn_hostile_client: bad server address '" << o.server << "'\n";
    return kUsageExit;
  }
  // The decoder reaches per-application state, as the server's does.
  Application app;
  Application::Scope scope(app);
  g_version = mp::Network::client().settings().appVersion + "_" + mp::Network::client().GameVersion();
  if (o.scenario == "lobby") return Lobby(o, server);
  if (o.scenario == "guess") return Guess(o, server);
  if (o.scenario == "newlines") return Newlines(o, server);
  return Stream(o, server);
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): only building the option table throws, on a mistake in it
int main(int argc, char** argv) {
  CLI::App cli{"A hostile player: plays one scenario against a tarn-server and prints its figures.",
               "tarn_hostile_client"};
  Options o;
  cli.add_option("--scenario", o.scenario, "lobby, guess, newlines or stream")
      ->required()
      ->check(CLI::IsMember({"lobby", "guess", "newlines", "stream"}));
  cli.add_option("--server", o.server, "The server as host:port")->capture_default_str();
  cli.add_option("--source", o.sources, "Local addresses to send from, in turn (repeatable)")
      ->capture_default_str();
  cli.add_option("--rooms", o.rooms, "lobby: rooms to make")
      ->check(CLI::Range(1, 200))
      ->capture_default_str();
  cli.add_option("--connections", o.connections, "guess: connections of four guesses each")
      ->check(CLI::Range(1, 10000))
      ->capture_default_str();
  cli.add_option("--frames", o.frames, "newlines: frames to send")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  cli.add_option("--room", o.room, "guess, newlines, stream: the room's name")->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "tarn_hostile_client: " << e.what() << "\n\n" << cli.help();
    return kUsageExit;
  }
  try {
    return Run(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn_hostile_client: " << e.what() << "\n";
    return 1;
  }
}
