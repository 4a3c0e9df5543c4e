#pragma once

// A driving scene as the run controller meets it: the registry, a spawn point and a
// two-place grid, the driving UI, the game controller, the floating origin, the
// road game-over panel, the start overlay, the distance tracker, and the controller
// itself with its own scene view. Around it, the services a run calls (scene
// indexes, ads) and the catalogue's car templates on the room client.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/network/NetworkSetup.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/FinishRaceData.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn::test {

inline constexpr int kMenuScene = 2;  // the authored main-menu index
inline constexpr int kRoadScene = 3;  // a map the rooms may load
inline constexpr int kHandlerViewId = 7;
inline const glm::vec3 kSpawnPoint{0.0f, 0.6f, 0.0f};
inline const std::vector<glm::vec3> kGrid{{-3.0f, 0.6f, 0.0f}, {3.0f, 0.6f, 0.0f}};
inline const std::vector<int> kRewardByPlace{500, 300, 100};

inline void BuildRunScene() {
  // Every car announces itself to the kit; only the controller makes one the player's.
  Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::GameObject* spawn = engine::GameObject::Create("SpawnPoint");
  spawn->transform()->SetPosition(kSpawnPoint);
  std::vector<engine::Ref<engine::Transform>> grid;
  for (std::size_t i = 0; i < kGrid.size(); ++i) {
    engine::GameObject* place = engine::GameObject::Create("Grid" + std::to_string(i));
    place->transform()->SetPosition(kGrid[i]);
    grid.emplace_back(place->transform());
  }
  auto* ui = engine::GameObject::Create("DrivingUI")->AddComponent<engine::ui::CanvasGroup>();
  engine::GameObject::Create("GameController")->AddComponent<GameController>();
  engine::GameObject::Create("FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();
  engine::GameObject::Create("GameOver")->AddComponent<Tarn_UIGameOverPanel>();
  auto* blocker = engine::GameObject::Create("TimeBlocker")->AddComponent<UITimeBlocker>();
  engine::GameObject::Create("Distance")->AddComponent<DistanceHandler>();

  engine::GameObject* go = engine::GameObject::Create("GamePlayHandler");
  go->AddComponent<platform::mp::NetworkView>()->sceneViewId = kHandlerViewId;
  auto* handler = go->AddComponent<Tarn_GamePlayHandler>();
  handler->spawnLocation = spawn->transform();
  handler->spawnLocations = std::move(grid);
  handler->_allUI = {engine::Ref<engine::ui::CanvasGroup>(ui)};
  handler->uITimeBlocker = blocker;
  handler->_finishRaceData = std::make_shared<FinishRaceData>();
  handler->_finishRaceData->_currencyByPosition = kRewardByPlace;
  world.EndConstruction();
}

inline Tarn_GamePlayHandler* Handler() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}
inline engine::ui::CanvasGroup* DrivingUI() {
  return engine::FindObjectOfType<engine::ui::CanvasGroup>(true);
}

// The app-wide part: scenes, scene indexes, ads, the catalogue, the tuning holder and the room client's
// templates. Lives as long as its application.
class RunServices {
 public:
  // With the application current, before the first scene loads.
  void Install() {
    engine::SceneManager::RegisterScene(0, "Boot", [] {});
    engine::SceneManager::RegisterScene(kMenuScene, "Menu",
                                        [] { engine::GameObject::Create("Linker")->AddComponent<Linker>(); });
    engine::SceneManager::RegisterScene(kRoadScene, "Road", BuildRunScene);
    engine::SceneManager::LoadScene(0);
    engine::GameObject* kept = engine::GameObject::Create("ServiceResources");
    kept->AddComponent<ServiceResources>()->LoadingMenuData = menuData;
    kept->AddComponent<CarDataChecker>();
    engine::DontDestroyOnLoad(kept);
    TuningSceneObjects::AddCarTuningsHelper();  // as the boot scene keeps it, for the cars' tuning
    // The boot loading screen, which releases a networked load's activation.
    engine::GameObject* screen = engine::GameObject::Create("LoadScreen");
    loadingPanel = engine::GameObject::Create("Loading");
    loadingPanel->transform()->SetParent(screen->transform(), false);
    loadingPanel->SetActive(false);
    screen->AddComponent<LoadScreen>()->loadingObject = loadingPanel;
    menuData->_defaultMainMenuIndex = kMenuScene;
    ServiceLocator::Register<FirstSessionService>(&firstSession);
    ServiceLocator::Register<MainSceneService>(&scenes);
    scenes.Initialize();
    ServiceLocator::Register<AdsManagerService>(&ads);
    CarTemplateBuilder::RegisterTemplates();
    NetworkSetup::Apply();
  }

  std::shared_ptr<LoadingMenuData> menuData = std::make_shared<LoadingMenuData>();
  FirstSessionService firstSession;
  MainSceneService scenes;
  test::ScriptedAdsService ads;
  engine::GameObject* loadingPanel = nullptr;
};

// Several games on the loopback room server, each in the road scene with its own
// services and log. `setUp(i)` runs with game i current before its scene loads.
class RoadRoom {
 public:
  explicit RoadRoom(const std::vector<std::string>& nickNames,
                    const std::function<void(std::size_t)>& setUp = nullptr)
      : services(nickNames.size()), logs(nickNames.size()), games(nickNames, [this, setUp](std::size_t i) {
          services[i] = std::make_unique<RunServices>();
          services[i]->Install();
          logs[i] = std::make_unique<LogCapture>(engine::Application::Require());
          if (setUp) setUp(i);
          engine::SceneManager::LoadScene(kRoadScene);
        }) {}

  template <class F>
  auto Do(std::size_t i, F&& f) {
    return games.Do(i, std::forward<F>(f));
  }
  Tarn_GamePlayHandler* HandlerOf(std::size_t i) {
    return Do(i, [] { return Handler(); });
  }
  bool Join(std::size_t i, const std::string& room = "road") { return games.Join(i, room); }
  // Game i connects and creates `room` with these properties.
  bool Create(std::size_t i, const std::string& room, const platform::mp::Hashtable& properties) {
    namespace mp = platform::mp;
    Do(i, [] { return mp::Network::ConnectToRegion("eu"); });
    if (!games.StepUntil([&] { return Do(i, [] { return mp::Network::IsConnectedAndReady(); }); }))
      return false;
    mp::RoomOptions options;
    options.customRoomProperties = properties;
    Do(i, [&] { return mp::Network::CreateRoom(room, options); });
    return games.StepUntil([&] { return Do(i, [] { return mp::Network::InRoom(); }); });
  }
  // Whether a line of game i's log contains `text`.
  bool Logged(std::size_t i, const std::string& text) const {
    for (const LogLine& line : logs[i]->lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared first: each game's services and log outlive its application.
  std::vector<std::unique_ptr<RunServices>> services;
  std::vector<std::unique_ptr<LogCapture>> logs;
  GamesInRoom games;
};

}  // namespace tarn::test
