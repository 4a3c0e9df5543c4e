// The lane validator on the longest circle road against the road's own layout (four
// lanes), at the validator's defaults (a sample every 0.1 m, the full closest-point
// search): wall time of one validation with the four lanes one after another on one
// thread, and with the validator's own thread per lane, the four at once. Prints the
// road, the lanes' samples and the ratio of the two. See bench/README.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/path/VertexPath.h"
#include "game/scene/road/CircleRoad.h"
#include "game/traffic/tools/PathValidator.h"
#include "game/traffic/tools/RoadLayout.h"

namespace {

using tarn::CircleRoad;
using tarn::CircleRoadData;
using tarn::PathValidator;
using tarn::RoadLayout;
using tarn::TraceName;
using tarn::engine::Application;
using tarn::engine::GameObject;
using tarn::engine::Resources;
using tarn::engine::VertexPath;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "lane validator bench: %s\n", why.c_str());
  std::exit(1);
}

struct Road {
  std::string name;
  std::unique_ptr<VertexPath> path;
  std::shared_ptr<const RoadLayout> layout;
};

// The circle map whose road path is longest, with its layout.
Road LongestCircleRoad() {
  const auto roads = Resources::Load<CircleRoadData>(CircleRoadData::AssetPath);
  if (!roads) Fail("no circle roads");
  struct Map {
    TraceName trace;
    const char* name;
  };
  Road longest;
  for (const Map map : {Map{TraceName::Snow, "Snow"}, Map{TraceName::LongCircle, "LongCircle"},
                        Map{TraceName::ShortCircle, "ShortCircle"}}) {
    const tarn::CircleRoadSettings* road = roads->Find(map.trace);
    if (road == nullptr) Fail(std::string("no road for ") + map.name);
    auto path = std::make_unique<VertexPath>(CircleRoad::PathThrough(road->Anchors), CircleRoad::Spacing);
    if (longest.path && path->Length() <= longest.path->Length()) continue;
    longest.name = map.name;
    longest.path = std::move(path);
  }
  longest.layout = Resources::Load<RoadLayout>(std::string(RoadLayout::AssetFolder) + longest.name);
  if (!longest.layout || longest.layout->laneCount() == 0) Fail("no layout for " + longest.name);
  return longest;
}

// A layout of the one lane `index` of `layout`.
std::shared_ptr<RoadLayout> OneLane(const RoadLayout& layout, int index) {
  auto one = std::make_shared<RoadLayout>();
  std::vector<RoadLayout::RoadLane> lanes{layout.lanes()[static_cast<std::size_t>(index)]};
  one->SetLanes(std::move(lanes));
  return one;
}

struct Bench {
  Application app;
  Application::Scope scope{app};
  Road road = LongestCircleRoad();
  // Seconds spent validating and validations timed, of each kind (one thread, all lanes).
  double seconds[2] = {0.0, 0.0};
  int runs[2] = {0, 0};

  // Validates with `layout` and returns the failures found; the log lines the lanes
  // posted are handed to the main thread outside the timing.
  std::size_t Validate(benchmark::State& state, std::shared_ptr<const RoadLayout> layout, double& took) {
    auto* validator = GameObject::Create("validator")->AddComponent<PathValidator>();
    validator->SetPath(road.path.get(), nullptr);
    validator->SetLayout(std::move(layout));
    const auto start = std::chrono::steady_clock::now();
    validator->StartValidation();
    validator->WaitForLanes();
    took += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    const std::size_t fails = validator->Fails().size();
    tarn::engine::DestroyImmediate(validator->gameObject());
    app.Tick(1.0f / 60.0f);
    state.ResumeTiming();
    return fails;
  }

  void Run(benchmark::State& state, bool oneThread) {
    std::size_t fails = 0;
    const int kind = oneThread ? 0 : 1;
    for (auto _ : state) {
      if (oneThread) {
        for (int lane = 0; lane < road.layout->laneCount(); ++lane)
          fails += Validate(state, OneLane(*road.layout, lane), seconds[kind]);
      } else {
        fails += Validate(state, road.layout, seconds[kind]);
      }
      ++runs[kind];
    }
    if (fails > 0) Fail(std::to_string(fails) + " failures on " + road.name + "'s clean road");
    state.counters["lanes"] = road.layout->laneCount();
    state.counters["road_m"] = road.path->Length();
    state.counters["samples"] =
        road.layout->laneCount() * road.path->Length() / PathValidator{}.m_stepDistance;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Bench bench;
  std::printf("road: %s, %.0f m, %d lanes\n", bench.road.name.c_str(), bench.road.path->Length(),
              bench.road.layout->laneCount());
  benchmark::RegisterBenchmark("BM_ValidateLanesOnOneThread",
                               [&](benchmark::State& s) { bench.Run(s, true); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("BM_ValidateLanesOnTheirOwnThreads",
                               [&](benchmark::State& s) { bench.Run(s, false); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (bench.runs[0] > 0 && bench.runs[1] > 0) {
    const double one = bench.seconds[0] / bench.runs[0];
    const double all = bench.seconds[1] / bench.runs[1];
    std::printf("one thread %.1f ms, a thread per lane %.1f ms a validation: %.2f times as fast\n", one * 1e3,
                all * 1e3, one / all);
  }
  return 0;
}
