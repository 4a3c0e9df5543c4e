/*
 * Registers a builder with the menu scene that assembles the car stand: a spawn point under it, a
 * spawner aimed at that point, and the carousel that uses the spawner.
 */
#include "game/tuning/garage/GarageStand.h"

#include <string>

#include "game/core/boot/MenuScene.h"
#include "game/player/cars/PreloadCar.h"
#include "game/tuning/garage/GarageMenuController.h"

namespace tarn {

void GarageStand::InstallMenuObject() {
  MenuScene::AddBuilder([] {
    engine::GameObject* stand = engine::GameObject::Create(std::string(ObjectName));
    engine::GameObject* point = engine::GameObject::Create(std::string(SpawnPointName));
    point->transform()->SetParent(stand->transform(), false);
    auto* spawner = stand->AddComponent<PreloadCar>();
    spawner->spawnPosition = point->transform();
    auto* garage = stand->AddComponent<GarageMenuController>();
    // This link is otherwise made in the editor, so it is set by hand here.
    garage->_preloadCar = spawner;
    stand->AddComponent<GarageStand>()->garage = garage;
  });
}

}  // namespace tarn
