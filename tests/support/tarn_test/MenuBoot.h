/*
 * Boots the installed game with the network unreachable and ticks it frame by frame, polling the
 * active scene and the garage controller until both show the menu ready.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "game/GameInstall.h"
#include "game/core/boot/MenuScene.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// The whole game from a fresh install, offline, until the menu shows the garage car.
class MenuBootFixture : public AppFixture {
 protected:
  void BootToMenu() {
    engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
    InstallGame(app());
    app().Start(0);
    // At most 1200 frames of 0.05 s, so 60 simulated seconds; the assertion below then fails and
    // returns from this method only.
    for (int i = 0; i < 1200 && !MenuShowsItsCar(); ++i) Tick(0.05F);
    ASSERT_TRUE(MenuShowsItsCar());
    Tick();
  }
  static bool MenuShowsItsCar() {
    if (engine::SceneManager::GetActiveScene().buildIndex() != MenuScene::BuildIndex) return false;
    const GarageMenuController* garage = engine::FindObjectOfType<GarageMenuController>();
    return garage != nullptr && garage->CurrentCar() != nullptr;
  }
};

}  // namespace tarn::test
