/*
 * Boots the game to its menu and checks that the career is ready there, then follows a first
 * session that goes straight into a career race. The first test writes a saved progress before
 * booting, because the locks on the career's reward parts are worked out from it, and reads those
 * locks back through the tuning map. The second sets the first-start controller by hand, starts
 * the session and ticks until the menu scene has been left. Both depend on the boot having
 * finished before any service is looked up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameInstall.h"
#include "game/core/boot/FirstStartController.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/CareerManagerService.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

class CareerBootTest : public test::MenuBootFixture {
 protected:
  // Collects the lock of every tuning element filed under the career's rims. An unknown key gives
  // an empty list instead of an error, so callers have to check the size.
  static std::vector<UnlockType> RimsLock() {
    std::vector<UnlockType> types;
    const auto& map = CarTuningsHelper::GetGameItemToTuningInfoMap();
    if (const auto found = map.find("CareerRims01"); found != map.end())
      for (const BaseTuningInfo* element : found->second) types.push_back(element->UnlockType());
    return types;
  }
};

TEST_F(CareerBootTest, AfterANormalBootThePartsOfUnwonStagesAreCareerLockedAndWonOnesBuyable) {
  struct Case {
    const char* name;
    const char* stored;  // null: a fresh install
    UnlockType rims;
  };
  const Case cases[] = {
      {"fresh install", nullptr, UnlockType::Career},
      {"rims stage won", R"({"currentLevel":1,"currentStage":2,"IsCompleteState":false})",
       UnlockType::Currency},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture starts the first case with a fresh application. Later ones rebuild it and then
    // wipe the preferences, so no progress from the case before leaks in.
    if (!first) {
      Recreate(DefaultOptions());
      engine::PlayerPrefs::DeleteAll();
    }
    first = false;
    // The save has to be stored before the boot, whose career service takes its progress from it.
    if (c.stored != nullptr) engine::PlayerPrefs::SetString(CareerManagerService::SaveKey, c.stored);
    BootToMenu();
    const CareerManagerService* career = ServiceContext::CareerManagerService();
    ASSERT_NE(career, nullptr);
    ASSERT_NE(career->ProgressModel, nullptr);
    ASSERT_NE(career->RewardController, nullptr);
    // Compares addresses: the service must share the resource's bot settings, not hold a copy.
    EXPECT_EQ(career->CareerBotSettingsData().get(),
              ServiceResources::Instance()->CareerBotSettingsData.get());
    // The rims are the reward of level 1, stage 1. The stored progress stands at level 1, stage 2,
    // one stage further, so that reward counts as won and the rims can be bought.
    EXPECT_EQ(career->RewardController->GetPartRewardStage("CareerRims01"), Pair<int>(1, 1));
    EXPECT_EQ(career->ProgressModel->Levels().size(), 10U);
    EXPECT_TRUE(career->IsEnergyActive());
    const std::vector<UnlockType> rims = RimsLock();
    // Without this an empty list would equal the empty expected list below, and the lock check
    // would pass with nothing tested.
    ASSERT_GE(rims.size(), 2U);
    EXPECT_EQ(rims, std::vector<UnlockType>(rims.size(), c.rims));
    // Only errors that mention the career fail the test; others from the boot are let through.
    for (const std::string& error : log().Errors())
      EXPECT_EQ(error.find("Career"), std::string::npos) << error;
    // The first-start controller is in the menu and, with no Career first session, idle.
    const FirstStartController* first = engine::FindObjectOfType<FirstStartController>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->firstSessionType, FirstSessionType::None);
    EXPECT_NE(AdditionalParamsService::CurrentMode(), ModeType::Career);
  }
}

TEST_F(CareerBootTest, ACareerFirstSessionRacesTheCareersMapStraightFromTheMenu) {
  BootToMenu();
  auto* controller = engine::FindObjectOfType<FirstStartController>();
  ASSERT_NE(controller, nullptr);
  controller->firstSessionType = FirstSessionType::Career;
  controller->StartCareerSession();
  EXPECT_EQ(AdditionalParamsService::CurrentMode(), ModeType::Career);
  EXPECT_TRUE(AdditionalParamsService::ItsTrafficMode());
  EXPECT_TRUE(AdditionalParamsService::NoDamage()) << "the flag holds damage on";
  EXPECT_FLOAT_EQ(AdditionalParamsService::DamageFactor(), 1.0F);
  EXPECT_TRUE(platform::mp::Network::OfflineMode());
  // Joining the room is not immediate: offline mode is on at once, but the room is only there
  // after a tick.
  Tick();
  EXPECT_TRUE(platform::mp::Network::InRoom());
  // The scene change takes several frames. The limit of 400 ticks of 0.05 s, 20 s of game time,
  // makes a session that never leaves the menu fail below instead of hanging.
  for (int i = 0; i < 400 && engine::SceneManager::GetActiveScene().buildIndex() == MenuScene::BuildIndex;
       ++i)
    Tick(0.05F);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 4) << "level 0 races on Night";
}

}  // namespace
}  // namespace tarn
