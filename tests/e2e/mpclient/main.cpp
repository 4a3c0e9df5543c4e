// `tarn_mp_client`: one player of the game's room client in a process of its own.
// It reaches a tarn-server, meets the others in a named room, sets its properties,
// raises an event, and prints what it sees as lines the end-to-end tests read:
//   joined <room> as <actor>
//   player <actor> <nickname> props <key>=<value> ...
//   left <actor>
//   master <actor>
//   event <code> from <actor> <content>
//   disconnected <cause>
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Network.h"

namespace {

namespace mp = tarn::platform::mp;
using tarn::engine::Application;

// Takes one player into a named room on a server and prints what the room client reports, until
// the connection drops or a time limit passes. main reads the options; Run connects, registers a
// Player for callbacks and ticks the application. From then on the callbacks drive the flow:
// connected leads to a join, a missing room to a create, and a successful join to the properties
// and the event. The exit code is 0 when the time limit ends the run, 1 when connecting fails or
// the connection is lost, and 2 for bad arguments or a bad server address.
constexpr int kUsageExit = 2;
// The pause between ticks. Each tick is given the measured time, so a sleep that runs long still
// counts in full.
constexpr int kFrameMs = 5;
// Two clients may both find the room missing and both create it; the loser joins.
constexpr int kMaxJoinAttempts = 20;

// Flushes after each line, because stdout to a pipe or file is normally block-buffered: a reader
// would see lines late, and a killed process would lose them.
void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Turns a value into the text used in the output lines. Arrays recurse into their elements, so 1,
// "a" and null print as [1,a,null]; kinds without a branch print as <value>.
std::string Text(const mp::Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          // bool has to be tested before the integral branch, since std::is_integral_v<bool> is
          // true and it would otherwise print as 1 or 0.
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          char out[32];
          std::snprintf(out, sizeof out, "%g", static_cast<double>(v));
          return out;
        } else if constexpr (std::is_integral_v<T>) {
          return std::to_string(static_cast<long long>(v));
        } else if constexpr (std::is_same_v<T, mp::ObjectArray>) {
          std::string out = "[";
          for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Text(v[i]);
          return out + "]";
        } else {
          return "<value>";
        }
      },
      value.storage());
}

struct Options {
  std::string server = "127.0.0.1:5055";
  std::string room = "room";
  std::string nickname = "player";
  std::vector<std::string> props;  // key=value
  int eventCode = 1;
  std::string eventText;
  double seconds = 0.0;  // 0: until killed
  int timeoutMs = 5000;
};

// Each callback is one step of the player's session and prints what happened. Requests are sent
// from inside the callbacks, so nothing here blocks waiting for an answer.
class Player final : public mp::CallbackTarget {
 public:
  explicit Player(const Options& o) : o_(o) {}

  // Becomes true on a disconnect; it ends Run's loop and turns the exit code into 1.
  bool failed() const { return failed_; }

  void OnConnectedToMaster() override { mp::Network::JoinRoom(o_.room); }

  void OnJoinRoomFailed(short code, const std::string& message) override {
    Print("join failed " + std::to_string(code) + " " + message);
    // Only a missing room leads to a create; other codes are just printed. The code is compared
    // first, so they use up no attempt.
    if (code == mp::ErrorCode::GameDoesNotExist && Attempt()) mp::Network::CreateRoom(o_.room);
  }

  void OnCreateRoomFailed(short code, const std::string& message) override {
    Print("create failed " + std::to_string(code) + " " + message);
    // The other half of the race: someone else made the room first, so go back to joining it. Both
    // directions draw on the same attempt counter.
    if (code == mp::ErrorCode::GameIdAlreadyExists && Attempt()) mp::Network::JoinRoom(o_.room);
  }

  void OnJoinedRoom() override {
    const mp::Room* room = mp::Network::CurrentRoom();
    Print("joined " + room->Name() + " as " + std::to_string(mp::Network::LocalPlayer().actorNumber));
    for (const mp::Player& p : room->Players()) PrintPlayer(p);
    Print("master " + std::to_string(room->MasterClientId()));

    mp::Hashtable props;
    for (const std::string& kv : o_.props) {
      // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Without an '=' the
      // whole text is the key and the value is empty.
      const std::size_t eq = kv.find('=');
      props.Set(mp::Value(kv.substr(0, eq)), mp::Value(eq == std::string::npos ? "" : kv.substr(eq + 1)));
    }
    if (!props.empty()) mp::Network::client().SetLocalPlayerCustomProperties(props);
    // Cached, so players who join later see it too.
    const std::string text = o_.eventText.empty() ? "hello from " + o_.nickname : o_.eventText;
    mp::Network::RaiseEvent(
        static_cast<std::uint8_t>(o_.eventCode), mp::Value(text),
        mp::RaiseEventOptions(mp::ReceiverGroup::Others, mp::EventCaching::AddToRoomCache));
  }

  void OnPlayerEnteredRoom(const mp::Player& player) override { PrintPlayer(player); }
  void OnPlayerLeftRoom(const mp::Player& player) override {
    Print("left " + std::to_string(player.actorNumber));
  }
  void OnMasterClientSwitched(const mp::Player& master) override {
    Print("master " + std::to_string(master.actorNumber));
  }
  void OnPlayerPropertiesUpdate(const mp::Player& target, const mp::Hashtable&) override {
    const mp::Room* room = mp::Network::CurrentRoom();
    // Looks the player up in the room again to print the properties held there, and falls back to
    // the callback's own argument when there is no room or the player is no longer in it.
    const mp::Player* now = room ? room->GetPlayer(target.actorNumber) : nullptr;
    PrintPlayer(now ? *now : target);
  }
  void OnEvent(const mp::EventData& data) override {
    Print("event " + std::to_string(data.code) + " from " + std::to_string(data.sender) + " " +
          Text(data.content));
  }
  void OnDisconnected(mp::DisconnectCause cause) override {
    Print(std::string("disconnected ") + mp::ToString(cause));
    failed_ = true;
  }

 private:
  // Counts before comparing: calls 1 to 20 return true, and from the 21st on no further join or
  // create is sent.
  bool Attempt() { return ++attempts_ <= kMaxJoinAttempts; }

  static void PrintPlayer(const mp::Player& p) {
    std::string line = "player " + std::to_string(p.actorNumber) + " " + p.nickName + " props";
    const mp::Hashtable& props = p.customProperties;
    for (std::size_t i = 0; i < props.size(); ++i) {
      // Keys and values are read by the same index, giving for example "player 2 ann props
      // colour=red". With no properties the line ends at "props".
      line += " " + Text(props.keys()[i]) + "=" + Text(props.values()[i]);
    }
    Print(line);
  }

  // Held by reference, so the options must outlive the player; main owns them for the whole of
  // Run.
  const Options& o_;
  int attempts_ = 0;
  bool failed_ = false;
};

int Run(const Options& o) {
  Application app;
  // Log messages go to stderr, which leaves stdout to the lines the tests read.
  tarn::engine::Subscription logs = app.logMessageReceived.Subscribe(
      [](tarn::engine::LogType type, const std::string& text, const tarn::engine::Object*) {
        std::fprintf(stderr, "%c %s\n", tarn::engine::LogLevelLetter(type), text.c_str());
      });
  Player player(o);
  {
    // The network calls are made with this application in scope. The same is done again for the
    // shutdown below.
    Application::Scope scope(app);
    mp::Client& client = mp::Network::client();
    mp::EnetOptions enet;
    enet.timeoutMs = o.timeoutMs;
    if (!mp::UseEnetServer(client, o.server, enet)) {
      std::cerr << "tarn_mp_client: bad server address '" << o.server << "'\n";
      return kUsageExit;
    }
    client.SetNickName(o.nickname);
    client.AddCallbackTarget(&player);
    if (!client.ConnectUsingSettings()) {
      std::cerr << "tarn_mp_client: cannot connect\n";
      return 1;
    }
  }

  // Real time drives the frames: the server's clock and the peers' are real too.
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto last = started;
  while (!player.failed()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    const auto now = Clock::now();
    app.Tick(std::chrono::duration<float>(now - last).count());
    last = now;
    // With 0 seconds this test never ends the loop, and only a disconnect does. The time runs from
    // just after the connect request, so connecting and joining count towards it.
    if (o.seconds > 0.0 && std::chrono::duration<double>(now - started).count() >= o.seconds) break;
  }
  {
    Application::Scope scope(app);
    // The target is removed before disconnecting so that this deliberate disconnect does not reach
    // OnDisconnected, which would print a line and turn a normal end into exit code 1.
    mp::Network::client().RemoveCallbackTarget(&player);
    mp::Network::Disconnect();
  }
  return player.failed() ? 1 : 0;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): only building the option table throws, on a mistake in it
int main(int argc, char** argv) {
  CLI::App cli{"A player of the game's room client: joins a room on a tarn-server and prints what it sees.",
               "tarn_mp_client"};
  Options o;
  cli.add_option("--server", o.server, "The server as host:port")->capture_default_str();
  cli.add_option("--room", o.room, "The room to join, created when missing")->capture_default_str();
  cli.add_option("--nickname", o.nickname, "The player's nickname (no spaces)")->capture_default_str();
  cli.add_option("--prop", o.props, "A player property key=value to set once joined (repeatable)");
  // The range keeps the code within the std::uint8_t it is cast to when the event is raised.
  cli.add_option("--event", o.eventCode, "The code of the event raised once joined")
      ->check(CLI::Range(0, 199))
      ->capture_default_str();
  cli.add_option("--event-text", o.eventText, "The event's content (default: hello from <nickname>)");
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds (0: run until killed)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cli.add_option("--timeout-ms", o.timeoutMs, "Give the server up after this long without an answer")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  try {
    // CallForHelp derives from ParseError, so its handler must come first; otherwise --help would
    // be reported as a usage error.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "tarn_mp_client: " << e.what() << "\n\n" << cli.help();
    return kUsageExit;
  }
  try {
    return Run(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn_mp_client: " << e.what() << "\n";
    return 1;
  }
}
