#pragma once

// Games on the loopback room server, each with the same traffic pool: the registry,
// the floating origin, the lane traffic manager with its container, and cars that
// stand where they are put (bodies without gravity, no ground, the drive off). The manager's own
// frame (its traffic pass) is kept out: these tests are about its room side, so
// TrafficFrame does for it what that side relies on, and the tests make the master's
// cars active themselves.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn::test {

// What the manager's frame does for the room side: the client's callbacks while it
// is enabled, the pool parked at the first update, and the stream's clock.
class TrafficFrame : public engine::Component {
 public:
  engine::Ref<LineTrafficManager> manager;
  bool started = false;

  void OnEnable() override { platform::mp::Network::AddCallbackTarget(manager.Get()); }
  void OnDisable() override { platform::mp::Network::RemoveCallbackTarget(manager.Get()); }
  void Start() override {
    for (const auto& car : manager->_trafficContainer->AvailableCars()) car->gameObject()->SetActive(false);
    started = true;
  }
  void Update() override { manager->UpdateTrafficStream(engine::Time::deltaTime()); }
};

struct TrafficSceneOptions {
  int cars = 6;
  bool trafficViews = false;  // each car a scene view observing its PhotonTrafficRigidbodyView
  bool stream = true;         // the manager listens and streams (TrafficFrame)
};

inline constexpr int kTrafficScene = 3;  // a map index rooms may load
inline constexpr int kFirstCarViewId = 100;
inline constexpr float kMinSpeed = 5.0f;   // m/s
inline constexpr float kMaxSpeed = 25.0f;  // m/s

// The lane (x) and the place (z) of car i before anything moves it.
inline glm::vec3 StartPosition(int i) { return {-6.0f + 4.0f * static_cast<float>(i % 4), 0.5f, 30.0f * i}; }

inline void BuildTrafficScene(const TrafficSceneOptions& options) {
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::GameObject::Create("FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();
  engine::GameObject* traffic = engine::GameObject::Create("Traffic");
  auto* container = traffic->AddComponent<TrafficContainer>();
  auto* manager = traffic->AddComponent<LineTrafficManager>();
  manager->_trafficContainer = container;
  manager->minSpeed = kMinSpeed;
  manager->maxSpeed = kMaxSpeed;
  manager->SetEnabled(false);
  if (options.stream) traffic->AddComponent<TrafficFrame>()->manager = manager;
  for (int i = 0; i < options.cars; ++i) {
    engine::GameObject* go = engine::GameObject::Create("TrafficCar" + std::to_string(i));
    go->transform()->SetPosition(StartPosition(i));
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    auto* car = go->AddComponent<Tarn_TrafficCar>();
    car->rigid = body;
    car->SetEnabled(false);  // its own drive would move it: these cars go where the room puts them
    if (options.trafficViews) {
      auto* view = go->AddComponent<platform::mp::NetworkView>();
      view->sceneViewId = kFirstCarViewId + i;
      view->ObservedComponents.emplace_back(go->AddComponent<PhotonTrafficRigidbodyView>());
    }
    container->_availableCars.emplace_back(car);
  }
  world.EndConstruction();
}

// Null until the game's scene is there.
inline LineTrafficManager* Manager() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
}
inline Tarn_FixFloatingOrigin* Origin() { return Linker::Instance()->Tarn_FixFloatingOrigin.Get(); }
inline Tarn_TrafficCar* Car(int i) { return Manager()->_trafficContainer->AvailableCars().at(i).Get(); }

// Every event one game received, as the client handed it over (after the manager).
struct EventLog {
  struct Entry {
    platform::mp::EventData data;
    double at = 0.0;  // the room's clock
  };
  std::vector<Entry> entries;
  engine::Subscription sub;

  std::size_t Count(std::uint8_t code, int sender = 0) const {
    std::size_t n = 0;
    for (const Entry& e : entries)
      if (e.data.code == code && (sender == 0 || e.data.sender == sender)) ++n;
    return n;
  }
};

// Several games on one loopback room. `load` says whether each game builds the
// traffic scene at once or loads it as a room's scene.
class TrafficRoom {
 public:
  explicit TrafficRoom(const std::vector<std::string>& nickNames, TrafficSceneOptions options = {},
                       bool buildAtOnce = true)
      : logs(nickNames.size()), events(nickNames.size()), games(nickNames, [&](std::size_t i) {
          logs[i] = std::make_unique<LogCapture>(engine::Application::Require());
          NetworkSetup::Apply();
          std::set<int> scenes = NetworkSetup::AllowedScenes();
          scenes.insert(kTrafficScene);
          platform::mp::Network::client().SetAllowedScenes(scenes);
          engine::SceneManager::RegisterScene(kTrafficScene, "Traffic",
                                              [options] { BuildTrafficScene(options); });
          events[i].sub = platform::mp::Network::EventReceived().Subscribe(
              [this, i](const platform::mp::EventData& data) {
                events[i].entries.push_back({data, games.now});
              });
          if (buildAtOnce) BuildTrafficScene(options);
        }) {}

  template <class F>
  auto Do(std::size_t i, F&& f) {
    return games.Do(i, std::forward<F>(f));
  }
  bool Join(std::size_t i, const std::string& room = "traffic") { return games.Join(i, room); }
  void Step(int frames = 1) {
    for (int n = 0; n < frames; ++n) games.Step();
  }
  int Actor(std::size_t i) {
    return Do(i, [] { return platform::mp::Network::LocalPlayer().actorNumber; });
  }

  // On the master: what its traffic pass does when it activates a car.
  void Activate(std::size_t master, int index, const glm::vec3& position, float speed,
                const glm::vec3& velocity = glm::vec3(0.0f)) {
    Do(master, [&] {
      Tarn_TrafficCar* car = Car(index);
      car->transform()->SetPosition(position);
      car->gameObject()->SetActive(true);
      car->ChangeSpeed(speed);
      car->ResetSettings();
      car->rigid->SetVelocity(velocity);
      ++Manager()->currentCarOn;
      Manager()->RaiseEnableTraffic(index, speed);
      return 0;
    });
  }
  std::vector<int> ActiveCars(std::size_t i) {
    return Do(i, [] {
      std::vector<int> active;
      if (Manager() == nullptr) return active;
      const auto& cars = Manager()->_trafficContainer->AvailableCars();
      for (std::size_t c = 0; c < cars.size(); ++c)
        if (cars[c]->gameObject()->activeSelf()) active.push_back(static_cast<int>(c));
      return active;
    });
  }
  glm::vec3 PositionOf(std::size_t i, int car) {
    return Do(i, [car] { return Car(car)->transform()->position(); });
  }
  bool Logged(std::size_t i, const std::string& text) const { return logs[i]->Contains(text); }

  // Declared first: each game's log and event record outlive its application.
  std::vector<std::unique_ptr<LogCapture>> logs;
  std::vector<EventLog> events;
  GamesInRoom games;
};

}  // namespace tarn::test
