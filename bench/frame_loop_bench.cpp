// One frame of the engine's loop with many live components: the per-component cost
// of Update/FixedUpdate dispatch is what every scene of the game pays each frame.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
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

void BM_FrameTick(benchmark::State& state) {
  const auto objects = static_cast<int>(state.range(0));
  Application app;
  Application::Scope scope(app);
  std::vector<Spinner*> spinners;
  spinners.reserve(static_cast<std::size_t>(objects) * kComponentsPerObject);
  for (int i = 0; i < objects; ++i) {
    GameObject* go = GameObject::Create("n");
    for (int c = 0; c < kComponentsPerObject; ++c) spinners.push_back(go->AddComponent<Spinner>());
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
}
BENCHMARK(BM_FrameTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
