// The race screens' per-frame costs. `road_hud/steady`: one 1/60 s frame of a driving
// scene's road HUD bound to a car whose money, high-speed time, combo and damage do not
// change, so nothing should be rewritten. `gate/ten_questions`: the car-input gate asked
// ten times in a frame over a scene with the pause panel and the settings screen, as
// the vehicle input, the hotkeys and the navigation ask it; the screen checks run once.
// Both report the heap allocations per frame (the goal is none): for the HUD the whole
// frame, for the gate its ten questions alone.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "game/scene/RaceScreensBuilder.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/settings/SettingsSceneObjects.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

constexpr float kFrame = 1.0F / 60.0F;
constexpr int kWarmFrames = 120;
constexpr int kQuestions = 10;

class RaceScreensScene {
 public:
  RaceScreensScene() : scope_(app_) {
    SceneManager::RegisterScene(0, "Road", [this] {
      GameObject::Create("Linker")->AddComponent<Linker>();
      screens_ = RaceScreensBuilder::Build(GameObject::Create("Screens")->transform());
      SettingsSceneObjects::AddHidden(GameObject::Create("SettingsScreen")->transform());
    });
    app_.Start(0);
    player_ = GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
    player_->nearMisses = 12;
    player_->highSpeedCurrent = 4.5F;
    player_->combo = 3;
    player_->damage = 17.0F;
    screens_.hud->SetStatsPanelState(true);
    screens_.hud->Activate(player_);
    for (int i = 0; i < kWarmFrames; ++i) Step();
  }
  void Step() { app_.Tick(kFrame); }

 private:
  Application app_;
  Application::Scope scope_;
  RaceScreens screens_;
  Tarn_PlayerHandler* player_ = nullptr;
};

void RoadHudSteady(benchmark::State& state) {
  RaceScreensScene scene;
  tarn::bench::ArmAllocationTrace();
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) scene.Step();
  const long long allocations = measured.Stop();
  const double frames = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

void GateTenQuestions(benchmark::State& state) {
  RaceScreensScene scene;
  long long allocations = 0;
  int blocked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Step();
    state.ResumeTiming();
    const long long before = tarn::bench::AllocationCount();
    for (int i = 0; i < kQuestions; ++i) blocked += GameplayInputGate::IsCarInputBlocked() ? 1 : 0;
    allocations += tarn::bench::AllocationCount() - before;
  }
  benchmark::DoNotOptimize(blocked);
  const double frames = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

}  // namespace

BENCHMARK(RoadHudSteady)->Name("road_hud/steady")->Unit(benchmark::kMicrosecond);
BENCHMARK(GateTenQuestions)->Name("gate/ten_questions")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
