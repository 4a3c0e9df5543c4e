// What a driving traffic car costs a frame: N cars of the game's pool (the pool builder's
// cars, activated as the lane traffic activates them, on the four lanes 30 m apart, each
// lane at its own speed so no car catches up with another) drive along a straight 6 km road of one box, as on
// the highway maps, beside a player's car (a kinematic body on the vehicle layer) keeping pace in the first
// lane. Each benchmark builds the scene with N cars and the same scene with none and times whole frames
// (`Application::Tick(1/60 s)`) of both in alternating blocks of 60, so both see the machine at the same
// moment; `us/car` is the difference of the two frames over N. The scenes start over once their cars near the
// road's end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficPoolBuilder.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRoadLength = 6000.0f;  // m
constexpr float kLaneGap = 30.0f;       // m between two cars of a lane at the start
constexpr float kPlayerSpeed = 14.0f;   // m/s, the first lane's
constexpr float kPlayerStart = -45.0f;  // m: between the first lane's first two cars
constexpr int kWarmFrames = 120;
constexpr int kBlock = 60;
constexpr int kBlocks = 20;
// Frames before the leading car nears the road's end at the pool's top speed.
constexpr int kFramesPerScene = 3600;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "traffic driving bench: %s\n", why.c_str());
  std::exit(1);
}

class DrivingScene {
 public:
  explicit DrivingScene(int cars) : cars_(cars) {
    Application::Scope scope(app_);
    errors_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type != LogType::Error && type != LogType::Exception) return;
      if (++errorCount_ <= 5) std::fprintf(stderr, "traffic driving bench, logged error: %s\n", line.c_str());
    });
    GameObject* scene = GameObject::Create("TrafficDriving");
    auto child = [scene](const std::string& name, glm::vec3 at) {
      GameObject* go = GameObject::Create(name);
      go->transform()->SetParent(scene->transform(), false);
      go->transform()->SetLocalPosition(at);
      return go;
    };
    child("Linker", {})->AddComponent<Linker>();
    child("GamePlayHandler", {})->AddComponent<Tarn_GamePlayHandler>();
    GameObject* ground = child("Road", {0.0f, -0.5f, 0.5f * kRoadLength - 200.0f});
    ground->AddComponent<BoxCollider>()->SetSize({HighwaySceneBuilder::RoadWidth, 1.0f, kRoadLength});
    GameObject* player = child("Player", {HighwaySceneBuilder::LaneCentres[0], 0.0f, kPlayerStart});
    player->SetLayer(LayerMask::NameToLayer("Kestro_Vehicle"));
    auto* shape = player->AddComponent<BoxCollider>();
    shape->SetCenter({0.0f, 0.7f, 0.0f});
    shape->SetSize({1.8f, 1.4f, 4.4f});
    player_ = player->AddComponent<Rigidbody>();
    player_->SetIsKinematic(true);
    if (cars_ > 0) {
      TrafficContainer* pool = TrafficPoolBuilder::Build(child("Traffic", {}), cars_);
      for (const auto& car : pool->AvailableCars())
        if (car) traffic_.push_back(car.Get());
      if (static_cast<int>(traffic_.size()) != cars_)
        Fail("the pool holds " + std::to_string(traffic_.size()) + " cars, not " + std::to_string(cars_));
    }
    Restart();
  }

  // Every car back at its start, running at its speed.
  void Restart() {
    player_->SetPosition({HighwaySceneBuilder::LaneCentres[0], 0.0f, kPlayerStart});
    for (int i = 0; i < cars_; ++i) {
      Tarn_TrafficCar* car = traffic_[static_cast<std::size_t>(i)];
      const float x = HighwaySceneBuilder::LaneCentres[static_cast<std::size_t>(i % 4)];
      const int row = i / 4;  // the car's place in its lane
      const float z = kLaneGap * static_cast<float>(row) - 60.0f;
      const float speed = 14.0f + 2.0f * static_cast<float>(i % 4);  // one speed a lane: none catches up
      car->gameObject()->SetActive(false);
      car->transform()->SetPositionAndRotation({x, 0.0f, z}, QuaternionIdentity());
      car->ChangeSpeed(speed);
      car->gameObject()->SetActive(true);
      car->ResetSettings();
      car->rigid->SetVelocity({0.0f, 0.0f, speed});
    }
    frames_ = 0;
    for (int i = 0; i < kWarmFrames; ++i) Frame();
  }

  void Frame() {
    if (++frames_ > kFramesPerScene) Restart();
    player_->MovePosition(player_->position() + glm::vec3(0.0f, 0.0f, kPlayerSpeed * kFrame));
    app_.Tick(kFrame);
  }

  // A block of frames; its wall time in seconds. Kept out of line so callgrind can
  // collect the measured frames alone (`--toggle-collect`).
  [[gnu::noinline]] double Block(long long* allocations) {
    Application::Scope scope(app_);
    tarn::bench::MeasuredAllocations measured;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) Frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (allocations != nullptr) *allocations += measured.Stop();
    return seconds;
  }

  int Errors() const { return errorCount_; }
  // Cars still on the road and moving (a car thrown off or stuck would not cost what a
  // driving one does).
  int Driving() {
    Application::Scope scope(app_);
    int n = 0;
    for (const Tarn_TrafficCar* car : traffic_) {
      const glm::vec3 p = car->rigid->position();
      if (car->gameObject()->activeInHierarchy() && p.y > -1.0f && p.y < 1.0f &&
          car->rigid->velocity().z > 1.0f)
        ++n;
    }
    return n;
  }

 private:
  Application app_;
  Subscription errors_;
  int errorCount_ = 0;
  int cars_ = 0;
  int frames_ = 0;
  Rigidbody* player_ = nullptr;
  std::vector<Tarn_TrafficCar*> traffic_;
};

void DrivingFrames(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  // Each scene makes its application current while it builds or runs.
  auto empty = std::make_unique<DrivingScene>(0);
  auto full = std::make_unique<DrivingScene>(cars);
  long long allocations = 0;
  double withCars = 0.0, without = 0.0;
  int driving = cars;
  for (auto _ : state) {
    double seconds = 0.0;
    for (int b = 0; b < kBlocks; ++b) {
      without += empty->Block(nullptr);
      const double t = full->Block(&allocations);
      withCars += t;
      seconds += t;
      driving = std::min(driving, full->Driving());
    }
    state.SetIterationTime(seconds);
  }
  if (full->Errors() > 0 || empty->Errors() > 0) state.SkipWithError("errors logged");
  const double frames = static_cast<double>(state.iterations()) * kBlocks * kBlock;
  state.counters["cars"] = cars;
  state.counters["frame us"] = 1e6 * withCars / frames;
  state.counters["empty us"] = 1e6 * without / frames;
  state.counters["us/car"] = 1e6 * (withCars - without) / frames / cars;
  state.counters["driving"] = driving;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

constexpr const char* kDriving = "traffic/driving";

class DrivingReporter : public tarn::bench::CarsMedianReporter {
 public:
  DrivingReporter()
      : CarsMedianReporter({"frame us", "empty us", "us/car", "driving", "allocs/frame"}, true) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nDriving traffic cars (median of the repetitions; every repetition's us/car in brackets):\n");
    std::printf("  %5s %10s %10s %8s %8s %13s  %s\n", "cars", "frame us", "empty us", "us/car", "driving",
                "allocs/frame", "us/car by repetition");
    bool met = true;
    for (const auto& [n, value] : Counter("us/car", kDriving)) {
      std::string reps;
      for (double v : Runs("us/car", kDriving, n)) reps += std::to_string(v).substr(0, 5) + " ";
      std::printf("  %5d %10.2f %10.2f %8.2f %8.0f %13.3f  %s\n", n, At(Counter("frame us", kDriving), n),
                  At(Counter("empty us", kDriving), n), value, At(Counter("driving", kDriving), n),
                  At(Counter("allocs/frame", kDriving), n), reps.c_str());
      met = met && value <= 3.0;
    }
    std::printf("  goal: a driving traffic car at most 3 us a frame at every count: %s\n",
                met ? "met" : "NOT met");
  }

 private:
  static double At(const ByCars& values, int n) {
    const auto it = values.find(n);
    return it != values.end() ? it->second : 0.0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(kDriving, DrivingFrames)
      ->Arg(1)
      ->Arg(10)
      ->Arg(20)
      ->Arg(40)
      ->Iterations(5)
      ->Repetitions(3)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  DrivingReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
