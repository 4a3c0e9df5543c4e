// The hunting duel's screens: the countdown bar, the banner's timing, the damage
// overlay's top panel under the top menu and the rear view, and the reward.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/HuntingManager.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Builds the duel's screens by hand on a bare canvas: a countdown group with its slider and a
// banner group with its animator, both owned by one HuntingUIManager. Tests call the manager's
// methods directly, let time pass and read the alpha, slider and animator values. Tests that need
// an overlay, a reward manager or a duel manager add it under the same root.
class HuntingScreensTest : public test::AppFixture {
 protected:
  void SetUp() override {
    test::AppFixture::SetUp();
    engine::World& world = app().world();
    // The objects and the references between them are made inside one construction block, so the
    // manager's fields are all filled by the time it closes.
    world.BeginConstruction();
    GameObject* canvas = engine::ui::CreateUIObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    root = canvas->GetComponent<engine::ui::RectTransform>();
    ui = root->gameObject()->AddComponent<HuntingUIManager>();
    engine::ui::RectTransform* countdown = engine::ui::AddUIChild(root, "Countdown");
    ui->_preHuntCanvasGroup = countdown->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    ui->_preHuntSlider =
        engine::ui::AddUIChild(countdown, "Slider")->gameObject()->AddComponent<engine::ui::Slider>();
    engine::ui::RectTransform* banner = engine::ui::AddUIChild(root, "Banner");
    ui->_finishCanvasGroup = banner->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    ui->_animator = banner->gameObject()->AddComponent<engine::Animator>();
    world.EndConstruction();
    // Both groups start hidden, as they do in the maps, so a later alpha of 1 can only come from
    // the call under test.
    ui->_preHuntCanvasGroup->SetAlpha(0.0f);
    ui->_finishCanvasGroup->SetAlpha(0.0f);
  }

  engine::ui::RectTransform* root = nullptr;
  HuntingUIManager* ui = nullptr;
};

TEST_F(HuntingScreensTest, TheCountdownBarFollowsTheProgressAndEmptiesAfterItsFade) {
  ui->UpdatePreHuntUI(0.4f, true);
  // 0.4 s is long enough for the fade to finish in either direction, which is why the alpha can be
  // compared with exactly 1 and later 0.
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(ui->_preHuntSlider->value(), 0.4f);
  EXPECT_FLOAT_EQ(ui->_preHuntCanvasGroup->alpha(), 1.0f);
  // Hiding passes a progress of 0, yet the bar keeps its 0.4 while it is still visible. Emptying
  // it at once would show the player a jump to zero during the fade.
  ui->UpdatePreHuntUI(0.0f, false);
  EXPECT_FLOAT_EQ(ui->_preHuntSlider->value(), 0.4f) << "emptied only once faded";
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(ui->_preHuntCanvasGroup->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(ui->_preHuntSlider->value(), 0.0f);
}

TEST_F(HuntingScreensTest, TheBannerShowsAWinLongerThanALoss) {
  struct Case {
    bool won;
    const char* parameter;
    float shown;  // s
  };
  for (const Case c : {Case{true, "Win", 4.3f}, Case{false, "Lose", 1.5f}}) {
    SCOPED_TRACE(c.parameter);
    ui->OnFinish(c.won);
    // For a win the checks fall at 4.2 s and 4.7 s, for a loss at 1.4 s and 1.9 s. The flag must
    // therefore drop and the banner fade out within that half second around the shown time.
    Seconds(c.shown - 0.1f);
    EXPECT_TRUE(ui->_animator->GetBool(c.parameter));
    EXPECT_FLOAT_EQ(ui->_finishCanvasGroup->alpha(), 1.0f);
    Seconds(0.5f);
    EXPECT_FALSE(ui->_animator->GetBool(c.parameter));
    EXPECT_FLOAT_EQ(ui->_finishCanvasGroup->alpha(), 0.0f);
  }
}

TEST_F(HuntingScreensTest, TheTopPanelStaysLoweredUntilTheRearViewAndTheTopMenuAreBothUndone) {
  engine::World& world = app().world();
  world.BeginConstruction();
  engine::ui::RectTransform* overlay = engine::ui::AddUIChild(root, "Overlay");
  // Only the top panel is given to this overlay. Its other fields stay unset, as moving the panel
  // does not need them.
  auto* view = overlay->gameObject()->AddComponent<DamageHuntUIVariant>();
  view->topPanel = engine::ui::AddUIChild(overlay, "Top");
  world.EndConstruction();
  Tick();  // Start subscribes
  const auto y = [&] { return view->topPanel->anchoredPosition().y; };
  // Both causes ask for the lowered panel at once, yet it rests at -200 and not at -400, so the
  // shifts do not add up.
  CarUiManager::EnableBackSide().Invoke(true);
  MainUIController::PanelMove().Invoke(true);
  // Each wait of 1.1 s lets the panel finish its move before its position is read.
  Seconds(1.1f);
  EXPECT_FLOAT_EQ(y(), -200.0f);
  CarUiManager::EnableBackSide().Invoke(false);
  Seconds(1.1f);
  EXPECT_FLOAT_EQ(y(), -200.0f) << "the top menu still hangs over it";
  MainUIController::PanelMove().Invoke(false);
  Seconds(1.1f);
  EXPECT_FLOAT_EQ(y(), 0.0f);
  // After as many releases as requests the lock is back at 0. A leftover here would keep the panel
  // from answering the next request correctly.
  EXPECT_EQ(view->moveLocker, 0);
}

TEST_F(HuntingScreensTest, AWonDuelPaysTheHeldCurrencyAndMirrorsTheBalance) {
  // The balance travels from the preferences to the params and from there to the service, so the
  // two reloads must run in this order or the service would start from an old amount.
  engine::PlayerPrefs::SetInt("Money", 5000);
  AdditionalParamsService::ReloadFromPrefs();
  CurrencyService currency;
  ServiceLocator::Register<CurrencyService>(&currency);
  currency.ReloadFromParams();
  auto* rewards = root->gameObject()->AddComponent<HuntingRewardsManager>();
  rewards->reward = {CurrencyType::Money, 1000};
  rewards->GiveReward();
  // 5000 + 1000 is 6000, and it must show in the service as well as in the params it mirrors to.
  EXPECT_EQ(currency.GetCurrencyAmount(CurrencyType::Money), 6000);
  EXPECT_EQ(AdditionalParamsService::Money(), 6000);
  rewards->reward = {CurrencyType::Puzzle, 3};
  rewards->GiveReward();
  EXPECT_EQ(AdditionalParamsService::Puzzle(), 0) << "a currency the service does not hold is not paid";
  // The locator was given the address of a local variable, so it has to let go of it before the
  // test returns.
  ServiceLocator::Unregister<CurrencyService>();
}

TEST_F(HuntingScreensTest, AMissingBotTemplateIsLoggedWithItsPath) {
  auto* manager = root->gameObject()->AddComponent<HuntingManager>();
  // Called directly on a manager that was never initialised, with a path no template is registered
  // under. The failure must end in a log line that names the path.
  manager->OnSpawnBot("Hunting/Bots/Nobody");
  EXPECT_TRUE(log().Contains("Failed to load bot prefab at path: Hunting/Bots/Nobody"));
  EXPECT_FALSE(manager->_isEnabled) << "nothing initialises the duel";
}

TEST_F(HuntingScreensTest, TheRemoteSyncServiceTakesTheServiceResourcesBotData) {
  engine::World& world = app().world();
  world.BeginConstruction();
  auto* resources = GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
  resources->BotData = std::make_shared<HuntingBotData>();
  world.EndConstruction();
  HuntingRemoteSyncService service;
  service.Prepare();
  // Compares the shared pointers, so the service has to hold the same data object as the resources
  // and not a copy with equal contents.
  EXPECT_EQ(service.botData, resources->BotData);
  service.Dispose();
}

}  // namespace
}  // namespace tarn
