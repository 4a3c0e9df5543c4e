// The cast sensors' physics updater with 64 box casters, each sorted and keeping up to
// four hits, in a row across a road with three walls of traffic ahead of every caster
// (so each cast finds three hits to sort).
//
// - casters/updater: the updater's physics-step pass alone (PhysicsUpdater::FixedUpdate),
//   every caster cast once.
// - casters/step: one whole frame of one physics step (Application::Tick of 0.02 s): the
//   world's step, the updater's pass and the frame's callbacks.
//
// Heap allocations inside each measured call are counted; the goal is none.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/traffic/sensors/Casters.h"
#include "game/traffic/sensors/PhysicsUpdater.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

constexpr int kCasters = 64;
constexpr float kStep = 0.02f;    // s, one physics step per frame
constexpr float kSpacing = 2.5f;  // m between two casters across the road
constexpr int kWarmFrames = 10;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "casters bench: %s\n", why.c_str());
  std::exit(1);
}

class CastersScene {
 public:
  CastersScene() : scope_(app_) {
    errors_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type != LogType::Error && type != LogType::Exception) return;
      if (++errorCount_ <= 5) std::fprintf(stderr, "casters bench, logged error: %s\n", line.c_str());
    });
    app_.Tick(kStep);
    const float width = kSpacing * static_cast<float>(kCasters);
    for (const float z : {3.0f, 6.0f, 9.0f}) {
      GameObject* wall = GameObject::Create("Traffic");
      wall->SetLayer(LayerMask::NameToLayer("TrafficCar"));
      wall->transform()->SetPosition({width * 0.5f, 0.75f, z});
      wall->AddComponent<BoxCollider>()->SetSize({width + 4.0f, 1.5f, 0.5f});
    }
    Vistel::BoxcastSettings settings;
    settings.from = {0.0f, 0.75f, 0.0f};
    settings.extents = {0.9f, 0.4f};
    settings.distance = 12.0f;
    settings.maxHits = 4;
    settings.layerMask = LayerMask::GetMask({"TrafficCar"});
    settings.querryTriggers = QueryTriggerInteraction::Ignore;
    for (int i = 0; i < kCasters; ++i) {
      GameObject* go = GameObject::Create("Caster");
      go->transform()->SetPosition({kSpacing * static_cast<float>(i), 0.0f, 0.0f});
      auto* caster = go->AddComponent<Vistel::BoxCaster>(settings);
      caster->SetSortedByDistance(true);
      caster->SetCastOptions(Vistel::Shared::UpdateType::PerPhysicsStep);
      casters_.push_back(caster);
    }
    for (int i = 0; i < kWarmFrames; ++i) app_.Tick(kStep);
    if (errorCount_ > 0) Fail(std::to_string(errorCount_) + " errors logged while setting up");
    if (Vistel::PhysicsUpdater::Instance().fixedUpdateCasters().Count() != kCasters)
      Fail("the updater does not hold every caster");
  }

  void UpdaterPass() { Vistel::PhysicsUpdater::Instance().FixedUpdate(); }
  void Step() { app_.Tick(kStep); }

  double HitsPerCaster() const {
    long long hits = 0;
    for (const Vistel::Caster* caster : casters_) hits += caster->hitCount();
    return static_cast<double>(hits) / static_cast<double>(casters_.size());
  }
  int Errors() const { return errorCount_; }

 private:
  Application app_;
  Application::Scope scope_;
  Subscription errors_;
  int errorCount_ = 0;
  std::vector<Vistel::Caster*> casters_;
};

template <bool WholeStep>
void Casters(benchmark::State& state) {
  CastersScene scene;
  long long allocations = 0;
  tarn::bench::ArmAllocationTrace();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      tarn::bench::MeasuredAllocations measured;
      if (WholeStep) {
        scene.Step();
      } else {
        scene.UpdaterPass();
      }
      allocations += measured.Stop();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (scene.Errors() > 0) state.SkipWithError("errors logged in the measured steps");
  const double steps = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["casters"] = kCasters;
  state.counters["hits/caster"] = scene.HitsPerCaster();
  state.counters["allocs/step"] = static_cast<double>(allocations) / steps;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("casters/updater", Casters<false>)
      ->Iterations(5000)
      ->Repetitions(3)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("casters/step", Casters<true>)
      ->Iterations(2000)
      ->Repetitions(3)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
