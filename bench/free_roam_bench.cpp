// What free roam costs, in two ways.
//
// In process: one 1/60 s frame (`Application::Tick`) of the Sunset highway scene as the
// game builds it (registry, floating origin, camera rig, vehicle canvas, road, lanes,
// the lane traffic with its pool, the run controller and free roam as the mode) with
// the player's car on the road: the whole car object with its road scorer and
// floating-origin tracker, and the map's traffic driving around it. The car drives
// straight at full throttle through its input stage, held at the cruise speed by its
// limiter, so the measured frames keep crossing the 500 m chunk boundary and the world
// keeps re-centring under it; it does not collide with the traffic (the scorer's side
// probes still see the cars it passes), so it keeps its lane and speed. Beside it the
// bare car object alone on flat ground, at the same speed and frame length, so the
// scene's share shows. Heap allocations in the measured frames are counted by the
// shared counter (support/AllocationCounter.h).
//
// As a player runs it: the built `tarn` runner, `tarn play --mode free` for 315
// simulated seconds (the boot and the menu take about 15, then some 300 s of driving),
// started as a child process a few times; the speed is simulated seconds per
// wall-clock second, the whole run and the driving alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameplaySettings.h"
#include "game/base/TraceData.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "platform/multiplayer/Network.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"

extern char** environ;

namespace {

using namespace tarn;
using namespace tarn::engine;
namespace mp = tarn::platform::mp;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr TraceName kMap = TraceName::Sunset;
constexpr const char* kCar = "Rio";  // a new player's car, the one free roam spawns
constexpr float kThrottle = 1.0f;
// The limiter's hold: the runner's autopilot cruises at 110-140 km/h.
constexpr float kCruiseKmh = 120.0f;
// From the spawn (20 m/s) or from rest to the cruise speed, so the measured frames are
// steady driving in one gear.
constexpr int kSceneWarmFrames = 1200;
constexpr int kBareWarmFrames = 1800;
// 100 s: at the cruise speed some six chunk crossings in every repetition.
constexpr int kMeasuredFrames = 6000;
constexpr int kOfflineRate = 20;  // the offline room's send and serialisation rates, as the runner sets them

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "free-roam bench: %s\n", why.c_str());
  std::exit(1);
}

// The parts of one driven car and the fixed inputs it drives on.
class DrivenCar {
 public:
  void Take(GameObject* root) {
    parts_ = CarTemplateBuilder::Parts(root);
    if (parts_.controller == nullptr || parts_.input == nullptr || parts_.limiter == nullptr)
      Fail("the car has no controller, input stage or limiter");
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->throttleInput = kThrottle;
    parts_.input->OverrideInputs(inputs_);
    std::fill(parts_.limiter->limitSpeedAtGear.begin(), parts_.limiter->limitSpeedAtGear.end(), kCruiseKmh);
    gear_ = parts_.controller->currentGear;
  }
  // After every frame: gear changes (a shift starts a coroutine, which allocates).
  void Watch() {
    if (parts_.controller->currentGear != gear_) ++shifts_;
    gear_ = parts_.controller->currentGear;
  }
  const CarParts& parts() const { return parts_; }
  float kmh() const { return std::fabs(parts_.controller->speed); }
  int shifts() const { return shifts_; }

 private:
  CarParts parts_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  int gear_ = 0;
  int shifts_ = 0;
};

// Counts the errors an application logs; the first few go to standard error.
class ErrorCount {
 public:
  void Attach(Application& app, const char* who) {
    who_ = who;
    logs_ = app.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type != LogType::Error && type != LogType::Exception) return;
      if (++errors_ <= 5) std::fprintf(stderr, "%s, logged error: %s\n", who_, line.c_str());
    });
  }
  int errors() const { return errors_; }

 private:
  const char* who_ = "";
  int errors_ = 0;
  Subscription logs_;
};

// The Sunset highway as the game loads it for an offline free roam, played until the
// player's car is on the road.
class FreeRoamScene {
 public:
  FreeRoamScene() : scope_(app_) {
    errors_.Attach(app_, "free-roam scene");
    TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which the player's car's tuning reads
    const auto placements = Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath);
    if (!placements) Fail("no gameplay settings at " + std::string(CommonGameplaySettings::ResourcePath));
    CommonGameplaySettings::Init(*placements);
    CarTemplateBuilder::RegisterTemplates();
    HighwaySceneBuilder::Register();
    NetworkSetup::Apply();
    const auto traces = Resources::Load<TraceData>(TraceData::AssetPath);
    const TraceSettings* trace = traces ? traces->Find(kMap) : nullptr;
    if (trace == nullptr) Fail("no Sunset in the map list");
    // The run's settings as the first start chooses them for the map.
    AdditionalParamsService::SetMode(ModeType::Offline);
    AdditionalParamsService::SetItsOnline(false);
    AdditionalParamsService::SetItsTrafficMode(trace->NeedTraffic);
    AdditionalParamsService::SetNoDamage(trace->NeedDamage);
    AdditionalParamsService::SetDamageFactor(trace->DamageFactor);
    mp::Network::SetOfflineMode(true);
    mp::Network::SetSendRate(kOfflineRate);
    mp::Network::SetSerializationRate(kOfflineRate);
    mp::Network::JoinRandomRoom();
    app_.Tick(kFrame);

    SceneManager::LoadScene(trace->SceneIndex);
    Linker* linker = Linker::Instance();
    handler_ = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
    if (handler_ == nullptr) Fail("the scene has no run controller");
    for (int frame = 0; frame < 600 && !handler_->IsGameStarted(); ++frame) app_.Tick(kFrame);
    app_.Tick(kFrame);  // the car's start
    player_ = handler_->Player();
    if (!handler_->IsGameStarted() || player_ == nullptr || player_->carRoot.Get() == nullptr)
      Fail("free roam did not start a car");
    car_.Take(player_->carRoot->gameObject());
    // The car holds its lane and speed through the traffic: nothing here steers round it.
    Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Kestro_Vehicle"),
                                  LayerMask::NameToLayer("TrafficCar"));
    traffic_ = linker->LineTrafficManager.Get();
    if (traffic_ == nullptr || !traffic_->_trafficContainer ||
        traffic_->_trafficContainer->AvailableCars().empty())
      Fail("Sunset has no traffic pool");
  }

  ~FreeRoamScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    const glm::vec3 p = car_.parts().body->position();
    std::fprintf(stderr,
                 "scene: %.1f km/h in gear %d, at x %.2f y %.2f z %.1f, chunk %d, %.2f km scored, %d gear "
                 "changes\n",
                 car_.kmh(), car_.parts().controller->currentGear + 1, p.x, p.y, p.z, Chunk(),
                 player_->distance, car_.shifts());
  }

  void Step() {
    app_.Tick(kFrame);
    car_.Watch();
  }
  int Chunk() const {
    const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
    return origin != nullptr ? origin->ChunkId : 0;
  }
  float Km() const { return player_->distance; }
  int NearMisses() const { return player_->nearMisses; }
  // Traffic cars driving now.
  int TrafficCars() const {
    int active = 0;
    for (const auto& car : traffic_->_trafficContainer->AvailableCars())
      if (car && car->gameObject()->activeInHierarchy()) ++active;
    return active;
  }
  const DrivenCar& car() const { return car_; }

  // Nothing logged an error, the run goes on with the car on the road, and the camera
  // and the canvas follow it, or the frames would time a scene that skips its work.
  void Check(const char* when) const {
    if (errors_.errors() > 0) Fail(std::to_string(errors_.errors()) + " errors logged " + when);
    if (!handler_->IsGameStarted() || player_->crashed) Fail(std::string("the run ended ") + when);
    const glm::vec3 p = car_.parts().body->position();
    if (std::fabs(p.x) > HighwaySceneBuilder::RoadWidth * 0.5f || p.y < -1.0f)
      Fail("the car left the road " + std::string(when));
    if (car_.kmh() < kCruiseKmh - 5.0f)
      Fail("the car is at " + std::to_string(car_.kmh()) + " km/h, not the cruise speed, " + when);
    Linker* linker = Linker::Instance();
    if (linker->Kestro_Camera.Get() == nullptr ||
        linker->Kestro_Camera->cameraTarget.playerVehicle.Get() != car_.parts().controller)
      Fail("the camera rig does not follow the car");
    const Kestro_UIManager* canvas = linker->Kestro_UIManager.Get();
    if (canvas == nullptr || !canvas->gameObject()->activeInHierarchy() || canvas->player.Get() != player_)
      Fail("the vehicle canvas does not show the car");
  }

 private:
  Application app_;
  Application::Scope scope_;
  ErrorCount errors_;
  Tarn_GamePlayHandler* handler_ = nullptr;
  Tarn_PlayerHandler* player_ = nullptr;
  LineTrafficManager* traffic_ = nullptr;
  DrivenCar car_;
};

// The same car object alone: the template instantiated on flat ground, no registry,
// camera, canvas or road pieces.
class BareCarScene {
 public:
  // The ground is long enough for the warm-up and the measured frames at the cruise speed.
  static constexpr float kGroundStart = -100.0f, kGroundEnd = 6000.0f;

  BareCarScene() : scope_(app_) {
    errors_.Attach(app_, "bare car");
    TuningSceneObjects::AddCarTuningsHelper();
    CarTemplateBuilder::RegisterTemplates();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0.0f, -1.0f, (kGroundStart + kGroundEnd) * 0.5f});
    ground->AddComponent<BoxCollider>()->SetSize({40.0f, 2.0f, kGroundEnd - kGroundStart});
    const std::string path = CarTemplateBuilder::TemplatePath(kCar);
    const Template* source = Resources::LoadTemplate(path);
    if (source == nullptr) Fail("no template at " + path);
    GameObject* root = Instantiate(*source, glm::vec3(1.75f, 0.5f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (root == nullptr) Fail("the template at " + path + " made nothing");
    car_.Take(root);
  }
  ~BareCarScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    const glm::vec3 p = car_.parts().body->position();
    std::fprintf(stderr, "bare car: %.1f km/h in gear %d, at x %.2f y %.2f z %.1f, %d gear changes\n",
                 car_.kmh(), car_.parts().controller->currentGear + 1, p.x, p.y, p.z, car_.shifts());
  }

  void Step() {
    app_.Tick(kFrame);
    car_.Watch();
  }
  int Chunk() const { return 0; }
  float Km() const { return 0.0f; }
  int NearMisses() const { return 0; }
  int TrafficCars() const { return 0; }
  const DrivenCar& car() const { return car_; }

  void Check(const char* when) const {
    if (errors_.errors() > 0) Fail(std::to_string(errors_.errors()) + " errors logged " + when);
    const glm::vec3 p = car_.parts().body->position();
    if (std::fabs(p.x) > 20.0f || p.y < -1.0f || p.z > kGroundEnd)
      Fail("the bare car left the ground " + std::string(when));
    if (car_.kmh() < kCruiseKmh - 5.0f)
      Fail("the bare car is at " + std::to_string(car_.kmh()) + " km/h, not the cruise speed, " + when);
  }

 private:
  Application app_;
  Application::Scope scope_;
  ErrorCount errors_;
  DrivenCar car_;
};

template <class Scene, int WarmFrames>
void DriveFrames(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < WarmFrames; ++i) scene.Step();
  scene.Check("while setting up and warming up");
  const int chunk = scene.Chunk();
  const float km = scene.Km();
  const int shifts = scene.car().shifts();
  const int nearMisses = scene.NearMisses();
  tarn::bench::ArmAllocationTrace();
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) scene.Step();
  const long long allocations = measured.Stop();
  scene.Check("in the measured frames");
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cars"] = 1.0;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
  state.counters["chunks"] = scene.Chunk() - chunk;
  state.counters["km scored"] = scene.Km() - km;
  state.counters["shifts"] = scene.car().shifts() - shifts;
  state.counters["km/h"] = scene.car().kmh();
  state.counters["traffic cars"] = scene.TrafficCars();
  state.counters["near misses"] = scene.NearMisses() - nearMisses;
}

void SceneFrames(benchmark::State& state) {
  DriveFrames<FreeRoamScene, kSceneWarmFrames>(state);
  if (state.counters["chunks"] < 1.0) state.SkipWithError("the measured frames crossed no chunk boundary");
}
void BareCarFrames(benchmark::State& state) { DriveFrames<BareCarScene, kBareWarmFrames>(state); }

// ---- the runner as a player starts it ------------------------------------------------

constexpr double kRunSeconds = 315.0;  // about 15 s of boot and menu, then about 300 s of driving
constexpr double kSpeedGoal = 200.0;   // simulated seconds per wall-clock second
constexpr const char* kLoadedLine = "[Scene] Loaded TarnSunset";

struct ChildRun {
  std::string failure;      // empty when the run went as it should
  double wall = 0.0;        // s, from the start of the process to its end
  double loadedWall = 0.0;  // s, from the start to the scene's load line
  double loadedAt = 0.0;    // simulated s of that line
  double simulated = 0.0;   // simulated s of the whole run
  int errors = 0;           // error lines the run logged
  int chunk = 0;            // the car's chunk in the last status line
};

// "315.000 I [Runner] ..." → 315.0; "-1" for a line without a stamp.
double Stamp(const std::string& line) {
  char* end = nullptr;
  const double at = std::strtod(line.c_str(), &end);
  return end != line.c_str() ? at : -1.0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of `tarn play --mode free` on a fresh data folder. Every log line goes to
// standard error (`--log -`), read here as it comes, so the scene's load line gives the
// boot's wall-clock time; the summary on standard output is kept in a file.
ChildRun RunTarn() {
  ChildRun run;
  char folder[] = "/tmp/tarn-free-roam-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    run.failure = "cannot make a temporary data folder";
    return run;
  }
  const fs::path data(folder);
  const std::string out = (data / "stdout.txt").string();
  const std::string seconds = std::to_string(kRunSeconds);
  std::vector<std::string> args{TARN_BINARY,    "play",
                                "--mode",       "free",
                                "--seconds",    seconds,
                                "--probe-urls", "none",
                                "--start-time", "2025-06-01T12:00:00Z",
                                "--data",       data.string(),
                                "--log",        "-"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int err[2];
  if (pipe(err) != 0) {
    run.failure = "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addclose(&actions, err[1]);
  const auto start = std::chrono::steady_clock::now();
  auto since = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  if (spawned != 0) {
    close(err[0]);
    run.failure = std::string("cannot start ") + TARN_BINARY + ": " + std::strerror(spawned);
    fs::remove_all(data);
    return run;
  }

  std::string pending;
  char buffer[4096];
  bool loaded = false;
  for (;;) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      // "<stamp> <letter> <text>": E for errors.
      if (const std::size_t space = line.find(' ');
          space != std::string::npos && line.compare(space, 3, " E ") == 0) {
        if (++run.errors <= 3) std::fprintf(stderr, "tarn logged: %s\n", line.c_str());
      }
      if (!loaded && line.find(kLoadedLine) != std::string::npos) {
        loaded = true;
        run.loadedWall = since();
        run.loadedAt = Stamp(line);
      }
      if (const std::size_t at = line.find("ChunkId="); at != std::string::npos)
        run.chunk = std::atoi(line.c_str() + at + 8);
    }
  }
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.wall = since();

  const std::string summary = ReadFile(out);
  fs::remove_all(data);
  if (const std::size_t at = summary.find("Stopped after "); at != std::string::npos)
    run.simulated = std::atof(summary.c_str() + at + 14);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    run.failure = "tarn did not exit cleanly:\n" + summary;
  else if (!loaded)
    run.failure = "tarn never loaded the Sunset scene";
  else if (summary.find("Free roam: Sunset") == std::string::npos ||
           (summary.find("Ended: time up") == std::string::npos &&
            summary.find("Ended: crashed") == std::string::npos))
    run.failure = "the run did not drive to the end or to a crash:\n" + summary;
  else if (summary.find("Ended: time up") != std::string::npos && run.simulated < kRunSeconds - 0.5)
    run.failure = "the run stopped early:\n" + summary;
  else if (run.errors > 0)
    run.failure = std::to_string(run.errors) + " error lines logged";
  return run;
}

void HeadlessRun(benchmark::State& state) {
  for (auto _ : state) {
    const ChildRun run = RunTarn();
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    state.SetIterationTime(run.wall);
    state.counters["cars"] = 1.0;
    state.counters["sim s/wall s"] = run.simulated / run.wall;
    state.counters["driving sim s/wall s"] = (run.simulated - run.loadedAt) / (run.wall - run.loadedWall);
    state.counters["boot wall s"] = run.loadedWall;
    state.counters["boot sim s"] = run.loadedAt;
    state.counters["chunk"] = run.chunk;
  }
}

constexpr const char* kScene = "freeroam/scene";
constexpr const char* kBareCar = "freeroam/bare_car";
constexpr const char* kHeadless = "headless/tarn_play_free";

// Prints the console report, then the medians side by side and the speed goal.
class FreeRoamReporter : public tarn::bench::CarsMedianReporter {
 public:
  FreeRoamReporter()
      : CarsMedianReporter({"allocs/frame", "chunks", "traffic cars", "near misses", "sim s/wall s",
                            "driving sim s/wall s", "boot wall s", "boot sim s"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double scene = One(Medians(kScene)), bare = One(Medians(kBareCar));
    if (scene > 0.0 || bare > 0.0) {
      std::printf("\nOne 1/60 s frame (median of the repetitions):\n");
      std::printf("  %-40s %9s %13s %8s\n", "", "us/frame", "allocs/frame", "chunks");
      std::printf("  %-40s %9s %13s %8s\n", "free-roam scene, player's car on the road",
                  Number(scene, "%.2f").c_str(), Number(One(Counter("allocs/frame", kScene)), "%.4f").c_str(),
                  Number(One(Counter("chunks", kScene)), "%.0f").c_str());
      std::printf("  %-40s %9s %13s %8s\n", "bare car object on flat ground", Number(bare, "%.2f").c_str(),
                  Number(One(Counter("allocs/frame", kBareCar)), "%.4f").c_str(), "-");
      if (scene > 0.0 && bare > 0.0)
        std::printf("  the scene's share: %.2f us per frame (%.0f %% of the frame)\n", scene - bare,
                    100.0 * (scene - bare) / scene);
      if (scene > 0.0) {
        const double traffic = One(Counter("traffic cars", kScene));
        std::printf(
            "  Sunset with its traffic: %.0f traffic cars driving, %.0f near misses in the measured frames\n",
            traffic, One(Counter("near misses", kScene)));
        if (traffic <= 0.0)
          std::printf("  (no traffic car was driving: the lane traffic does not run in this build)\n");
        const double times = 1e6 * kFrame / scene;
        std::printf("  simulated / wall time of the scene's frames: %.0fx; goal >= %.0fx: %s\n", times,
                    kSpeedGoal, times >= kSpeedGoal ? "met" : "NOT met");
      }
    }

    const double speed = One(Counter("sim s/wall s", kHeadless));
    if (speed <= 0.0) {
      std::printf("\ntarn play --mode free: not run, or a run failed (see above)\n");
      return;
    }
    std::printf("\ntarn play --mode free --seconds %.0f (median of the runs):\n", kRunSeconds);
    std::printf("  whole run %.0fx real time; driving alone %.0fx; boot %.2f s wall for %.1f s simulated\n",
                speed, One(Counter("driving sim s/wall s", kHeadless)),
                One(Counter("boot wall s", kHeadless)), One(Counter("boot sim s", kHeadless)));
    std::printf("  goal >= %.0fx real time: %s\n", kSpeedGoal, speed >= kSpeedGoal ? "met" : "NOT met");
  }

 private:
  static double One(const ByCars& values) {
    const auto it = values.find(1);
    return it != values.end() ? it->second : 0.0;
  }
  static std::string Number(double v, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(kScene, SceneFrames)
      ->Iterations(kMeasuredFrames)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kBareCar, BareCarFrames)
      ->Iterations(kMeasuredFrames)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kHeadless, HeadlessRun)
      ->Iterations(1)
      ->Repetitions(5)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
  FreeRoamReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
