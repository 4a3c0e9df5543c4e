/*
 * Boots the installed game from scene 0, runs one frame and checks the tuning holder that results:
 * it sits directly behind the car catalogue object and covers the same number of cars. A second
 * scene is then loaded to show that the same holder instance survives. Errors logged up to that
 * point must mention neither tuning nor resources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "game/GameInstall.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/tuning/CarTuningPhotonSync.h"
#include "game/tuning/CarTuningsHelper.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class TuningBootTest : public test::AppFixture {};

TEST_F(TuningBootTest, TheBootSceneMakesTheHolderAfterTheCatalogueAndKeepsItAcrossLoads) {
  engine::SceneManager::RegisterScene(7, "Elsewhere", [] { engine::GameObject::Create("Scenery"); });
  InstallGame(app());
  app().Start(0);
  Tick();

  CarTuningsHelper* helper = CarTuningsHelper::Instance();
  ASSERT_NE(helper, nullptr);
  ASSERT_NE(CarDataChecker::instance(), nullptr);
  // Created right after the catalogue, so its first frame finds the catalogue's cars.
  std::vector<std::string> names;
  for (engine::GameObject* object : engine::detail::AllGameObjects()) names.push_back(object->name());
  const auto checker = std::find(names.begin(), names.end(), "CarDataChecker");
  ASSERT_NE(checker, names.end());
  // Asserted before the dereference below: if the catalogue object were the last one listed,
  // checker + 1 would be the end iterator.
  ASSERT_NE(checker + 1, names.end());
  EXPECT_EQ(*(checker + 1), "CarTuningsHelper");
  EXPECT_EQ(CarTuningsHelper::CarData()->CarData().size(),
            CarDataChecker::instance()->AllCars->AllCars().size());
  EXPECT_EQ(CarTuningPhotonSync::ActiveBag(), CarTuningsHelper::DefaultCarPropertyBag());

  engine::SceneManager::LoadScene(7);
  Tick();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 7);
  EXPECT_EQ(CarTuningsHelper::Instance(), helper);
  // Errors from other systems are tolerated, because only messages with these two marks fail the
  // test.
  for (const std::string& error : log().Errors()) {
    EXPECT_EQ(error.find("Tuning"), std::string::npos) << error;
    EXPECT_EQ(error.find("[Resources]"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tarn
