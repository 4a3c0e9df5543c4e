// The `tarn-server` command: the room service the game's online modes play
// through, holding the rooms of every region for clients that reach it over UDP.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/RoomServer.h"

namespace {

namespace mp = tarn::platform::mp;
using tarn::engine::Application;

constexpr int kUsageExit = 2;
// How long the loop waits for traffic before servicing anyway (resends, time-outs).
constexpr int kServiceWaitMs = 5;

// Set by the signal handler, read by the loop: the one thing a handler may touch.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void RequestStop(int) { g_stopRequested = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in progress returns at once
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void PrintLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct ServerOptions {
  std::uint16_t port = 5055;
  std::string bind = "0.0.0.0";
  int timeoutMs = 5000;
  std::size_t maxPeers = 256;
  std::string bestRegion = "eu";
  std::size_t maxFrameBytes = std::size_t{64} * 1024;
  int helloTimeoutMs = 5000;
  std::size_t maxPeersPerAddress = 16;
};

// The simulated pings: the best region answers fastest, the rest in a fixed order.
std::map<std::string, int> RegionPings(const std::string& best) {
  std::map<std::string, int> pings;
  int ping = 60;
  for (const char* region : mp::kRegions) {
    pings[region] = region == best ? 30 : ping;
    ping += 30;
  }
  return pings;
}

int Serve(const ServerOptions& o) {
  // The server's decoders reach per-application state (custom types), so it runs
  // inside an application of its own.
  Application app;
  Application::Scope scope(app);
  tarn::engine::Subscription logs = app.logMessageReceived.Subscribe(
      [](tarn::engine::LogType type, const std::string& text, const tarn::engine::Object*) {
        std::fprintf(stderr, "%c %s\n", tarn::engine::LogLevelLetter(type), text.c_str());
        std::fflush(stderr);
      });

  mp::EnetOptions enet;
  enet.timeoutMs = o.timeoutMs;
  enet.maxPeers = o.maxPeers;
  enet.maxFrameBytes = o.maxFrameBytes;
  enet.maxPeersPerAddress = o.maxPeersPerAddress;
  mp::EnetServerTransport transport(enet);
  std::string error;
  const std::string bindHost = o.bind == "0.0.0.0" || o.bind == "*" ? std::string() : o.bind;
  if (!transport.Listen(bindHost, o.port, &error)) {
    std::cerr << "tarn-server: " << error << "\n";
    return 1;
  }

  mp::RoomServerLimits limits;
  limits.maxFrameBytes = o.maxFrameBytes;
  limits.helloTimeoutSeconds = o.helloTimeoutMs / 1000.0;
  limits.maxPeers = o.maxPeers;
  limits.maxPeersPerAddress = o.maxPeersPerAddress;
  mp::RoomServer server(transport, limits);
  server.SetRegionPings(RegionPings(o.bestRegion));
  server.SetLogSink(PrintLine);

  InstallStopHandlers();
  PrintLine("tarn-server listening on " + std::to_string(transport.Port()));

  const auto started = std::chrono::steady_clock::now();
  while (g_stopRequested == 0) {
    transport.Wait(kServiceWaitMs);
    const std::chrono::duration<double> now = std::chrono::steady_clock::now() - started;
    try {
      server.Service(now.count());
    } catch (const std::exception& e) {
      // The server keeps every peer's failure to itself; this is the last guard, not the plan.
      PrintLine(std::string("tarn-server: a service failed: ") + e.what());
    }
  }
  PrintLine("tarn-server stopped");
  return 0;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): only building the option table throws, on a mistake in it
int main(int argc, char** argv) {
  CLI::App cli{"Tarn Racing room server: holds the rooms of every region for the game's clients.",
               "tarn-server"};
  ServerOptions o;
  cli.add_option("--port", o.port, "UDP port to listen on (0: any free port, printed once bound)")
      ->capture_default_str();
  cli.add_option("--bind", o.bind, "Address to listen on (0.0.0.0: every interface)")->capture_default_str();
  cli.add_option("--timeout-ms", o.timeoutMs, "Drop a client that has not answered for this long")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_option("--max-peers", o.maxPeers, "Clients connected at once")
      ->check(CLI::Range(1, 4095))
      ->capture_default_str();
  cli.add_option("--best-region", o.bestRegion, "The region that answers fastest to region pings")
      ->check(CLI::IsMember({"eu", "us", "ru", "asia", "in", "jp"}))
      ->capture_default_str();
  cli.add_option("--max-frame-bytes", o.maxFrameBytes,
                 "Largest frame a client may send; a larger one is refused and its client disconnected. "
                 "A frame may take up to 64 times its size in memory while it is read")
      ->check(CLI::Range(std::size_t{mp::kMaxHelloBytes}, mp::kMaxFrameBytesCap))
      ->capture_default_str();
  cli.add_option("--hello-timeout-ms", o.helloTimeoutMs,
                 "Drop a connection that has not said hello for this long")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_option("--max-peers-per-address", o.maxPeersPerAddress,
                 "Connections accepted from one address. Players behind one shared address (a household, an "
                 "office, a carrier's NAT) count together: too low locks them out, too high lets one address "
                 "hold many slots. Connections that never said hello are dropped first when slots run short")
      ->check(CLI::Range(1, 4095))
      ->capture_default_str();

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "tarn-server: " << e.what() << "\n\n" << cli.help();
    return kUsageExit;
  }

  try {
    return Serve(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn-server: " << e.what() << "\n";
    return 1;
  }
}
