// One 0.02 s frame of the driving scene's interface: the vehicle canvas (dashboard
// labels and icons, speedometer needle, on-screen controls) following the player's
// car, plus the car's own 3D dashboard with its RPM and speed dial texts. The car is
// the game's template car on flat ground, registered as the player's vehicle; it
// either stands still (`canvas/steady`: no label changes) or drives circles under
// throttle (`canvas/moving`: the speed, RPM, gear and distance labels and the dial
// texts change nearly every frame, and each change rebuilds a label's mesh).
// `nocanvas/...` are the same cars without canvas or dashboard: what the car alone
// costs, so the difference is the interface's.
//
// Heap allocations inside the measured frames are counted by a replaced operator new
// and reported as allocs/frame; `label rebuilds/frame` counts the meshes of the
// changing labels rebuilt, to show that the measured frames really rewrote them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

constexpr float kStep = 0.02f;
// Long enough for the moving car to reach its second gear and settle into its
// throttle cycle (and its labels to show their longest texts) before the measured frames.
constexpr int kWarmSteps = 1500;
constexpr const char* kCar = "Rio";
constexpr float kThrottle = 0.6f;
constexpr float kSteerInput = 0.35f;  // circles of a few tens of metres
constexpr float kCruiseKmh = 60.0f;   // the limiter's hold, so the car keeps circling
// Throttle for 2 s, then 1 s of coasting: the speed swings below the limiter's hold
// within one gear, so the speed label changes too and no gear shift (whose coroutine
// allocates in the gearbox, not in the interface) falls into the measured frames.
constexpr int kThrottleFrames = 100;
constexpr int kCoastFrames = 50;

GameObject* Node(const char* name, Transform* parent) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  return go;
}

// The car's 3D dashboard: two needles and their value texts, woken once wired.
void AddDashboard(const CarParts& car, std::array<ui::Text*, 2>& texts) {
  GameObject* interior = Node("Interior", car.root->transform());
  interior->SetActive(false);
  auto* dashboard = interior->AddComponent<Kestro_Visual_Dashboard>();
  texts[0] = Node("RPMText", interior->transform())->AddComponent<ui::Text>();
  texts[1] = Node("SpeedText", interior->transform())->AddComponent<ui::Text>();
  dashboard->rPMDial.dial = Node("RPMNeedle", interior->transform());
  dashboard->rPMDial.text = texts[0];
  dashboard->speedDial.dial = Node("SpeedNeedle", interior->transform());
  dashboard->speedDial.multiplier = 1.5f;
  dashboard->speedDial.text = texts[1];
  interior->SetActive(true);
}

class CanvasScene {
 public:
  CanvasScene(bool moving, bool interface) : scope_(app_), moving_(moving), interface_(interface) {
    auto settings = std::make_shared<Kestro_Settings>();
    settings->overrideBehavior = false;
    Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);

    GameObject::Create("Linker")->AddComponent<Linker>();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2000, 2, 2000});

    const auto record = CarSettings::CarSettingsData::ForCar(kCar);
    if (!record) {
      std::fprintf(stderr, "no settings for %s under the assets folder\n", kCar);
      std::exit(1);
    }
    CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
    shape.position = {0.0f, 0.4f, 0.0f};
    car_ = CarTemplateBuilder::Build(record, shape);
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->throttleInput = moving ? kThrottle : 0.0f;
    inputs_->steerInput = moving ? kSteerInput : 0.0f;
    car_.input->OverrideInputs(inputs_);
    std::fill(car_.limiter->limitSpeedAtGear.begin(), car_.limiter->limitSpeedAtGear.end(), kCruiseKmh);
    Kestro_SceneManager::Instance()->RegisterPlayer(car_.controller);
    player_ = GameObject::Create("Player")->AddComponent<Tarn_PlayerHandler>();
    if (!interface_) return;
    AddDashboard(car_, dialTexts_);
    canvas_ = VehicleCanvasBuilder::Build();
    canvas_.manager->SetPlayer(player_);
  }
  // TARN_BENCH_CAR_STATE=1 prints what the labels showed at the end.
  ~CanvasScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    std::fprintf(stderr, "%.1f-%.1f km/h, %d gear changes%s", minKmh_, maxKmh_, shifts_,
                 interface_ ? "; " : "\n");
    if (!interface_) return;
    const Kestro_UIManager& m = *canvas_.manager;
    std::fprintf(stderr, "speed %s km/h, %s rpm, gear %s, %s km; dials %s rpm, %s km/h\n",
                 m.speedText->text().c_str(), m.RPMText->text().c_str(), m.gearText->text().c_str(),
                 m.totalDistance->text().c_str(), dialTexts_[0]->text().c_str(),
                 dialTexts_[1]->text().c_str());
  }

  void Step() {
    if (moving_)
      inputs_->throttleInput = frame_ % (kThrottleFrames + kCoastFrames) < kThrottleFrames ? kThrottle : 0.0f;
    ++frame_;
    // The run's distance, in km, as the gameplay scene keeps it.
    player_->distance += std::fabs(car_.controller->speed) * kStep / 3600.0f;
    app_.Tick(kStep);
    const float kmh = std::fabs(car_.controller->speed);
    minKmh_ = std::min(minKmh_, kmh);
    maxKmh_ = std::max(maxKmh_, kmh);
    if (car_.controller->currentGear != gear_) ++shifts_;
    gear_ = car_.controller->currentGear;
  }
  void ResetRange() {
    minKmh_ = 1e9f;
    maxKmh_ = 0.0f;
    shifts_ = 0;
  }

  // Meshes rebuilt so far by the labels that follow the car.
  long long LabelRebuilds() const {
    if (!interface_) return 0;
    const Kestro_UIManager& m = *canvas_.manager;
    long long n = 0;
    for (ui::TextGraphic* label :
         {m.speedText.Get(), m.RPMText.Get(), m.gearText.Get(), m.totalDistance.Get()})
      n += label->meshRebuildCount();
    for (const ui::Text* label : dialTexts_) n += label->meshRebuildCount();
    return n;
  }

 private:
  Application app_;
  Application::Scope scope_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  CarParts car_;
  VehicleCanvas canvas_;
  Tarn_PlayerHandler* player_ = nullptr;
  std::array<ui::Text*, 2> dialTexts_{};
  bool moving_ = false;
  bool interface_ = true;
  long long frame_ = 0;
  float minKmh_ = 1e9f, maxKmh_ = 0.0f;
  int gear_ = 0, shifts_ = 0;
};

template <bool Moving, bool Interface>
void StepCanvas(benchmark::State& state) {
  CanvasScene scene(Moving, Interface);
  for (int i = 0; i < kWarmSteps; ++i) scene.Step();
  const long long rebuilds = scene.LabelRebuilds();
  scene.ResetRange();
  tarn::bench::ArmAllocationTrace();
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) scene.Step();
  const long long allocations = measured.Stop();
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cars"] = 1.0;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
  state.counters["label rebuilds/frame"] = static_cast<double>(scene.LabelRebuilds() - rebuilds) / frames;
}

// Prints the console report, then the medians of every run.
class CanvasReporter : public tarn::bench::CarsMedianReporter {
 public:
  CanvasReporter() : CarsMedianReporter({"allocs/frame", "label rebuilds/frame"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne 0.02 s frame of one car and its interface (median of the repetitions):\n");
    std::printf("%-16s %12s %14s %22s\n", "", "us/frame", "allocs/frame", "label rebuilds/frame");
    for (const char* name : {"canvas/steady", "canvas/moving", "nocanvas/steady", "nocanvas/moving"}) {
      auto value = [](const ByCars& m) {
        const auto it = m.find(1);
        return it != m.end() ? it->second : 0.0;
      };
      std::printf("%-16s %12.2f %14.4f %22.2f\n", name, value(Medians(name)),
                  value(Counter("allocs/frame", name)), value(Counter("label rebuilds/frame", name)));
    }
  }
};

void Register(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(
      benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register("canvas/steady", StepCanvas<false, true>);
  Register("canvas/moving", StepCanvas<true, true>);
  Register("nocanvas/steady", StepCanvas<false, false>);
  Register("nocanvas/moving", StepCanvas<true, false>);
  CanvasReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
