// The controller navigation's cost on the main menu a pad player sees: the whole game
// booted offline on an Android TV with a pad, the connection-failed panel closed by
// back, the menu's default focus framed. `navigation/idle`: one 1/60 s frame with no
// input (the focus validated every 0.25 s, the frame left as it is).
// `navigation/held_right`: the D-pad held right, so the focus walks the menu's buttons
// every 0.12 s, rescans the reachable controls and moves the frame. `.../without` are
// the same frames with the navigation's component disabled: the difference is the
// navigation's. Each reports the heap allocations per frame (the goal is none).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "game/GameInstall.h"
#include "game/core/boot/MenuScene.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/input/ControllerNavigation.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;
using namespace tarn::engine;

constexpr float kFrame = 1.0F / 60.0F;
constexpr int kPad = 0;
constexpr int kBack = 1;

class MenuWithPad {
 public:
  MenuWithPad() : scope_(app_), input_(app_) {
    DeviceProfile::Set(DeviceProfileData::AndroidTv());
    input_.ConnectPad(kPad, "Tarn Pad", At::Startup());
    Network::SetInternetReachability(NetworkReachability::NotReachable);
    InstallGame(app_);
    app_.Start(0);
    for (int i = 0; i < 1200 && !ShowsItsCar(); ++i) app_.Tick(0.05F);
    if (!ShowsItsCar()) std::fprintf(stderr, "the menu never showed its car\n");
    input_.HoldPadButton(kPad, kBack, 1);  // the connection-failed panel
    for (int i = 0; i < 120; ++i) Step();
    GameObject* go = GameObject::Find("ControllerNavigation");
    navigation_ = go != nullptr ? go->GetComponent<ControllerNavigation>() : nullptr;
  }
  void Step() { app_.Tick(kFrame); }
  void HoldRight(bool held) { input_.SetPadAxis(kPad, PadAxis::DPadX, held ? 1.0F : 0.0F); }
  void SetNavigation(bool on) {
    if (navigation_ != nullptr) navigation_->SetEnabled(on);
  }

 private:
  static bool ShowsItsCar() {
    if (SceneManager::GetActiveScene().buildIndex() != MenuScene::BuildIndex) return false;
    const GarageMenuController* garage = FindObjectOfType<GarageMenuController>();
    return garage != nullptr && garage->CurrentCar() != nullptr;
  }

  Application app_;
  Application::Scope scope_;
  VirtualInput input_;
  ControllerNavigation* navigation_ = nullptr;
};

MenuWithPad& Menu() {
  static MenuWithPad* menu = new MenuWithPad();  // one boot for every run; kept to the end
  return *menu;
}

void Frames(benchmark::State& state, bool held, bool navigation) {
  MenuWithPad& menu = Menu();
  menu.SetNavigation(navigation);
  menu.HoldRight(held);
  for (int i = 0; i < 60; ++i) menu.Step();
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    bench::MeasuredAllocations window;
    menu.Step();
    allocations += window.Stop();
    ++frames;
  }
  menu.HoldRight(false);
  menu.SetNavigation(true);
  state.counters["allocs/frame"] =
      frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void Idle(benchmark::State& state) { Frames(state, false, true); }
void IdleWithout(benchmark::State& state) { Frames(state, false, false); }
void HeldRight(benchmark::State& state) { Frames(state, true, true); }
void HeldRightWithout(benchmark::State& state) { Frames(state, true, false); }

}  // namespace

BENCHMARK(Idle)->Name("navigation/idle")->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleWithout)->Name("navigation/idle/without")->Unit(benchmark::kMicrosecond);
BENCHMARK(HeldRight)->Name("navigation/held_right")->Unit(benchmark::kMicrosecond);
BENCHMARK(HeldRightWithout)->Name("navigation/held_right/without")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
