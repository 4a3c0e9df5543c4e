// The `tarn` command: boots the game headless and plays it on simulated time, kept on
// the wall clock when the run talks to a real server.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ButtonPresser.h"
#include "CareerRun.h"
#include "CloudAccount.h"
#include "FreeRoamRun.h"
#include "HttpUrl.h"
#include "MenuReady.h"
#include "Pacer.h"
#include "ProbeServer.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/ScreenView.h"
#include "game/GameInstall.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/cars/CarData.h"

namespace {

namespace fs = std::filesystem;
using tarn::engine::Application;

constexpr int kUsageExit = 2;
constexpr double kCareerSeconds = 300.0;  // a career run's default length
// How long a frame waits for the runner's own probe endpoints to have answered.
constexpr std::chrono::milliseconds kProbeWait{2000};

// The maps free roam can be played on: the straight highways.
constexpr std::array<std::pair<const char*, tarn::TraceName>, 4> kFreeRoamMaps{{
    {"Free", tarn::TraceName::Free},
    {"Night", tarn::TraceName::Night},
    {"Sunset", tarn::TraceName::Sunset},
    {"Miami", tarn::TraceName::Miami},
}};

struct PlayOptions {
  std::string mode = "free";
  double seconds = 120.0;
  std::int64_t frames = -1;  // below 0: run for `seconds`
  double dt = 1.0 / 60.0;
  std::string data;
  std::string log;
  std::uint32_t seed = 1;
  std::string remoteConfig;  // a file or an http:// URL
  std::string analyticsUrl;
  std::string probeUrls;  // URL,URL,URL, "none" or "local"; empty: the defaults
  bool screen = false;
  std::string map = "Sunset";
  std::string car;                 // empty: the selected car
  std::string autopilot;           // player or reckless (free roam); empty: player
  std::string startTime;           // YYYY-MM-DDTHH:MM:SSZ; empty: the machine's clock
  std::string pace;                // fast or real; empty: after the servers the run talks to
  std::vector<std::string> press;  // controls to press once the menu is up (boot mode)
  std::string account;             // the device's games-services account; empty: none
  std::string cloud;               // the folder standing for the cloud; empty: beside the data folder
  std::string cloudHold;           // before-commit or after-commit; empty: no hold
};

// "2025-06-01T12:00:00Z" exactly, and a date that exists.
std::optional<tarn::engine::DateTime> ParseStartTime(const std::string& text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
  try {
    return tarn::engine::DateTime(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                                  number(17, 2), tarn::engine::DateTimeKind::Utc);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

tarn::engine::DateTime MachineUtcNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return tarn::engine::DateTime::FromUnixTimeMilliseconds(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The car keys of the authored catalogue, read by a scratch application so that a bad
// key is refused before anything of a run (data folder, log) is touched.
std::vector<std::string> CatalogueKeys() {
  Application scratch;
  Application::Scope scope(scratch);
  std::vector<std::string> keys;
  if (const auto catalogue = tarn::CarData::Load())
    for (const auto& entry : catalogue->AllCars())
      if (entry) keys.push_back(entry->Info().CarRootKey());
  return keys;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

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

// Every log line of the run, stamped with simulated time, to the log file; warnings and
// errors also to standard error, so a player's terminal shows them beside the screen.
// Each line is flushed at once so a killed process keeps everything it logged.
class LogSink {
 public:
  // `file` null: every line to standard error.
  explicit LogSink(std::FILE* file) : file_(file) {}
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;
  ~LogSink() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void Attach(Application& app) {
    subscription_ = app.logMessageReceived.Subscribe(
        [this, &app](tarn::engine::LogType type, const std::string& text, const tarn::engine::Object*) {
          const char letter = tarn::engine::LogLevelLetter(type);
          const double at = app.time().realtimeSinceStartup;
          if (file_ != nullptr) Write(file_, at, letter, text);
          if (file_ == nullptr || letter != 'I') Write(stderr, at, letter, text);
        });
  }

 private:
  // A message of several lines keeps the stamp on each, so every line parses alike.
  static void Write(std::FILE* out, double at, char letter, const std::string& text) {
    std::size_t start = 0;
    do {
      const std::size_t end = text.find('\n', start);
      const std::string_view part =
          std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::fprintf(out, "%.3f %c %.*s\n", at, letter, static_cast<int>(part.size()), part.data());
      start = end == std::string::npos ? std::string::npos : end + 1;
    } while (start != std::string::npos);
    std::fflush(out);
  }

  std::FILE* file_;
  tarn::engine::Subscription subscription_;
};

// The run's log file: `--log FILE`, else tarn.log in the data folder with the previous
// run's kept as tarn.log.1; "-" means standard error alone (null file, no error).
std::FILE* OpenLog(const PlayOptions& o, const fs::path& data, bool& failed) {
  failed = false;
  if (o.log == "-") return nullptr;
  fs::path path = o.log;
  if (o.log.empty()) {
    path = data / "tarn.log";
    std::error_code ec;
    if (fs::exists(path, ec)) fs::rename(path, data / "tarn.log.1", ec);
  }
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::cerr << "tarn: cannot open the log file " << path.string() << "\n";
    failed = true;
  }
  return file;
}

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

// Presses the names of --press once the menu has been up for a whole frame, the
// connection-failed panel's Close first when that panel is in the way.
class PressRun {
 public:
  PressRun(Application& app, std::vector<std::string> names, double waitSeconds)
      : first_(names.empty() ? std::string() : names.front()), presser_(app, std::move(names), waitSeconds) {}

  void AfterFrame() {
    if (!started_) {
      menuFrames_ = tarn::app::MenuIsUp() ? menuFrames_ + 1 : 0;
      if (menuFrames_ < 2) return;
      started_ = true;
      const auto* panel = tarn::engine::FindObjectOfType<tarn::ConnectionFailPanel>(true);
      if (panel != nullptr && panel->IsShown() && first_ != "Retry" && first_ != "Close")
        presser_.PressFirst("Close");
    }
    presser_.AfterFrame();
  }
  bool failed() const { return presser_.failed(); }
  // The error line when the names were not all pressed by the end of the run.
  std::optional<std::string> Finish() {
    if (!started_ && !presser_.done())
      return "tarn: cannot press '" + first_ + "': the main menu never opened";
    presser_.GiveUp();
    return presser_.error();
  }

 private:
  std::string first_;
  tarn::app::ButtonPresser presser_;
  bool started_ = false;
  int menuFrames_ = 0;
};

std::int64_t FrameCount(const PlayOptions& o) {
  if (o.frames >= 0) return o.frames;
  return static_cast<std::int64_t>(std::llround(o.seconds / o.dt));
}

int Play(const PlayOptions& o) {
  if (o.mode != "boot" && o.mode != "free" && o.mode != "career") {
    std::cerr << "tarn: unknown mode '" << o.mode << "' (available: boot, free, career)\n";
    return kUsageExit;
  }
  if (!o.press.empty() && o.mode != "boot") {
    std::cerr << "tarn: --press works with --mode boot only\n";
    return kUsageExit;
  }
  if (!o.autopilot.empty() && o.autopilot != "player" && o.autopilot != "reckless") {
    std::cerr << "tarn: unknown autopilot '" << o.autopilot << "' (available: player, reckless)\n";
    return kUsageExit;
  }
  if (!o.autopilot.empty() && o.mode != "free") {
    std::cerr << "tarn: --autopilot works with --mode free only\n";
    return kUsageExit;
  }
  const auto map = std::find_if(kFreeRoamMaps.begin(), kFreeRoamMaps.end(),
                                [&](const auto& entry) { return o.map == entry.first; });
  if (map == kFreeRoamMaps.end()) {
    std::vector<std::string> names;
    names.reserve(kFreeRoamMaps.size());
    for (const auto& entry : kFreeRoamMaps) names.emplace_back(entry.first);
    std::cerr << "tarn: unknown map '" << o.map << "' (available: " << Joined(names) << ")\n";
    return kUsageExit;
  }
  if (!o.account.empty() && !tarn::platform::FolderGamesClient::IsValidName(o.account)) {
    std::cerr << "tarn: --account takes 1 to 64 of A-Z, a-z, 0-9, _ and -, not '" << o.account << "'\n";
    return kUsageExit;
  }
  const std::optional<tarn::platform::FolderGamesOptions::Hold> hold = tarn::app::ParseCloudHold(o.cloudHold);
  if (!hold) {
    std::cerr << "tarn: --cloud-hold takes before-commit or after-commit, not '" << o.cloudHold << "'\n";
    return kUsageExit;
  }
  std::optional<tarn::engine::DateTime> start = MachineUtcNow();
  if (!o.startTime.empty() && !(start = ParseStartTime(o.startTime))) {
    std::cerr << "tarn: --start-time takes YYYY-MM-DDTHH:MM:SSZ, not '" << o.startTime << "'\n";
    return kUsageExit;
  }

  if (!o.car.empty()) {
    const std::vector<std::string> keys = CatalogueKeys();
    if (std::find(keys.begin(), keys.end(), o.car) == keys.end()) {
      std::cerr << "tarn: unknown car '" << o.car << "' (available: " << Joined(keys) << ")\n";
      return kUsageExit;
    }
  }

  const fs::path data = o.data.empty() ? DefaultDataFolder() : fs::path(o.data);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    std::cerr << "tarn: cannot create the data folder " << data << ": " << ec.message() << "\n";
    return 1;
  }

  bool logFailed = false;
  LogSink sink(OpenLog(o, data, logFailed));
  if (logFailed) return 1;

  tarn::engine::ApplicationOptions options;
  options.dataPath = data;
  options.seed = o.seed;
  // The game is made for phones: the engine runs as Android, with a phone's profile below.
  options.platform = tarn::engine::RuntimePlatform::Android;
  auto app = std::make_unique<Application>(options);
  sink.Attach(*app);

  // The career needs a connection for its mode and its next races: it answers its own
  // probes unless told where to send them.
  const bool localProbes = o.probeUrls == "local" || (o.probeUrls.empty() && o.mode == "career");
  std::unique_ptr<tarn::app::ProbeServer> probes;
  if (localProbes) {
    probes = std::make_unique<tarn::app::ProbeServer>();
    if (!probes->ok()) {
      std::cerr << "tarn: cannot answer the connectivity probes on loopback: " << probes->error() << "\n";
      return 1;
    }
  }

  const std::int64_t frames = FrameCount(o);
  const tarn::app::Pace pace =
      tarn::app::DefaultPace(tarn::app::ParsePace(o.pace), o.remoteConfig, o.analyticsUrl);
  {
    Application::Scope scope(*app);
    tarn::engine::Clock::SetStartUtc(*start);
    // The hosted services' stand-ins only run on a mobile device profile.
    tarn::engine::DeviceProfile::Set(tarn::engine::DeviceProfileData::Phone());
    tarn::RuntimeOptions& runtime = tarn::RuntimeOptions::Current();
    runtime.remoteConfig = RemoteConfigSource(o.remoteConfig);
    runtime.analyticsUrl = o.analyticsUrl;
    if (o.probeUrls == "none") {
      // As a phone in airplane mode: the device itself reports no network.
      tarn::engine::Network::SetInternetReachability(tarn::engine::NetworkReachability::NotReachable);
    } else if (probes) {
      runtime.probeUrls = probes->Urls();
    } else {
      runtime.probeUrls = SplitProbeUrls(o.probeUrls);
    }
    std::string what = "[Runner] mode " + o.mode;
    if (o.mode == "free") what += ", map " + o.map + ", car " + (o.car.empty() ? "(selected)" : o.car);
    tarn::engine::Debug::Log(what + ", " + std::to_string(frames) + " frames, seed " +
                             std::to_string(o.seed) + ", start " + start->ToIso8601() + ", data " +
                             data.string());
    if (pace == tarn::app::Pace::Real)
      tarn::engine::Debug::Log("[Runner] pace real: every frame waits for its time on the wall clock");
    // The machine's clock, not the game's: --start-time must not make an install look old.
    tarn::app::LoadInstallRecord(data, MachineUtcNow().ToUnixTimeMilliseconds());
    const fs::path cloud = tarn::app::CloudFolder(data, o.cloud);
    const std::optional<std::string> account =
        o.account.empty() ? std::nullopt : std::optional<std::string>(o.account);
    tarn::app::InstallFolderGamesServices(tarn::app::CloudOptions(data, cloud, account, *hold));
    if (account)
      tarn::engine::Debug::Log("[Runner] account " + *account + ", cloud " + cloud.string() +
                               (o.cloudHold.empty() ? "" : ", hold " + o.cloudHold));
  }
  std::cout << "Booting Tarn Racing" << std::endl;
  tarn::InstallGame(*app);
  app->Start(0);
  {
    Application::Scope scope(*app);
    std::cout << "Ready: " << tarn::ServiceLocator::Count() << " services" << std::endl;
  }

  std::unique_ptr<tarn::app::FreeRoamRun> run;
  if (o.mode == "free") run = std::make_unique<tarn::app::FreeRoamRun>(*app, map->second, o.car, o.seed);
  if (run != nullptr && o.autopilot == "reckless") run->DriveRecklessly();
  std::unique_ptr<tarn::app::CareerRun> career;
  if (o.mode == "career") career = std::make_unique<tarn::app::CareerRun>(*app, o.seed);
  std::unique_ptr<PressRun> presses;
  if (!o.press.empty())
    presses = std::make_unique<PressRun>(*app, o.press, tarn::app::ButtonPresser::DefaultWaitSeconds);

  const auto dt = static_cast<float>(o.dt);
  std::int64_t played = 0;
  tarn::engine::ui::ScreenViewWatcher screen;
  tarn::app::SteadyPaceClock wallClock;
  tarn::app::Pacer pacer(pace, wallClock);
  // A crash plays on until its game-over panel has settled, past the time limit if need be.
  const auto playing = [&] { return played < frames || (run && run->crashed() && !run->Settled()); };
  for (; playing() && !app->quitRequested(); ++played) {
    if (const auto behind = pacer.BeforeFrame(static_cast<double>(played) * o.dt)) {
      Application::Scope scope(*app);
      tarn::engine::Debug::LogWarning("[Runner] " + *behind);
    }
    if (probes) {
      // The probes' time-outs run on simulated time: every answer is in before the frame.
      Application::Scope scope(*app);
      tarn::engine::WebRequest::WaitForIdle(kProbeWait);
    }
    app->Tick(dt);
    if (career) {
      Application::Scope scope(*app);
      career->AfterFrame();
      if (career->ended()) {
        ++played;
        break;
      }
    }
    if (run) {
      Application::Scope scope(*app);
      run->AfterFrame();
      if (run->failed() || run->Settled()) {
        ++played;
        break;
      }
    }
    if (o.screen) PrintScreen(*app, screen);
    if (presses) {
      Application::Scope scope(*app);
      presses->AfterFrame();
      if (presses->failed()) {
        ++played;
        break;
      }
    }
  }
  const bool quit = app->quitRequested();
  {
    Application::Scope scope(*app);
    tarn::engine::Debug::Log("[Runner] stopping after " + std::to_string(played) + " frames" +
                             (quit ? " (the game asked to quit)" : ""));
  }
  int status = 0;
  if (presses) {
    Application::Scope scope(*app);
    if (const std::optional<std::string> error = presses->Finish()) {
      std::cerr << *error << std::endl;
      status = 1;
    }
    presses.reset();
  }
  if (career) {
    status = career->Finish();
    career.reset();
  }
  if (run && run->crashed() && o.screen) {
    // The game-over panel as the run leaves it.
    Application::Scope scope(*app);
    const std::string shown = tarn::engine::ui::ScreenView::Render();
    std::printf("--- screen at %.3f s ---\n%s", app->time().unscaledTime,
                shown.empty() ? "(nothing on screen)\n" : shown.c_str());
    std::fflush(stdout);
  }
  if (run) {
    using End = tarn::app::FreeRoamRun::End;
    status = run->Finish(run->crashed() ? End::Crashed : quit ? End::GameQuit : End::TimeUp);
    run.reset();
  }

  const double seconds = app->time().realtimeSinceStartup;
  app->Shutdown();
  app.reset();
  char stopped[64];
  std::snprintf(stopped, sizeof stopped, "Stopped after %.3f s", seconds);
  std::cout << stopped << std::endl;
  return status;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): only building the option table throws, on a mistake in it
int main(int argc, char** argv) {
  CLI::App cli{"Tarn Racing: plays the game headless on simulated time.", "tarn"};
  cli.require_subcommand(1);

  PlayOptions o;
  CLI::App* play = cli.add_subcommand("play", "Start the game and play it for a while");
  play->add_option("--mode", o.mode,
                   "What to play: free (free roam on a highway), career (the career's next stage) or boot "
                   "(start the game as a device does)")
      ->capture_default_str();
  play->add_option("--map", o.map, "The free-roam map: Free, Night, Sunset or Miami")->capture_default_str();
  play->add_option("--car", o.car,
                   "The car to drive, a catalogue key, for this run only (default: the selected car)");
  play->add_option("--autopilot", o.autopilot,
                   "With --mode free, who drives: player (the runner's driver, who passes slower cars) or "
                   "reckless (keeps its lane and speed and never brakes, so it hits the first slower car) "
                   "(default: player)");
  play->add_option("--start-time", o.startTime,
                   "The game's calendar at start, YYYY-MM-DDTHH:MM:SSZ (default: the machine's clock)");
  auto* seconds =
      play->add_option("--seconds", o.seconds, "Stop after S simulated seconds (career: 300 unless given)")
          ->check(CLI::NonNegativeNumber)
          ->capture_default_str();
  auto* frames = play->add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  frames->excludes(seconds);
  play->add_option("--dt", o.dt, "The length of one frame in seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  play->add_option("--data", o.data, "The data folder (default $XDG_DATA_HOME/tarn-racing)");
  play->add_option("--log", o.log,
                   "The log file (default tarn.log in the data folder, the previous kept as tarn.log.1); "
                   "- sends every line to standard error");
  play->add_flag("--screen", o.screen, "Print what the screen shows whenever it changes");
  play->add_option("--press", o.press,
                   "With --mode boot: press these controls in turn once the menu is up, each named by its "
                   "screen caption or object name (NAME,NAME,...)")
      ->delimiter(',');
  play->add_option("--seed", o.seed, "The seed of the game's random generator")->capture_default_str();
  play->add_option("--remote-config", o.remoteConfig,
                   "Remote configuration: a JSON file or an http:// URL of parameter names and their texts "
                   "(default: no server, cached or built-in values)");
  play->add_option("--analytics-url", o.analyticsUrl,
                   "Post analytics events to this http:// or https:// URL instead of appending them to "
                   "analytics.jsonl; those not yet taken wait in analytics-pending.jsonl")
      ->check(CLI::Validator(
          [](const std::string& url) {
            return tarn::app::IsAbsoluteHttpUrl(url) ? std::string()
                                                     : std::string(
                                                           "not an absolute http:// or https:// URL "
                                                           "with a host");
          },
          "URL"));
  play->add_option("--pace", o.pace,
                   "How simulated time runs: fast plays frames back to back, real keeps it on the wall clock "
                   "(default: real when the run talks to a server, --remote-config with an http:// source or "
                   "--analytics-url, else fast)")
      ->check(CLI::IsMember({"fast", "real"}));
  play->add_option("--probe-urls", o.probeUrls,
                   "Connectivity probes: URL,URL,URL (two answering 204, then one answering 200 with text), "
                   "none for a device without network, or local for the runner's own loopback endpoints "
                   "(default: local for career, else public check endpoints)");

  play->add_option("--account", o.account,
                   "The device's games-services account, 1 to 64 of A-Z, a-z, 0-9, _ and - (default: none, "
                   "sign-in is cancelled and there is no cloud)");
  play->add_option(
      "--cloud", o.cloud,
      "The folder standing for the cloud, shared by the data folders of one account (default: the "
      "folder cloud beside the data folder)");
  play->add_option(
      "--cloud-hold", o.cloudHold,
      "Stop the process (SIGSTOP) at the run's first saved-game commit that writes, before-commit or "
      "after-commit, with no lock held; kill -CONT goes on");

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

  if (o.mode == "career" && seconds->count() == 0 && frames->count() == 0) o.seconds = kCareerSeconds;
  try {
    return Play(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return 1;
  }
}
