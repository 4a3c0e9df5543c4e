/*
 * Wires the car economy into two scenes. At boot it creates the catalogue holder with its data
 * already loaded and queues it for the remote configuration step. For the menu it registers a
 * builder, so nothing is created when InstallMenuObjects itself runs.
 */
#include "game/player/PlayerSceneObjects.h"

#include "engine/core/Object.h"
#include "game/core/boot/GameInitializer.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/data/DontDestroyElement.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/tuning/garage/TuningSceneObjects.h"

namespace tarn {

void PlayerSceneObjects::AddCarDataChecker(GameInitializer& initializer) {
  engine::GameObject* holder = engine::GameObject::Create("CarDataChecker");
  // Load can give null here; CarDataChecker::Awake then tries again and falls back to an empty
  // catalogue.
  holder->AddComponent<CarDataChecker>()->Data = CarData::Load();
  holder->AddComponent<DontDestroyElement>();
  initializer.remoteListenerObjects.emplace_back(holder);
  // The tuning holder reads the catalogue's cars, so it comes right after it.
  TuningSceneObjects::AddCarTuningsHelper();
}

void PlayerSceneObjects::InstallMenuObjects() {
  MenuScene::AddBuilder([] {
    GameContext::Create();
    engine::GameObject::Create("CarsOpenController")->AddComponent<CarsOpenController>();
    engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
  });
}

}  // namespace tarn
