// One frame of the in-world ad client: 60 filled placements along a road, a camera
// driving past them, so each frame walks every placement, some in view and counting
// their second, some reporting an impression. Heap allocations inside the measured
// frames are reported as allocs/frame (the goal is none outside an impression's own
// report); `impressions/frame` shows that the measured frames really reported some.

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "platform/ads/InWorldAds.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;

constexpr int kPlacements = 60;
constexpr float kSpacing = 40.0F;  // m between placements along the road
constexpr float kStep = 1.0F / 60.0F;
constexpr float kSpeed = 30.0F;  // m/s of the camera

void BM_InWorldAdsFrame(benchmark::State& state) {
  engine::Application app;
  engine::Application::Scope scope(app);
  platform::InWorldAdsClient::SetFill(platform::SimulatedFill::Fill);
  platform::InWorldAdsClient::Init();
  engine::GameObject* eye = engine::GameObject::Create("Camera");
  platform::InWorldAdsClient::SetMainCamera(eye->AddComponent<engine::Camera>());
  for (int i = 0; i < kPlacements; ++i) {
    engine::GameObject* board = engine::GameObject::Create("Billboard");
    board->transform()->SetPosition({i % 2 == 0 ? -14.0F : 14.0F, 5.0F, kSpacing * static_cast<float>(i)});
    board->AddComponent<platform::InWorldBannerPlacement>()->settings.placementId = "board";
  }
  const engine::Subscription heard = platform::InWorldAdsClient::OnImpression().Subscribe([](const auto&) {});
  float z = 0.0F;
  const auto frame = [&] {
    z += kSpeed * kStep;
    if (z > kSpacing * kPlacements) z = 0.0F;
    eye->transform()->SetPosition({0.0F, 2.0F, z});
    app.Tick(kStep);
  };
  for (int i = 0; i < 600; ++i) frame();  // every placement's list and view settle
  const int impressionsBefore = platform::InWorldAdsClient::ImpressionCount();
  long long frames = 0;
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const long long allocations = measured.Stop();
  state.counters["placements"] = kPlacements;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["impressions/frame"] =
      static_cast<double>(platform::InWorldAdsClient::ImpressionCount() - impressionsBefore) /
      static_cast<double>(frames);
}
BENCHMARK(BM_InWorldAdsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
