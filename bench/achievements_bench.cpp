// One frame of play as the achievements and the statistics see it: the player's car drives
// 0.5 m (the distance tracker's metres go to the statistics service, which hands them on
// to the achievements), passes a car close (a near miss) and earns money, with both
// services signed in and the platform's completed list read, then the application's
// frame. Heap allocations inside the measured frames are reported as allocs/frame (goal:
// none); the counters show the frames really counted. A money gain is a statistics event
// each: the second benchmark leaves it out, as most frames of play do.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Application.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/StellanStatsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "platform/gameservices/PlayGamesPlatform.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;

constexpr float kStep = 1.0F / 60.0F;
constexpr float kMetresPerFrame = 0.5F;  // 108 km/h

void Frames(benchmark::State& state, bool moneyEachFrame) {
  engine::Application app;
  engine::Application::Scope scope(app);
  auto client = std::make_shared<platform::ScriptedGamesClient>(app.mainThread());
  client->SetAuthenticated(true);
  platform::PlayGamesPlatform::Install(client);
  StellanAchievementsService service;
  service.Prepare();
  service.Initialize();
  StellanStatsService stats;
  stats.Prepare();
  stats.Initialize();
  const auto frame = [&] {
    stats.AddDistanceMeters(kMetresPerFrame);
    Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 10, 0);
    if (moneyEachFrame) FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::InGame, 3);
    app.Tick(kStep);
  };
  for (int i = 0; i < 600; ++i) frame();  // signed in, the list read, the first minute's reports sent
  const std::int64_t metresBefore = service.Store().Get(AchievementCounter::DistanceMeters);
  long long frames = 0;
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const long long allocations = measured.Stop();
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["metres/frame"] =
      static_cast<double>(service.Store().Get(AchievementCounter::DistanceMeters) - metresBefore) /
      static_cast<double>(frames);
  state.counters["remote list read"] = service.RemoteStateLoaded() ? 1 : 0;
  stats.Dispose();
  service.Dispose();
  platform::PlayGamesPlatform::Install(nullptr);
}

void BM_AchievementsAndStatisticsFrameWithMoney(benchmark::State& state) { Frames(state, true); }
void BM_AchievementsAndStatisticsFrame(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_AchievementsAndStatisticsFrameWithMoney)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsAndStatisticsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
