// The free roam of a traffic map as a player ends it: the car is steered into the
// traffic until it is wrecked, and the run ends on the game-over panel, paid once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputInstall.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

// Seconds per tick, so 50 ticks make a simulated second; the loops below count ticks. Their limits
// of 400 and 3600 ticks are 8 s and 72 s.
constexpr float kDt = 0.02F;
constexpr int kSunset = 5;
constexpr int kStartMoney = 500;

class RoadGameOverTest : public test::AppFixture {
 protected:
  // Both services are registered by address, so they are members and outlive the whole test body
  // that ticks the app.
  test::ScriptedAdsService ads;
  CurrencyService currency;
};

TEST_F(RoadGameOverTest, SteeredIntoTheTrafficTheCarIsWreckedAndTheRunEndsOnThePaidGameOverPanel) {
  // The local reference hides the fixture's accessor of the same name, hence the explicit this.
  engine::Application& app = this->app();
  ServiceLocator::Register<AdsManagerService>(&ads);
  engine::PlayerPrefs::SetInt("Money", kStartMoney);
  AdditionalParamsService::ReloadFromPrefs();
  ServiceLocator::Register<CurrencyService>(&currency);
  // The order carries the start money along: preference store, then params, then currency service.
  // Reloading the currency before the params would miss the 500 set above.
  currency.ReloadFromParams();
  InstallInputHooks(app);
  test::PrepareOfflineHighwayRun(app, kDt);
  AdditionalParamsService::SetItsTrafficMode(true);  // Sunset's record: traffic and damage
  // A fragile car: the first real knock from the traffic wrecks it.
  AdditionalParamsService::SetDamageFactor(12.0F);
  // Services, input hooks and mode flags are all set before the load, so the scene starts with
  // them in place.
  engine::SceneManager::LoadScene(kSunset);
  engine::VirtualInput input(app);

  Tarn_PlayerHandler* player = nullptr;
  // The player is taken only once the handler exists and reports the game started; until then each
  // pass just ticks. The limit turns a start that never comes into a failed assertion rather than
  // an endless loop.
  for (int frame = 0; frame < 400 && player == nullptr; ++frame) {
    app.Tick(kDt);
    const Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    if (handler != nullptr && handler->IsGameStarted()) player = handler->Player();
  }
  ASSERT_NE(player, nullptr);

  // Backing down the road against the traffic, weaving across its lanes: the cars
  // coming up from behind run into it.
  input.Press(engine::KeyCode::S);
  // Both keys stay down through the whole loop, until they are released after the crash.
  input.Press(engine::KeyCode::A);
  for (int frame = 0; frame < 60 * 60 && !player->crashed; ++frame) {
    app.Tick(kDt);
  }
  // A missed crash stops the test here, with position, speed and number of traffic cars in the
  // message, to tell a stuck car from an empty road.
  ASSERT_TRUE(player->crashed) << "the car met the traffic; damage " << player->damage << " at "
                               << player->transform()->position().x << ", z "
                               << player->transform()->position().z << ", speed " << player->speed
                               << ", traffic " << engine::FindObjectsOfType<Tarn_TrafficCar>().size();
  input.Release(engine::KeyCode::S);
  input.Release(engine::KeyCode::A);

  Tarn_UIGameOverPanel* panel = Linker::Instance()->Tarn_UIGameOver.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsActive());
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked()) << "the main UI is hidden behind the results";
  // Waits for the content and for usable buttons together, at most about 300 ticks (6 s). Running
  // out of time is not an error in itself; the two checks after the loop decide.
  for (int frame = 0;
       frame < 6 / kDt && !(panel->content->activeSelf() && panel->_buttonsGroup->interactable()); ++frame)
    app.Tick(kDt);
  ASSERT_TRUE(panel->content->activeSelf());
  EXPECT_TRUE(panel->_buttonsGroup->interactable()) << "the tally ends within its limit";

  const int paid = panel->Score();
  // With a score of 0 the balance check below would hold even if nothing had been paid.
  EXPECT_GT(paid, 0) << "it drove before the crash";
  EXPECT_EQ(panel->totalMoney->text(), std::to_string(paid));
  // Exact equality also catches a double payment: a score of 120 must leave 620, and paying it
  // twice would leave 740.
  EXPECT_EQ(currency.GetCurrencyAmount(CurrencyType::Money), kStartMoney + paid);
  const std::string screen = engine::ui::ScreenView::Render();
  for (const std::string line : {"[Label] Game over", "[Button] Restart (interactable)",
                                 "[Button] Main menu (interactable)", "[Button] 2X (interactable)"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  // The 2X button is on screen but was not pressed, so no rewarded ad may have been asked for.
  EXPECT_EQ(ads.rewardedRequests, 0);
  EXPECT_TRUE(ads.interstitials.empty()) << "no ad shows by itself";
}

}  // namespace
}  // namespace tarn
