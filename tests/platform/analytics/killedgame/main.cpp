// `tarn_analytics_game`: a game that only logs analytics, for the test that kills one
// with SIGKILL while a post is under way. A program of its own rather than a fork of
// the test: a fork of a process with running threads may inherit their locks held.
//   tarn_analytics_game <data path> <endpoint> <go file>
// It logs "a" and lets it be posted, prints "first batch taken", waits for the go file,
// logs "b" and a user property, prints "logged", and waits to be killed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/net/WebRequest.h"
#include "platform/analytics/LocalAnalyticsClient.h"

namespace {

using namespace std::chrono_literals;

void Print(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: tarn_analytics_game <data path> <endpoint> <go file>\n", stderr);
    return 2;
  }
  const std::filesystem::path data = argv[1];
  const std::filesystem::path go = argv[3];
  tarn::engine::ApplicationOptions options;
  options.dataPath = data;
  tarn::engine::Application game(options);
  tarn::engine::Application::Scope scope(game);
  tarn::platform::LocalAnalyticsClient client(data, argv[2]);
  client.LogEvent("a");
  for (int i = 0; i < 40 && (client.postInFlight() || client.pendingPostLines() > 0); ++i) {
    if (!tarn::engine::WebRequest::WaitForIdle(10s)) return 3;
    game.Tick(0.25F);
  }
  if (client.postInFlight() || client.pendingPostLines() > 0) return 4;
  Print("first batch taken");
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!std::filesystem::exists(go)) {
    if (std::chrono::steady_clock::now() > giveUp) return 5;
    std::this_thread::sleep_for(10ms);
  }
  client.LogEvent("b");
  client.SetUserProperty("p", "v");
  Print("logged");
  for (;;) ::pause();
}
