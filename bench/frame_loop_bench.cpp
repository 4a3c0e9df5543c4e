// One frame of the engine's loop with many live components: the per-component cost
// of Update/FixedUpdate dispatch is what every scene of the game pays each frame.
// Inactive panels are normal in the game, so one case puts a tenth of the components
// on inactive objects; waiting for their start must cost the frame nothing, which the
// ratio printed at the end shows against the all-active case.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace {

using tarn::engine::Application;
using tarn::engine::Component;
using tarn::engine::GameObject;

// Just enough work per callback that the compiler cannot drop it.
class Spinner final : public Component {
 public:
  void Update() override { angle_ = angle_ * 0.999f + 0.5f; }
  void FixedUpdate() override { speed_ += 0.01f * (angle_ - speed_); }
  float value() const { return angle_ + speed_; }

 private:
  float angle_ = 0.0f;
  float speed_ = 0.0f;
};

constexpr int kComponentsPerObject = 10;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBlock = 50;  // frames of one scene before the other's turn

using Clock = std::chrono::steady_clock;

// `inactiveEvery` > 0 leaves every such object inactive from its creation: its
// components never wake, so they wait for their start as long as the run lasts.
class SpinnerScene {
 public:
  SpinnerScene(int objects, int inactiveEvery) : objects_(objects) {
    Application::Scope scope(app_);
    spinners_.reserve(static_cast<std::size_t>(objects) * kComponentsPerObject);
    for (int i = 0; i < objects; ++i) {
      GameObject* go = GameObject::Create("n");
      const bool inactive = inactiveEvery > 0 && i % inactiveEvery == inactiveEvery - 1;
      if (inactive) go->SetActive(false);
      for (int c = 0; c < kComponentsPerObject; ++c) {
        Spinner* s = go->AddComponent<Spinner>();
        if (!inactive) spinners_.push_back(s);
      }
    }
    // The first frame runs every Start; time the steady state only.
    app_.Tick(kFrame);
  }

  void Tick() { app_.Tick(kFrame); }

  // A loop that never reached the components would time nothing.
  bool Updated() const {
    float sum = 0.0f;
    for (const Spinner* s : spinners_) sum += s->value();
    benchmark::DoNotOptimize(sum);
    return spinners_.empty() || spinners_.front()->value() != 0.0f;
  }
  std::int64_t components() const { return static_cast<std::int64_t>(objects_) * kComponentsPerObject; }
  std::size_t active() const { return spinners_.size(); }

 private:
  int objects_;
  Application app_;
  std::vector<Spinner*> spinners_;
};

void Report(benchmark::State& state, const SpinnerScene& scene) {
  if (!scene.Updated()) state.SkipWithError("components were not updated");
  state.SetItemsProcessed(state.iterations() * scene.components());
  state.counters["components"] = static_cast<double>(scene.components());
  state.counters["active"] = static_cast<double>(scene.active());
}

void BM_FrameTick(benchmark::State& state) {
  SpinnerScene scene(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) scene.Tick();
  Report(state, scene);
}
BENCHMARK(BM_FrameTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 10,000 components, 10 % of them on inactive objects, timed side by side with the
// all-active scene of the same size in alternating blocks, so both see the machine at
// the same moment and the ratio is taken within the run.
void BM_FrameTickTenthInactive(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  SpinnerScene tenth(objects, 10);
  SpinnerScene all(objects, 0);
  double tenthSeconds = 0.0, allSeconds = 0.0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) tenth.Tick();
    const double block = std::chrono::duration<double>(Clock::now() - t0).count();
    tenthSeconds += block;
    state.SetIterationTime(block / kBlock);
    t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) all.Tick();
    allSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (!all.Updated()) state.SkipWithError("components were not updated");
  Report(state, tenth);
  state.counters["all_active_us"] = allSeconds / (static_cast<double>(state.iterations()) * kBlock) * 1e6;
  state.counters["ratio"] = tenthSeconds / allSeconds;
}
// Each iteration is two blocks: a fixed count keeps a repetition near a second.
BENCHMARK(BM_FrameTickTenthInactive)
    ->Arg(1000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The console report, then each repetition's ratio of the inactive case to the
// all-active one measured beside it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      if (r.run_name.function_name != "BM_FrameTickTenthInactive") continue;
      const auto ratio = r.counters.find("ratio");
      if (ratio != r.counters.end()) ratios_.push_back(ratio->second.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (ratios_.empty()) return;
    std::string each;
    bool met = true;
    for (double r : ratios_) {
      char text[16];
      std::snprintf(text, sizeof text, "%s%.3f", each.empty() ? "" : " ", r);
      each += text;
      met = met && r <= kRatioGoal;
    }
    std::printf(
        "\n10,000 components, 10 %% on inactive objects, against all active side by side: ratio %s "
        "(goal <= %.2f in every repetition: %s)\n",
        each.c_str(), kRatioGoal, met ? "met" : "MISSED");
  }

 private:
  static constexpr double kRatioGoal = 1.05;
  std::vector<double> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
