// One 0.02 s frame holding one fixed step of N police interceptors hunting a car, timed
// side by side with N full game cars (the full car of tarn_bench_full_car) on the same
// triangle-mesh road (the rolling road of tarn_bench_physics_step): every benchmark
// builds both scenes and times them in alternating blocks of frames, so both see the
// same machine at the same moment and the ratio is taken within the run.
//
// Both scenes hold the same hunted car, a full car circling at the full-car bench's
// drive, so the difference between them is the N cars alone. The interceptors are the
// game's (PoliceInterceptorBuilder: four wheel colliders behind the wheel handler, the
// shared driving assets, the catch trigger, the world's re-centring) in one spawner's
// list, so each one takes its place in the formation and is pushed off its neighbours;
// they start on a grid around the hunted car and close in on it, so the measured frames
// hold the chase, the rams and the pile-up round the car.
//
// The goal: an interceptor costs at most a full car, at every count and repetition (the
// ratio interceptors / full cars of whole frames at most 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"
#include "support/BenchRoad.h"

namespace {

using namespace tarn;
using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::RoadMesh;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
constexpr const char* kCar = "Rio";
// The full-car bench's settings and drive: the "Balanced" handling preset, a steady
// steer, full throttle then braking in a cycle of 300 frames, the limiter at 60 km/h.
constexpr int kHandlingPreset = 2;
constexpr float kSteerInput = 0.2f;
constexpr int kCycleFrames = 300;
constexpr int kThrottleFrames = 225;
constexpr float kBrakeInput = 0.1f;
constexpr float kTopKmh = 60.0f;
constexpr float kSpacing = 35.0f;  // m between the cars' starts
constexpr int kWarmSteps = 250;    // 5 s: the interceptors are on their way
constexpr int kBlock = 50;         // frames of one scene before the other's turn
constexpr int kMeasuredFrames = 1000;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "police bench: %s\n", why.c_str());
  std::exit(1);
}

void UseTheGamesSettings() {
  const std::shared_ptr<Kestro_Settings> authored =
      Resources::Load<Kestro_Settings>(Kestro_Settings::ResourcePath);
  auto settings =
      authored ? std::make_shared<Kestro_Settings>(*authored) : std::make_shared<Kestro_Settings>();
  settings->overrideBehavior = true;
  settings->behaviorSelectedIndex = kHandlingPreset;
  Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);
}

// A scene of the hunted car and N cars of one kind on the rolling road.
class ChaseScene {
 public:
  enum class Kind { Interceptors, FullCars };

  ChaseScene(int cars, Kind kind) : scope_(app_), kind_(kind) {
    logs_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type == LogType::Error || type == LogType::Exception || type == LogType::Warning) {
        ++problems_;
        if (problems_ <= 5) std::fprintf(stderr, "police bench, logged: %s\n", line.c_str());
      }
    });
    UseTheGamesSettings();
    // The hunted car in the middle of the grid, the N cars on the cells round it.
    const tarn::bench::CarGrid grid = tarn::bench::GridFor(cars + 1, kSpacing);
    GameObject::Create("Road")->AddComponent<MeshCollider>()->SetSharedMesh(RoadMesh(grid.span));
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->steerInput = kSteerInput;
    std::vector<glm::vec3> starts;
    for (int i = 0; i <= cars; ++i)
      starts.push_back(CarStart(i, kSpacing, 0.4f, grid.columns, grid.capacity));
    const std::size_t middle = starts.size() / 2;
    hunted_ = AddFullCar(starts[middle]);
    starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(middle));
    auto list = std::make_shared<PoliceBotList>();
    for (const glm::vec3& at : starts) {
      if (kind == Kind::FullCars) {
        others_.push_back(AddFullCar(at));
        continue;
      }
      World& world = app_.world();
      world.BeginConstruction();
      const PoliceInterceptorParts parts = PoliceInterceptorBuilder::Build();
      world.EndConstruction();
      PoliceInterceptController* bot = parts.controller;
      bot->Initialize(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      bot->SetTarget(hunted_.root->transform());
      list->emplace_back(bot);
      bot->AllPoliceBots = list;
      bots_.push_back(bot);
    }
  }

  void Step() {
    const long frame = frame_++;
    const bool throttle = frame % kCycleFrames < kThrottleFrames;
    inputs_->throttleInput = throttle ? 1.0f : 0.0f;
    inputs_->brakeInput = throttle ? 0.0f : kBrakeInput;
    app_.Tick(kStep);
  }

  // Nothing logged, and the interceptors are really hunting: each one has its target
  // and wheels, and together they have closed in on the hunted car.
  void Check(const char* when) const {
    if (problems_ > 0) Fail(std::to_string(problems_) + " warnings or errors logged " + when);
    if (kind_ == Kind::FullCars) return;
    float nearest = 1e9f;
    for (const PoliceInterceptController* bot : bots_) {
      if (bot->target.Get() == nullptr || bot->wheelHandler == nullptr) Fail("an interceptor has no target");
      nearest = std::min(nearest,
                         glm::length(bot->transform()->position() - hunted_.root->transform()->position()));
    }
    if (!bots_.empty() && nearest > kSpacing * 2.0f)
      Fail(std::string("no interceptor came near the hunted car ") + when);
  }

  ~ChaseScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    const glm::vec3 hunted = hunted_.root->transform()->position();
    int near = 0, upright = 0, turning = 0, inRange = 0;
    float mean = 0.0f;
    for (const PoliceInterceptController* bot : bots_) {
      const float d = glm::length(bot->transform()->position() - hunted);
      mean += d / static_cast<float>(bots_.size());
      near += d < 30.0f ? 1 : 0;
      upright += bot->transform()->up().y > 0.7f ? 1 : 0;
      turning += bot->isTurningBack ? 1 : 0;
      inRange += bot->InCatchRange ? 1 : 0;
    }
    std::fprintf(
        stderr,
        "%s %zu: hunted car at %.1f km/h; %d within 30 m (mean %.1f m), %d upright, %d turning back, "
        "%d with it in the catch trigger\n",
        kind_ == Kind::Interceptors ? "interceptors" : "full cars",
        kind_ == Kind::Interceptors ? bots_.size() : others_.size(), hunted_.controller->speed, near, mean,
        upright, turning, inRange);
  }

 private:
  CarParts AddFullCar(const glm::vec3& at) {
    const auto record = CarSettings::CarSettingsData::ForCar(kCar);
    if (!record) Fail(std::string("no settings for ") + kCar);
    CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
    shape.position = at;
    CarParts car = CarTemplateBuilder::Build(record, shape);
    if (car.input == nullptr || car.limiter == nullptr || car.controller == nullptr)
      Fail("the full car has no input stage, limiter or controller");
    car.input->OverrideInputs(inputs_);
    std::fill(car.limiter->limitSpeedAtGear.begin(), car.limiter->limitSpeedAtGear.end(), kTopKmh);
    return car;
  }

  Application app_;
  Application::Scope scope_;
  Kind kind_;
  Subscription logs_;
  int problems_ = 0;
  long frame_ = 0;
  std::shared_ptr<Kestro_Inputs> inputs_;
  CarParts hunted_;
  std::vector<CarParts> others_;
  std::vector<PoliceInterceptController*> bots_;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Interceptors and full cars in alternating blocks of kBlock frames, each frame timed
// on its own. The time reported is the interceptors' frame; the counters give the full
// cars' and the ratio of this run.
void StepSideBySide(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  ChaseScene police(cars, ChaseScene::Kind::Interceptors);
  ChaseScene full(cars, ChaseScene::Kind::FullCars);
  for (int i = 0; i < kWarmSteps; ++i) {
    police.Step();
    full.Step();
  }
  police.Check("while setting up and warming up");
  full.Check("while setting up and warming up");
  double policeSeconds = 0.0, fullSeconds = 0.0;
  long long allocations = 0;
  for (auto _ : state) {
    double block = 0.0;
    for (int i = 0; i < kBlock; ++i) {
      tarn::bench::MeasuredAllocations measured;
      const Clock::time_point t0 = Clock::now();
      police.Step();
      block += Seconds(Clock::now() - t0);
      allocations += measured.Stop();
    }
    policeSeconds += block;
    state.SetIterationTime(block / kBlock);
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) full.Step();
    fullSeconds += Seconds(Clock::now() - t0);
  }
  police.Check("in the measured frames");
  full.Check("in the measured frames");
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["fullcar_us"] = fullSeconds / frames * 1e6;
  state.counters["ratio"] = policeSeconds / fullSeconds;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

constexpr const char* kName = "police/mesh";
constexpr double kRatioGoal = 1.0;

class PoliceReporter : public tarn::bench::CarsMedianReporter {
 public:
  PoliceReporter() : CarsMedianReporter({"fullcar_us", "ratio", "allocs/frame"}, true) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nOne 0.02 s frame with one fixed step, microseconds (median of the repetitions): N interceptors\n"
        "hunting a full car, and N full cars beside the same car, timed side by side in one run on the\n"
        "rolling road; per car is the frame divided by N (the hunted car's share included in both).\n");
    std::printf("%5s %16s %14s %18s %16s %7s %22s %13s\n", "cars", "interceptors us", "full cars us",
                "per interceptor us", "per full car us", "ratio", "every repetition", "allocs/frame");
    bool met = true, ran = false;
    for (const auto& [cars, us] : Medians(kName)) {
      ran = true;
      std::string every;
      for (double r : Runs("ratio", kName, cars)) {
        met = met && r <= kRatioGoal;
        every += (every.empty() ? "" : " ") + Format("%.2f", r);
      }
      const auto full = Counter("fullcar_us", kName).find(cars);
      const double fullUs = full == Counter("fullcar_us", kName).end() ? 0.0 : full->second;
      const auto ratio = Counter("ratio", kName).find(cars);
      const auto allocs = Counter("allocs/frame", kName).find(cars);
      std::printf("%5d %16.1f %14.1f %18.2f %16.2f %7.3f %22s %13.3f\n", cars, us, fullUs, us / cars,
                  fullUs / cars, ratio == Counter("ratio", kName).end() ? 0.0 : ratio->second, every.c_str(),
                  allocs == Counter("allocs/frame", kName).end() ? 0.0 : allocs->second);
    }
    std::printf(
        "\nGoal:\n  an interceptor costs at most a full car (ratio <= %.1f) at every count, every "
        "repetition: %s\n",
        kRatioGoal,
        !ran  ? "not run"
        : met ? "met"
              : "NOT met");
  }

 private:
  static std::string Format(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  tarn::bench::ArmAllocationTrace();
  tarn::bench::RegisterCarCounts(kName, StepSideBySide, {10, 30, 60})
      ->Iterations(kMeasuredFrames / kBlock)
      ->UseManualTime();
  PoliceReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
