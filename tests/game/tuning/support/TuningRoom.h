#pragma once

// Games on the loopback room server, each on a road (not the main menu) with the boot
// scene's car catalogue and tuning holder, the car templates and the room client's
// setup. Every tuning call a game's car copies receive is recorded as it arrives,
// before the copy's syncer takes it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "game/network/NetworkSetup.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningSyncer.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/ViewStream.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn::test {

inline constexpr int kTuningRoad = 3;

struct TuningCall {
  platform::mp::ObjectArray args;
  platform::mp::MessageInfo info;
};

class TuningRoom {
 public:
  explicit TuningRoom(const std::vector<std::string>& nickNames)
      : logs(nickNames.size()), calls(nickNames.size()), games(nickNames, [this](std::size_t i) {
          logs[i] = std::make_unique<LogCapture>(engine::Application::Require());
          engine::SceneManager::RegisterScene(kTuningRoad, "Road", [] {});
          engine::SceneManager::LoadScene(kTuningRoad);
          engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
          TuningSceneObjects::AddCarTuningsHelper();
          CarTemplateBuilder::RegisterTemplates();
          NetworkSetup::Apply();
          Record(i);
        }) {}

  template <class F>
  auto Do(std::size_t i, F&& f) {
    return games.Do(i, std::forward<F>(f));
  }
  bool Join(std::size_t i) { return games.Join(i, "tuning"); }
  void Step(int frames = 1) {
    for (int n = 0; n < frames; ++n) games.Step();
  }
  int Actor(std::size_t i) {
    return Do(i, [] { return platform::mp::Network::LocalPlayer().actorNumber; });
  }

  // Game i spawns its car in the room.
  void DriveIn(std::size_t i, const std::string& key) {
    Do(i, [&] {
      return platform::mp::Network::Instantiate(CarTemplateBuilder::TemplatePath(key), {0.0f, 0.6f, 0.0f},
                                                glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    });
  }
  // The tuning of game i's own car (`mine`) or of the copy of another player's car.
  CarTuning* TuningOf(std::size_t i, bool mine) {
    return Do(i, [mine] {
      for (CarTuningSyncer* syncer : engine::FindObjectsOfType<CarTuningSyncer>(true))
        if (syncer->IsLocalPlayer() == mine) return syncer->_tuning.Get();
      return static_cast<CarTuning*>(nullptr);
    });
  }
  CarTuningSyncer* SyncerOf(std::size_t i, bool mine) {
    CarTuning* tuning = TuningOf(i, mine);
    return tuning != nullptr ? tuning->GetComponent<CarTuningSyncer>() : nullptr;
  }
  // Steps until game i has a copy of another car that its owner's call built.
  bool StepUntilCopyBuilt(std::size_t i, int limit = 120) {
    return games.StepUntil(
        [&] {
          CarTuning* copy = TuningOf(i, false);
          return copy != nullptr && copy->IsInitialized();
        },
        limit);
  }
  template <PropertyValueKind T>
  T ValueOf(std::size_t i, CarTuning* tuning, const std::string& id) {
    return Do(i, [&] {
      T value{};
      tuning->PropertyBag()->TryGetPropertyValue<T>(id, value);
      return value;
    });
  }
  bool Logged(std::size_t i, const std::string& text) const {
    for (const LogLine& line : logs[i]->lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared first: each game's log and record outlive its application.
  std::vector<std::unique_ptr<LogCapture>> logs;
  std::vector<std::vector<TuningCall>> calls;
  GamesInRoom games;

 private:
  // The room's copies are made by the client's hook; the recorder goes on each copy's
  // view right after, in front of the syncer's own handler.
  void Record(std::size_t i) {
    namespace mp = platform::mp;
    mp::Client& client = mp::Network::client();
    client.SetInstantiateHook([this, i, made = client.instantiateHook()](const mp::InstantiateData& data) {
      engine::GameObject* go = made(data);
      auto* syncer = go != nullptr ? go->GetComponent<CarTuningSyncer>() : nullptr;
      mp::View* view = mp::Network::client().FindView(data.viewIds.front());
      if (syncer == nullptr || view == nullptr || data.isMine) return go;
      view->RegisterRpc(std::string(RoomProtocol::SyncTuningRpc),
                        [this, i, copy = engine::Ref<CarTuningSyncer>(syncer)](const mp::ObjectArray& args,
                                                                               const mp::MessageInfo& info) {
                          calls[i].push_back({args, info});
                          if (CarTuningSyncer* live = copy.Get()) live->HandleSyncTuningRPC(args, info);
                        });
      return go;
    });
  }
};

}  // namespace tarn::test
