// The lane traffic's own work with a full room: ten player cars, each an entry of the
// lane traffic manager, and a pool of 40 traffic cars built by the game's pool builder,
// on a four-lane road in an offline room (this client is the master).
//
// - traffic/pass: the traffic pass (`LineTrafficManager::LateUpdate` with its countdown
//   run out) while the players stand still and their traffic is in place: the entries'
//   refresh and sort, every entry's collection over the pool, the far sweep and the
//   spawn attempts of entries that are not full.
// - traffic/spawn: the same pass right after every player car jumped 500 m (forward and
//   back in turn), so each entry drops and parks the cars it had and makes its spawn
//   attempt: the activations, the placement checks (lane spacing, other players, the
//   clearance box) and the parking. Between two passes the game runs 0.25 s, outside
//   the measured time, so the cars just parked may be picked again.
//
// Only the pass is timed (manual time); heap allocations inside it are counted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficPoolBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"

namespace {

using namespace tarn;
using namespace tarn::engine;
namespace mp = tarn::platform::mp;

constexpr int kPlayers = 10;
constexpr int kPool = 40;
constexpr float kPlayerSpacing = 250.0f;  // m along the road between two players
constexpr float kJump = 500.0f;           // m every player car moves before a spawn pass
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBetweenPasses = 0.25f;  // s of game time between two spawn passes
constexpr float kWarmSeconds = 5.0f;
constexpr int kSceneIndex = 3;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "traffic bench: %s\n", why.c_str());
  std::exit(1);
}

// The run controller with its run started by the bench: no mode spawns a car here.
class StartedRun : public Tarn_GamePlayHandler {
 public:
  void Begin() { _isGameStarted = true; }
};

// A player's car as the traffic sees it: a network view on a body standing on a lane.
struct PlayerCar {
  GameObject* object = nullptr;
  Rigidbody* body = nullptr;
  mp::NetworkView* view = nullptr;
};

class TrafficScene {
 public:
  TrafficScene() : scope_(app_) {
    errors_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type != LogType::Error && type != LogType::Exception) return;
      if (++errorCount_ <= 5) std::fprintf(stderr, "traffic bench, logged error: %s\n", line.c_str());
    });
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    app_.Tick(kFrame);
    AdditionalParamsService::SetItsTrafficMode(true);
    SceneManager::RegisterScene(kSceneIndex, "TrafficBench", [this] { Build(); });
    SceneManager::LoadScene(kSceneIndex);
    run_->Begin();
    traffic_->needTraffic = true;  // as the player-spawned call sets it on a map with traffic
    for (int i = 0; i < static_cast<int>(kWarmSeconds / kFrame); ++i) app_.Tick(kFrame);
    if (errorCount_ > 0) Fail(std::to_string(errorCount_) + " errors logged while setting up");
  }

  // One traffic pass now, its countdown run out; returns its wall time in seconds.
  double Pass() {
    traffic_->updateTime = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    traffic_->LateUpdate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The game between two spawn passes, then every player car moves by a chunk.
  void RunThenJump() {
    for (float t = 0.0f; t < kBetweenPasses; t += kFrame) app_.Tick(kFrame);
    jump_ = -jump_;
    for (PlayerCar& car : players_)
      car.body->SetPosition(car.body->position() + glm::vec3(0.0f, 0.0f, jump_));
  }

  int ActiveCars() const {
    int active = 0;
    for (const auto& car : traffic_->_trafficContainer->AvailableCars())
      if (car && car->gameObject()->activeInHierarchy()) ++active;
    return active;
  }
  std::vector<bool> Activity() const {
    std::vector<bool> on;
    for (const auto& car : traffic_->_trafficContainer->AvailableCars())
      on.push_back(car && car->gameObject()->activeInHierarchy());
    return on;
  }
  int Errors() const { return errorCount_; }
  int PoolSize() const { return static_cast<int>(traffic_->_trafficContainer->AvailableCars().size()); }

 private:
  void Build() {
    GameObject* scene = GameObject::Create("TrafficBench");
    auto child = [scene](const std::string& name, glm::vec3 at) {
      GameObject* go = GameObject::Create(name);
      go->transform()->SetParent(scene->transform(), false);
      go->transform()->SetLocalPosition(at);
      return go;
    };
    child("Linker", {})->AddComponent<Linker>();
    child("FloatingOrigin", {})->AddComponent<Tarn_FixFloatingOrigin>();
    GameObject* ground = child("Road", {0.0f, -0.5f, 1500.0f});
    ground->AddComponent<BoxCollider>()->SetSize({HighwaySceneBuilder::RoadWidth, 1.0f, 6000.0f});
    run_ = child("GamePlayHandler", {})->AddComponent<StartedRun>();
    const int vehicleLayer = LayerMask::NameToLayer("Kestro_Vehicle");
    for (int i = 0; i < kPlayers; ++i) {
      PlayerCar car;
      const float x = HighwaySceneBuilder::LaneCentres[static_cast<std::size_t>(i) % 4];
      car.object =
          child("Player_" + std::to_string(i + 1), {x, 0.0f, kPlayerSpacing * static_cast<float>(i)});
      car.object->SetLayer(vehicleLayer);
      auto* shape = car.object->AddComponent<BoxCollider>();
      shape->SetCenter({0.0f, 0.7f, 0.0f});
      shape->SetSize({1.8f, 1.4f, 4.4f});
      car.body = car.object->AddComponent<Rigidbody>();
      car.body->SetIsKinematic(true);
      car.view = car.object->AddComponent<mp::NetworkView>();
      car.view->Bind(mp::Network::client(), (i + 1) * mp::kViewIdsPerActor + 1, i + 1, i == 0);
      run_->AddPlayer(car.view);
      players_.push_back(car);
    }
    GameObject* holder = child("LineTrafficManager", {});
    traffic_ = holder->AddComponent<LineTrafficManager>();
    GameObject* lanes = child("Lanes", {});
    for (float x : HighwaySceneBuilder::LaneCentres) {
      GameObject* lane = GameObject::Create("Lane");
      lane->transform()->SetParent(lanes->transform(), false);
      lane->transform()->SetLocalPosition({x, 0.0f, 0.0f});
      traffic_->lines.emplace_back(lane->AddComponent<LinesData>());
    }
    traffic_->_trafficContainer = TrafficPoolBuilder::Build(holder, kPool);
  }

  Application app_;
  Application::Scope scope_;
  Subscription errors_;
  int errorCount_ = 0;
  StartedRun* run_ = nullptr;
  LineTrafficManager* traffic_ = nullptr;
  std::vector<PlayerCar> players_;
  float jump_ = -kJump;
};

// Cars switched on and off between two looks at the pool.
void CountChanges(const std::vector<bool>& before, const std::vector<bool>& after, long long& on,
                  long long& off) {
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (!before[i] && after[i]) ++on;
    if (before[i] && !after[i]) ++off;
  }
}

template <bool Jump>
void TrafficPasses(benchmark::State& state) {
  TrafficScene scene;
  if (scene.PoolSize() != kPool) Fail("the pool holds " + std::to_string(scene.PoolSize()) + " cars");
  long long activated = 0, parked = 0, allocations = 0;
  tarn::bench::ArmAllocationTrace();
  for (auto _ : state) {
    if (Jump) scene.RunThenJump();
    const std::vector<bool> before = scene.Activity();
    double seconds = 0.0;
    {
      tarn::bench::MeasuredAllocations measured;
      seconds = scene.Pass();
      allocations += measured.Stop();
    }
    state.SetIterationTime(seconds);
    CountChanges(before, scene.Activity(), activated, parked);
  }
  if (scene.Errors() > 0) state.SkipWithError("errors logged in the measured passes");
  const double passes = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cars"] = kPool;
  state.counters["active cars"] = scene.ActiveCars();
  state.counters["activated/pass"] = static_cast<double>(activated) / passes;
  state.counters["parked/pass"] = static_cast<double>(parked) / passes;
  state.counters["allocs/pass"] = static_cast<double>(allocations) / passes;
}

constexpr const char* kPass = "traffic/pass";
constexpr const char* kSpawn = "traffic/spawn";

class TrafficReporter : public tarn::bench::CarsMedianReporter {
 public:
  TrafficReporter() : CarsMedianReporter({"active cars", "activated/pass", "parked/pass", "allocs/pass"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nThe traffic pass, %d player entries, a pool of %d (median of the repetitions):\n",
                kPlayers, kPool);
    std::printf("  %-34s %9s %12s %15s %12s %12s\n", "", "us/pass", "active cars", "activated/pass",
                "parked/pass", "allocs/pass");
    bool anyActive = false;
    for (const char* name : {kPass, kSpawn}) {
      const double active = One(Counter("active cars", name));
      anyActive = anyActive || active > 0.0;
      std::printf("  %-34s %9.2f %12.0f %15.2f %12.2f %12.2f\n",
                  name == kPass ? "standing players (traffic/pass)" : "players jumped (traffic/spawn)",
                  One(Medians(name)), active, One(Counter("activated/pass", name)),
                  One(Counter("parked/pass", name)), One(Counter("allocs/pass", name)));
    }
    if (!anyActive)
      std::printf("  (no traffic car was active: the lane traffic does not run in this build)\n");
  }

 private:
  static double One(const ByCars& values) {
    const auto it = values.find(kPool);
    return it != values.end() ? it->second : 0.0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(kPass, TrafficPasses<false>)
      ->Iterations(20000)
      ->Repetitions(5)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kSpawn, TrafficPasses<true>)
      ->Iterations(400)
      ->Repetitions(5)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  TrafficReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
