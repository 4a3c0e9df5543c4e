// The developer overlays' cost per frame and one photo's time.
//
// BM_OverlayFrame: one 1/60 s frame of an application carrying FrameTimingHud,
// FPSText, StatsManagerGUI (its statistics shown) and the open test overlay, on a
// steady 16 ms device. Goal: no allocation outside the once-per-window refresh, so
// allocs/frame stays near (texts of one window) / 60.
// BM_Photo: one 512 x 512 snapshot of a car-sized box and its PNG encoding.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/FrameTiming.h"
#include "engine/math/Math.h"
#include "engine/render/CameraSnapshot.h"
#include "engine/render/PngEncoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/devtools/overlays/FPSText.h"
#include "game/devtools/overlays/FrameTimingHud.h"
#include "game/devtools/overlays/TestHelper_Ormi.h"
#include "game/devtools/windows/DebugWindows.h"
#include "support/AllocationCounter.h"

namespace {

using tarn::engine::Application;
using tarn::engine::GameObject;

// Drives two small scenes through the engine and leaves their results in benchmark counters. Each
// function builds its own Application and creates its objects inside a Scope. The overlay case
// then warms up before it times and counts plain ticks, while the photo case never ticks and times
// only the rendering and encoding of an unchanging scene.
constexpr float kDt = 1.0F / 60.0F;
// 4 s of simulated time, so that first-frame work is over before counting starts.
constexpr int kWarmFrames = 240;

void BM_OverlayFrame(benchmark::State& state) {
  Application app;
  {
    // Covers only the creation of the objects; the ticks below go through app directly.
    Application::Scope scope(app);
    tarn::engine::FrameTimingManager::Data().fixedFrameMilliseconds = 16.0;
    GameObject* developer = GameObject::Create("[Developer]");
    developer->AddComponent<tarn::FrameTimingHud>()->corner = 3;
    developer->AddComponent<tarn::StatsManagerGUI>()->TestStats = true;
    auto* label = tarn::engine::ui::CreateUIObject("FPSText")->AddComponent<tarn::engine::ui::Text>();
    GameObject* fps = GameObject::Create("Fps");
    // Inactive while it is put together, so FPSText wakes only once m_text is set.
    fps->SetActive(false);
    fps->AddComponent<tarn::FPSText>()->m_text = label;
    fps->SetActive(true);
    tarn::TestHelper_Ormi::SetActive(true);
  }
  for (int i = 0; i < kWarmFrames; ++i) app.Tick(kDt);
  tarn::bench::ArmAllocationTrace();
  // Created after the warm-up and stopped before the counters are filled in, as adding to that map
  // allocates too.
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) app.Tick(kDt);
  const long long allocations = measured.Stop();
  // At least 1, so the division below holds even when no iteration ran. 120 allocations in 6,000
  // frames would show as 0.02.
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond);

void BM_Photo(benchmark::State& state) {
  Application app;
  Application::Scope scope(app);
  GameObject* cameraObject = GameObject::Create("targetCamera");
  cameraObject->transform()->SetPosition({0.4F, 1.7F, -6.5F});
  // A direction, not a target: from height 1.7 the view drops 1.15 over 6.5 forward, so it passes
  // z = 0 at height 0.55.
  cameraObject->transform()->SetRotation(tarn::engine::LookRotation({0.0F, -1.15F, 6.5F}));
  auto* camera = cameraObject->AddComponent<tarn::engine::Camera>();
  camera->SetFieldOfView(45.0F);
  GameObject* car = GameObject::Create("car");
  // Turned off the camera's axis so that two sides of the box show.
  car->transform()->SetRotation(tarn::engine::Euler(0.0F, 150.0F, 0.0F));
  car->AddComponent<tarn::engine::MeshFilter>()->SetSharedMesh(
      tarn::engine::CreateBoxMesh("body", {1.8F, 1.2F, 4.4F}, 0.25F));
  car->AddComponent<tarn::engine::MeshRenderer>();
  // Made once and drawn over in each pass, which keeps its allocation out of the time.
  tarn::engine::Texture2D picture(512, 512);
  std::size_t bytes = 0;
  for (auto _ : state) {
    tarn::engine::RenderSnapshot(*camera, picture);
    // The size outlives the loop for the counter; the scene does not change, so the last pass
    // stands for all.
    bytes = tarn::engine::EncodePng(picture).bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Photo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
