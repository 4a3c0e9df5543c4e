// The `tarn` command: boots the game headless and plays it on simulated time, kept on
// the wall clock when the run talks to a real server.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AchievementsSummary.h"
#include "ButtonPresser.h"
#include "CareerRun.h"
#include "ChaseRun.h"
#include "CloudAccount.h"
#include "DeviceInput.h"
#include "EventRun.h"
#include "FreeRoamRun.h"
#include "HttpUrl.h"
#include "HuntingRun.h"
#include "LogSink.h"
#include "OnlineRun.h"
#include "Pacer.h"
#include "PatrolRun.h"
#include "PlayOptions.h"
#include "PressRun.h"
#include "ProbeServer.h"
#include "QuestsSummary.h"
#include "SimulatedSdks.h"
#include "StudioRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ScreenView.h"
#include "game/GameInstall.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/ServiceLocator.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/player/cars/CarData.h"
#include "platform/inputmapping/InputMappingClient.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Network.h"

namespace {

namespace fs = std::filesystem;
using tarn::app::PlayOptions;
using tarn::engine::Application;

constexpr int kUsageExit = 2;
constexpr int kInterruptedExit = 130;  // as a shell reports a run ended by Ctrl-C
constexpr const char* kHelpLine = "tarn: 'tarn play --help' lists the options and what each takes";
// How long a frame waits for the runner's own probe endpoints to have answered.
constexpr std::chrono::milliseconds kProbeWait{2000};

// The maps of the catalogue, which free roam and online rooms are played on.
constexpr std::array<std::pair<const char*, tarn::TraceName>, 9> kFreeRoamMaps{{
    {"Free", tarn::TraceName::Free},
    {"Night", tarn::TraceName::Night},
    {"Sunset", tarn::TraceName::Sunset},
    {"Snow", tarn::TraceName::Snow},
    {"LongCircle", tarn::TraceName::LongCircle},
    {"ShortCircle", tarn::TraceName::ShortCircle},
    {"AutumnDrift", tarn::TraceName::AutumnDrift},
    {"Miami", tarn::TraceName::Miami},
    {"NightTokyo", tarn::TraceName::NightTokyo},
}};

// Set by SIGINT and SIGTERM; the frame loop ends the run at the next frame.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int /*signal*/) { g_interrupted.store(true); }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Refused(const std::string& line) {
  std::cerr << "tarn: " << line << "\n" << kHelpLine << "\n";
  return kUsageExit;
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

// tarn.log in the data folder, the previous run's kept as tarn.log.1. A folder that
// cannot be written keeps no log file: the run goes on, its warnings and errors on
// standard error, and the summary tells whether the store could be saved.
std::FILE* OpenDefaultLog(const fs::path& data) {
  const fs::path path = data / "tarn.log";
  std::error_code ec;
  if (fs::exists(path, ec)) fs::rename(path, data / "tarn.log.1", ec);
  std::string error;
  std::FILE* file = tarn::app::LogSink::Open(path, error);
  if (file == nullptr)
    std::cerr << "tarn: cannot write the log " << path.string() << " (" << error
              << "): warnings and errors go to standard error only\n";
  return file;
}

void PrintScreenNow(Application& app) {
  Application::Scope scope(app);
  const std::string shown = tarn::engine::ui::ScreenView::Render();
  std::printf("--- screen at %.3f s ---\n%s", app.time().unscaledTime,
              shown.empty() ? "(nothing on screen)\n" : shown.c_str());
  std::fflush(stdout);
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

int Play(const PlayOptions& o) {
  const auto map = std::find_if(kFreeRoamMaps.begin(), kFreeRoamMaps.end(),
                                [&](const auto& entry) { return o.map == entry.first; });
  if (map == kFreeRoamMaps.end()) {
    std::vector<std::string> names;
    names.reserve(kFreeRoamMaps.size());
    for (const auto& entry : kFreeRoamMaps) names.emplace_back(entry.first);
    return Refused("--map: '" + tarn::app::Shown(o.map) + "' is not a map (" + Joined(names) + ")");
  }
  const std::optional<tarn::platform::FolderGamesOptions::Hold> hold = tarn::app::ParseCloudHold(o.cloudHold);
  const tarn::engine::DateTime start =
      o.startTime.empty() ? MachineUtcNow() : *tarn::app::ParseStartTime(o.startTime);
  if (!o.car.empty()) {
    const std::vector<std::string> keys = CatalogueKeys();
    if (std::find(keys.begin(), keys.end(), o.car) == keys.end())
      return Refused("--car: '" + tarn::app::Shown(o.car) + "' is not a car (" + Joined(keys) + ")");
  }
  // An explicit log is opened before the data folder is made: a run that cannot keep
  // its log touches nothing.
  std::FILE* logFile = nullptr;
  if (!o.log.empty() && o.log != "-") {
    std::string error;
    logFile = tarn::app::LogSink::Open(o.log, error);
    if (logFile == nullptr)
      return Refused("--log: cannot write '" + tarn::app::Shown(o.log) + "' (" + error + ")");
  }

  const fs::path data = o.data.empty() ? DefaultDataFolder() : fs::path(o.data);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    if (logFile != nullptr) std::fclose(logFile);
    std::cerr << "tarn: cannot create the data folder " << data << ": " << ec.message() << "\n";
    return 1;
  }
  if (o.log.empty()) logFile = OpenDefaultLog(data);
  tarn::app::LogSink sink(logFile, o.log == "-");

  tarn::engine::ApplicationOptions options;
  options.dataPath = data;
  options.seed = o.seed;
  // The game is made for phones: the engine runs as Android, with a phone's profile below.
  options.platform = tarn::engine::RuntimePlatform::Android;
  auto app = std::make_unique<Application>(options);
  sink.Attach(*app);

  // By default the run answers the game's connectivity probes itself, so a run plays
  // alike on every machine, with or without internet access.
  std::unique_ptr<tarn::app::ProbeServer> probes;
  if (o.probeUrls == "local") {
    probes = std::make_unique<tarn::app::ProbeServer>();
    if (!probes->ok()) {
      std::cerr << "tarn: cannot answer the connectivity probes on loopback: " << probes->error() << "\n";
      return 1;
    }
  }

  const std::int64_t frames = o.FrameCount();
  // A room server keeps the wall clock: an online run is paced in real time unless told.
  const std::optional<tarn::app::Pace> chosenPace = o.pace.empty() && o.mode == "online"
                                                        ? std::optional(tarn::app::Pace::Real)
                                                        : tarn::app::ParsePace(o.pace);
  const tarn::app::Pace pace = tarn::app::DefaultPace(chosenPace, o.remoteConfig, o.analyticsUrl);
  std::vector<std::string> achievementsAtStart;
  {
    Application::Scope scope(*app);
    tarn::engine::Clock::SetStartUtc(start);
    // The hosted services' stand-ins only run on a mobile device profile: a phone, the
    // Play Games app on a PC (its feature and a hardware keyboard) or an Android TV with
    // the runner's pad plugged in before start.
    using tarn::app::InputDevice;
    if (o.device == InputDevice::Keyboard) {
      tarn::platform::PlayGamesInput::UsePlayGamesPcDevice();
    } else {
      tarn::engine::DeviceProfile::Set(o.device == InputDevice::Gamepad
                                           ? tarn::engine::DeviceProfileData::AndroidTv()
                                           : tarn::engine::DeviceProfileData::Phone());
    }
    if (o.device == InputDevice::Gamepad)
      tarn::engine::VirtualInput(*app).ConnectPad(tarn::app::RunnerPadSlot, tarn::app::RunnerPadName,
                                                  tarn::engine::At::Startup());
    tarn::app::SetRunnerDevice(o.device);
    tarn::RuntimeOptions& runtime = tarn::RuntimeOptions::Current();
    runtime.remoteConfig = RemoteConfigSource(o.remoteConfig);
    runtime.analyticsUrl = o.analyticsUrl;
    runtime.logDocuments = o.logLevel == "debug";
    if (o.dev) {
      tarn::DeveloperSwitch::Set(true);
      tarn::DeveloperSwitch::SetIpUrls(o.devPublicIpUrl, o.devInfoIpUrl);
      std::string line = "[Runner] developer switch on";
      if (!o.devPublicIpUrl.empty())
        line += ", region window asking " + std::string(tarn::app::UrlHost(o.devPublicIpUrl)) + " and " +
                std::string(tarn::app::UrlHost(o.devInfoIpUrl));
      tarn::engine::Debug::Log(line);
    }
    if (o.probeUrls == "none") {
      // As a phone in airplane mode: the device itself reports no network.
      tarn::engine::Network::SetInternetReachability(tarn::engine::NetworkReachability::NotReachable);
    } else if (probes) {
      runtime.probeUrls = probes->Urls();
    } else {
      runtime.probeUrls = tarn::app::SplitProbeUrls(o.probeUrls);
    }
    std::string what = "[Runner] mode " + o.mode;
    if (o.mode == "free" || o.mode == "hunting")
      what += ", map " + o.map + ", car " + (o.car.empty() ? "(selected)" : o.car);
    if (o.mode == "online") {
      // The game's room client talks to the tarn-server over ENet; the password stays unsaid.
      tarn::platform::mp::UseEnetServer(tarn::platform::mp::Network::client(), o.server);
      what += ", server " + o.server + ", map " + o.map + (o.room.empty() ? "" : ", room " + o.room);
    }
    if ((o.mode == "career" || o.mode == "studio") && !o.car.empty()) what += ", car " + o.car;
    if (o.mode == "chase" || o.mode == "patrol")
      what += ", map " + o.map + (o.car.empty() ? std::string() : ", car " + o.car);
    if (o.device != InputDevice::Touch) what += ", input " + o.input;
    tarn::engine::Debug::Log(what + ", " + std::to_string(frames) + " frames, seed " +
                             std::to_string(o.seed) + ", start " + start.ToIso8601() + ", data " +
                             data.string());
    if (pace == tarn::app::Pace::Real)
      tarn::engine::Debug::Log("[Runner] pace real: every frame waits for its time on the wall clock");
    // The machine's clock, not the game's: --start-time must not make an install look old.
    tarn::app::LoadInstallRecord(data, MachineUtcNow().ToUnixTimeMilliseconds());
    const fs::path cloud = tarn::app::CloudFolder(data, o.cloud);
    const std::optional<std::string> account =
        o.accountGiven ? std::optional<std::string>(o.account) : std::nullopt;
    tarn::app::InstallFolderGamesServices(tarn::app::CloudOptions(data, cloud, account, *hold));
    achievementsAtStart = tarn::app::EarnedAchievements();
    tarn::app::InstallSimulatedSdks(o.ads, o.attribution);
    if (account)
      tarn::engine::Debug::Log("[Runner] account " + *account + ", cloud " + cloud.string() +
                               (o.cloudHold.empty() ? "" : ", hold " + o.cloudHold));
  }
  CatchInterrupts();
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
  if (run != nullptr && !o.press.empty()) run->PressAfterDrive(o.press, o.seconds);
  std::unique_ptr<tarn::app::OnlineRun> online;
  if (o.mode == "online") online = std::make_unique<tarn::app::OnlineRun>(*app, map->second, o);
  std::unique_ptr<tarn::app::HuntingRun> hunting;
  if (o.mode == "hunting")
    hunting = std::make_unique<tarn::app::HuntingRun>(*app, map->second, o.car, o.seed);
  tarn::app::FreeRoamRun* drive = run       ? run.get()
                                  : online  ? &online->drive()
                                  : hunting ? &hunting->drive()
                                            : nullptr;
  std::unique_ptr<tarn::app::CareerRun> career;
  if (o.mode == "career") career = std::make_unique<tarn::app::CareerRun>(*app, o.seed, o.car);
  std::unique_ptr<tarn::app::EventRun> event;
  if (o.mode == "event") event = std::make_unique<tarn::app::EventRun>(*app, o.seed);
  std::unique_ptr<tarn::app::ChaseRun> chase;
  if (o.mode == "chase") chase = std::make_unique<tarn::app::ChaseRun>(*app, o.map, o.seed, o.car);
  std::unique_ptr<tarn::app::PatrolRun> patrol;
  if (o.mode == "patrol") patrol = std::make_unique<tarn::app::PatrolRun>(*app, o.map, o.seed);
  std::unique_ptr<tarn::app::StudioRun> studio;
  if (o.mode == "studio") studio = std::make_unique<tarn::app::StudioRun>(*app, o.car);
  std::unique_ptr<tarn::app::PressRun> presses;
  if (!o.press.empty() && o.mode == "boot")
    presses =
        std::make_unique<tarn::app::PressRun>(*app, o.press, tarn::app::ButtonPresser::DefaultWaitSeconds);

  const auto dt = static_cast<float>(o.dt);
  std::int64_t played = 0;
  tarn::engine::ui::ScreenViewWatcher screen;
  tarn::app::SteadyPaceClock wallClock;
  tarn::app::Pacer pacer(pace, wallClock);
  // A crash plays on until its game-over panel has settled, past the time limit if need be.
  // A chase plays on past the time limit while it leaves through the pause menu.
  const auto playing = [&] {
    return played < frames || (drive && drive->crashed() && !drive->Settled()) ||
           (run && run->KeepsPlaying()) || (chase && chase->Overtime());
  };
  bool interrupted = false;
  tarn::app::QuestsSummary quests;
  for (; playing() && !app->quitRequested(); ++played) {
    if (g_interrupted.load()) {
      // As a device's quit: the run stops here and the shutdown below saves.
      interrupted = true;
      break;
    }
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
    {
      Application::Scope scope(*app);
      quests.AfterFrame();
    }
    if (career) {
      Application::Scope scope(*app);
      career->AfterFrame();
      if (career->ended()) {
        ++played;
        break;
      }
    }
    if (event) {
      Application::Scope scope(*app);
      event->AfterFrame();
      if (event->ended()) {
        ++played;
        break;
      }
    }
    if (chase) {
      Application::Scope scope(*app);
      chase->AfterFrame();
      if (chase->ended()) {
        ++played;
        break;
      }
      if (played + 1 >= frames) chase->TimeUp();
    }
    if (studio) {
      Application::Scope scope(*app);
      studio->AfterFrame();
      if (studio->ended()) {
        ++played;
        break;
      }
    }
    if (patrol) {
      Application::Scope scope(*app);
      patrol->AfterFrame();
      if (patrol->ended()) {
        ++played;
        break;
      }
    }
    if (online) {
      Application::Scope scope(*app);
      online->AfterFrame();
      if (online->failed() || online->connectionLost()) {
        ++played;
        break;
      }
    }
    if (drive) {
      Application::Scope scope(*app);
      drive->AfterFrame();
      if (hunting) hunting->AfterFrame();
      if (drive->failed() || drive->Ended()) {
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
                             (interrupted ? " (interrupted)"
                              : quit      ? " (the game asked to quit)"
                                          : ""));
  }
  int status = 0;
  if (presses) {
    Application::Scope scope(*app);
    if (const std::optional<std::string> error = interrupted ? std::nullopt : presses->Finish()) {
      std::cerr << *error << std::endl;
      status = 1;
    }
    presses.reset();
  }
  // The result panel (the game-over panel of a crash, a career race's result) as the
  // run leaves it.
  if (o.screen &&
      ((drive && drive->crashed()) || (career && career->resultShown()) || (event && event->resultShown()) ||
       (chase && chase->resultShown()) || (patrol && patrol->resultShown())))
    PrintScreenNow(*app);
  // their summaries say how it ended
  const bool summarised = drive != nullptr || career != nullptr || event != nullptr || chase != nullptr ||
                          patrol != nullptr || studio != nullptr;
  if (studio) {
    status = studio->Finish(interrupted);
    studio.reset();
  }
  if (patrol) {
    status = patrol->Finish(interrupted);
    patrol.reset();
  }
  if (chase) {
    status = chase->Finish(interrupted);
    chase.reset();
  }
  if (career) {
    status = career->Finish(interrupted);
    career.reset();
  }
  if (event) {
    status = event->Finish(interrupted);
    event.reset();
  }
  if (online) {
    using End = tarn::app::FreeRoamRun::End;
    status = online->Finish(online->drive().crashed() ? End::Crashed
                            : interrupted             ? End::Interrupted
                            : quit                    ? End::GameQuit
                                                      : End::TimeUp);
    online.reset();
  }
  if (hunting) {
    using End = tarn::app::FreeRoamRun::End;
    status = hunting->Finish(hunting->drive().crashed() ? End::Crashed
                             : interrupted              ? End::Interrupted
                             : quit                     ? End::GameQuit
                                                        : End::TimeUp);
    hunting.reset();
  }
  if (run) {
    using End = tarn::app::FreeRoamRun::End;
    status = run->Finish(run->crashed()  ? End::Crashed
                         : interrupted   ? End::Interrupted
                         : run->Exited() ? End::Exited
                         : quit          ? End::GameQuit
                                         : End::TimeUp);
    run.reset();
  }
  if (interrupted && !summarised) std::cout << "Ended: interrupted" << std::endl;
  {
    Application::Scope scope(*app);
    if (const std::optional<std::string> line = quests.Line()) std::cout << *line << std::endl;
  }

  const double seconds = app->time().realtimeSinceStartup;
  app->Shutdown();
  {
    // What reached the SDKs, the whole run long.
    Application::Scope scope(*app);
    std::cout << tarn::app::AdsSummaryLine() << std::endl;
    std::cout << tarn::app::AchievementsSummaryLine(achievementsAtStart) << std::endl;
    std::cout << tarn::app::StatisticsSummaryLine() << std::endl;
  }
  // The shutdown's save is the last: a store still holding changes lost them.
  if (app->prefs().dirty()) {
    const std::optional<std::string>& why = sink.storeSaveError();
    std::cout << "Store: not saved (" << tarn::app::Shown(why ? *why : std::string("the save failed")) << ")"
              << std::endl;
    if (status == 0) status = 1;
  }
  app.reset();
  char stopped[64];
  std::snprintf(stopped, sizeof stopped, "Stopped after %.3f s", seconds);
  std::cout << stopped << std::endl;
  return interrupted ? kInterruptedExit : status;
}
}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): only building the option table throws, on a mistake in it
int main(int argc, char** argv) {
  CLI::App cli{"Tarn Racing: plays the game headless on simulated time.", "tarn"};
  cli.require_subcommand(1);

  PlayOptions o;
  CLI::App* play = cli.add_subcommand("play", "Start the game and play it for a while");
  tarn::app::AddPlayOptions(*play, o);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11's own words; a value it quotes may be long.
    constexpr std::size_t kLongest = 120;
    std::string what = e.what();
    if (what.size() > kLongest) what = what.substr(0, kLongest - 3) + "...";
    return Refused(what);
  }
  if (const std::optional<std::string> refused = tarn::app::Check(o)) return Refused(*refused);
  try {
    return Play(o);
  } catch (const std::exception& e) {
    std::cerr << "tarn: " << e.what() << "\n";
    return 1;
  }
}
