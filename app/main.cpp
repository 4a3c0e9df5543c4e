// The `tarn` command: boots the game headless and plays it on simulated time.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/ui/ScreenView.h"
#include "game/GameInstall.h"
#include "game/core/RuntimeOptions.h"
#include "game/core/ServiceLocator.h"

namespace {

namespace fs = std::filesystem;
using tarn::engine::Application;

constexpr int kUsageExit = 2;

struct PlayOptions {
  std::string mode = "boot";
  double seconds = 10.0;
  std::int64_t frames = -1;  // below 0: run for `seconds`
  double dt = 1.0 / 60.0;
  std::string data;
  std::string log;
  std::uint32_t seed = 1;
  std::string remoteConfig;  // a file or an http:// URL
  std::string analyticsUrl;
  std::string probeUrls;  // URL,URL,URL or "none"; empty: the defaults
  bool screen = false;
};

// The comma-separated probe endpoints, blanks dropped.
std::vector<std::string> SplitProbeUrls(const std::string& option) {
  std::vector<std::string> urls;
  std::size_t start = 0;
  while (start <= option.size()) {
    std::size_t comma = option.find(',', start);
    if (comma == std::string::npos) comma = option.size();
    std::string url = option.substr(start, comma - start);
    if (!url.empty()) urls.push_back(std::move(url));
    start = comma + 1;
  }
  return urls;
}

// A relative file is taken from where tarn was started; URLs pass as they are.
std::string RemoteConfigSource(const std::string& option) {
  if (option.empty() || option.rfind("http://", 0) == 0 || option.rfind("https://", 0) == 0) return option;
  std::error_code ec;
  const fs::path absolute = fs::absolute(option, ec);
  return ec ? option : absolute.string();
}

fs::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return fs::path(xdg) / "tarn-racing";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "tarn-racing";
}

// Every log line of the run, stamped with simulated time. Each line is flushed at once
// so a killed process keeps everything it logged.
class LogSink {
 public:
  explicit LogSink(std::FILE* out) : out_(out) {}
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;
  ~LogSink() {
    if (out_ != nullptr && out_ != stderr) std::fclose(out_);
  }

  void Attach(Application& app) {
    subscription_ = app.logMessageReceived.Subscribe(
        [this, &app](tarn::engine::LogType type, const std::string& text, const tarn::engine::Object*) {
          // A message of several lines keeps the stamp on each, so every line parses alike.
          const char letter = tarn::engine::LogLevelLetter(type);
          const double at = app.time().realtimeSinceStartup;
          std::size_t start = 0;
          do {
            const std::size_t end = text.find('\n', start);
            const std::string_view part = std::string_view(text).substr(
                start, end == std::string::npos ? std::string::npos : end - start);
            std::fprintf(out_, "%.3f %c %.*s\n", at, letter, static_cast<int>(part.size()), part.data());
            start = end == std::string::npos ? std::string::npos : end + 1;
          } while (start != std::string::npos);
          std::fflush(out_);
        });
  }

 private:
  std::FILE* out_;
  tarn::engine::Subscription subscription_;
};

// What a player would see, whenever it changed (at most once per simulated second).
void PrintScreen(Application& app, tarn::engine::ui::ScreenViewWatcher& watcher) {
  Application::Scope scope(app);
  const auto view = watcher.Poll(app.time().unscaledTime);
  if (!view) return;
  const std::string shown = view->empty() ? "(nothing on screen)\n" : *view;
  std::printf("--- screen at %.3f s ---\n%s", app.time().unscaledTime, shown.c_str());
  if (shown.back() != '\n') std::printf("\n");
  std::fflush(stdout);
}

std::int64_t FrameCount(const PlayOptions& o) {
  if (o.frames >= 0) return o.frames;
  return static_cast<std::int64_t>(std::llround(o.seconds / o.dt));
}

int Play(const PlayOptions& o) {
  if (o.mode != "boot") {
    std::cerr << "tarn: unknown mode '" << o.mode << "' (available: boot)\n";
    return kUsageExit;
  }

  const fs::path data = o.data.empty() ? DefaultDataFolder() : fs::path(o.data);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    std::cerr << "tarn: cannot create the data folder " << data << ": " << ec.message() << "\n";
    return 1;
  }

  std::FILE* logFile = stderr;
  if (!o.log.empty()) {
    logFile = std::fopen(o.log.c_str(), "w");
    if (logFile == nullptr) {
      std::cerr << "tarn: cannot open the log file " << o.log << "\n";
      return 1;
    }
  }
  LogSink sink(logFile);

  tarn::engine::ApplicationOptions options;
  options.dataPath = data;
  options.seed = o.seed;
  // The game is made for phones: the engine runs as Android, with a phone's profile below.
  options.platform = tarn::engine::RuntimePlatform::Android;
  auto app = std::make_unique<Application>(options);
  sink.Attach(*app);

  const std::int64_t frames = FrameCount(o);
  {
    Application::Scope scope(*app);
    // The hosted services' stand-ins only run on a mobile device profile.
    tarn::engine::DeviceProfile::Set(tarn::engine::DeviceProfileData::Phone());
    tarn::RuntimeOptions& runtime = tarn::RuntimeOptions::Current();
    runtime.remoteConfig = RemoteConfigSource(o.remoteConfig);
    runtime.analyticsUrl = o.analyticsUrl;
    if (o.probeUrls == "none") {
      // As a phone in airplane mode: the device itself reports no network.
      tarn::engine::Network::SetInternetReachability(tarn::engine::NetworkReachability::NotReachable);
    } else {
      runtime.probeUrls = SplitProbeUrls(o.probeUrls);
    }
    tarn::engine::Debug::Log("[Runner] mode " + o.mode + ", " + std::to_string(frames) + " frames, seed " +
                             std::to_string(o.seed) + ", data " + data.string());
  }
  std::cout << "Booting Tarn Racing" << std::endl;
  tarn::InstallGame(*app);
  app->Start(0);
  {
    Application::Scope scope(*app);
    std::cout << "Ready: " << tarn::ServiceLocator::Count() << " services" << std::endl;
  }

  const auto dt = static_cast<float>(o.dt);
  std::int64_t played = 0;
  tarn::engine::ui::ScreenViewWatcher screen;
  for (; played < frames && !app->quitRequested(); ++played) {
    app->Tick(dt);
    if (o.screen) PrintScreen(*app, screen);
  }
  {
    Application::Scope scope(*app);
    tarn::engine::Debug::Log("[Runner] stopping after " + std::to_string(played) + " frames" +
                             (app->quitRequested() ? " (the game asked to quit)" : ""));
  }

  const double seconds = app->time().realtimeSinceStartup;
  app->Shutdown();
  app.reset();
  char stopped[64];
  std::snprintf(stopped, sizeof stopped, "Stopped after %.3f s", seconds);
  std::cout << stopped << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Tarn Racing: plays the game headless on simulated time.", "tarn"};
  cli.require_subcommand(1);

  PlayOptions o;
  CLI::App* play = cli.add_subcommand("play", "Start the game and play it for a while");
  play->add_option("--mode", o.mode, "What to play: boot (start the game as a device does)")
      ->capture_default_str();
  auto* seconds = play->add_option("--seconds", o.seconds, "Stop after S simulated seconds")
                      ->check(CLI::NonNegativeNumber)
                      ->capture_default_str();
  auto* frames = play->add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  frames->excludes(seconds);
  play->add_option("--dt", o.dt, "The length of one frame in seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  play->add_option("--data", o.data, "The data folder (default $XDG_DATA_HOME/tarn-racing)");
  play->add_option("--log", o.log, "Where log lines go (default standard error)");
  play->add_flag("--screen", o.screen, "Print what the screen shows whenever it changes");
  play->add_option("--seed", o.seed, "The seed of the game's random generator")->capture_default_str();
  play->add_option("--remote-config", o.remoteConfig,
                   "Remote configuration: a JSON file or an http:// URL of parameter names and their texts "
                   "(default: no server, cached or built-in values)");
  play->add_option("--analytics-url", o.analyticsUrl,
                   "Post analytics events to this http:// URL instead of appending them to analytics.jsonl");
  play->add_option("--probe-urls", o.probeUrls,
                   "Connectivity probes: URL,URL,URL (two answering 204, then one answering 200 with text), "
                   "or none for a device without network (default: public check endpoints)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "tarn: " << e.what() << "\n\n" << cli.help();
    return kUsageExit;
  }

  try {
    return Play(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return 1;
  }
}
