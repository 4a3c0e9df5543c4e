// One frame of the engine's loop with many live components: the per-component cost
// of Update/FixedUpdate dispatch is what every scene of the game pays each frame.
// Inactive panels are normal in the game, so one case puts a tenth of the components
// on inactive objects; waiting for their start must cost the frame nothing, which the
// ratio printed at the end shows against the all-active case.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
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

// `inactiveEvery` > 0 leaves every such object inactive from its creation: its
// components never wake, so they wait for their start as long as the run lasts.
void RunFrames(benchmark::State& state, int objects, int inactiveEvery) {
  Application app;
  Application::Scope scope(app);
  std::vector<Spinner*> spinners;
  spinners.reserve(static_cast<std::size_t>(objects) * kComponentsPerObject);
  for (int i = 0; i < objects; ++i) {
    GameObject* go = GameObject::Create("n");
    const bool inactive = inactiveEvery > 0 && i % inactiveEvery == inactiveEvery - 1;
    if (inactive) go->SetActive(false);
    for (int c = 0; c < kComponentsPerObject; ++c) {
      Spinner* s = go->AddComponent<Spinner>();
      if (!inactive) spinners.push_back(s);
    }
  }
  // The first frame runs every Start; time the steady state only.
  app.Tick(kFrame);

  for (auto _ : state) {
    app.Tick(kFrame);
  }
  float sum = 0.0f;
  for (const Spinner* s : spinners) sum += s->value();
  benchmark::DoNotOptimize(sum);
  // A loop that never reached the components would time nothing.
  if (!spinners.empty() && spinners.front()->value() == 0.0f)
    state.SkipWithError("components were not updated");

  const auto components = static_cast<std::int64_t>(objects) * kComponentsPerObject;
  state.SetItemsProcessed(state.iterations() * components);
  state.counters["components"] = static_cast<double>(components);
  state.counters["active"] = static_cast<double>(spinners.size());
}

void BM_FrameTick(benchmark::State& state) { RunFrames(state, static_cast<int>(state.range(0)), 0); }
BENCHMARK(BM_FrameTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 10,000 components, 10 % of them on inactive objects.
void BM_FrameTickTenthInactive(benchmark::State& state) {
  RunFrames(state, static_cast<int>(state.range(0)), 10);
}
BENCHMARK(BM_FrameTickTenthInactive)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The console report, then the inactive case against the all-active one of the same size.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians_[name] = r.GetAdjustedRealTime();
      } else {
        single_[name].push_back(r.GetAdjustedRealTime());
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const double active = Time("BM_FrameTick/1000");
    const double someInactive = Time("BM_FrameTickTenthInactive/1000");
    if (active <= 0.0 || someInactive <= 0.0) return;
    const double ratio = someInactive / active;
    std::printf(
        "\n10,000 components, 10 %% on inactive objects: %.1f us per frame against %.1f us all active, "
        "ratio %.3f (goal <= %.2f: %s)\n",
        someInactive, active, ratio, kRatioGoal, ratio <= kRatioGoal ? "met" : "MISSED");
  }

 private:
  static constexpr double kRatioGoal = 1.05;
  // The median of the repetitions when there were several, else the one run.
  double Time(const std::string& name) const {
    if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
    const auto it = single_.find(name);
    if (it == single_.end() || it->second.empty()) return 0.0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> single_;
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
