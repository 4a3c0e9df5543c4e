// The in-race main UI as a road scene lays it out: the pause stops an offline game and
// only covers the HUD online; the settings always end the pause; a restart refused by
// the energy gate changes nothing; the top menu slides, fits and moves the HUD aside.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/RewardAcceptors.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/scene/RaceScreensBuilder.h"
#include "game/scene/hud/HudBelowTopMenu.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/Linker.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/settings/SettingsController.h"
#include "game/ui/settings/SettingsSceneObjects.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/CareerEnergy.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

// Loads a road scene per run with real screens and a scripted ads service. Enter must come first
// in a test, because screens and settings are filled only when the scene is built.
class PauseFlowTest : public test::AppFixture {
 protected:
  PauseFlowTest() {
    ServiceLocator::Register<AdsManagerService>(&ads);
    engine::SceneManager::RegisterScene(3, "Road", [this] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      screens = RaceScreensBuilder::Build(engine::GameObject::Create("Screens")->transform());
      settings = SettingsSceneObjects::AddHidden(engine::GameObject::Create("SettingsScreen")->transform());
    });
  }
  // Sets both the online flag and the mode before loading, so the screens are built for the right
  // kind of game. The counter and its subscription are renewed afterwards, since each load brings
  // a new main UI with its own event.
  void Enter(bool online) {
    AdditionalParamsService::SetItsOnline(online);
    AdditionalParamsService::SetMode(online ? ModeType::Online : ModeType::Offline);
    engine::SceneManager::LoadScene(3);
    Tick();
    paused = 0;
    pausedSubscription = screens.mainUI->OnGamePaused.Subscribe([this] { ++paused; });
  }
  // Looks at the panel's direct children and not at the panel object, whose own active state does
  // not tell whether the pause is on display.
  bool PauseShown() const {
    const engine::GameObject* panel = screens.pausePanel->gameObject();
    for (const engine::Transform* child : panel->transform()->children())
      if (child->gameObject()->activeSelf()) return true;
    return false;
  }

  test::ScriptedAdsService ads;
  RaceScreens screens;
  SettingsScreen settings;
  int paused = 0;
  engine::Subscription pausedSubscription;
};

TEST_F(PauseFlowTest, OfflineThePauseStopsTheGameOnlineItOnlyCoversTheHud) {
  // Offline the pause sets the time scale to 0, pauses the audio and raises OnGamePaused once.
  // Online none of these happens, though the panel is shown all the same.
  struct Case {
    bool online;
    float pausedScale;
    bool audioPaused;
    int raised;
  };
  for (const Case c : {Case{false, 0.0F, true, 1}, Case{true, 1.0F, false, 0}}) {
    SCOPED_TRACE(c.online ? "online" : "offline");
    Enter(c.online);
    screens.mainUI->OnPaused();
    EXPECT_TRUE(PauseShown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.pausedScale);
    EXPECT_EQ(engine::AudioListener::pause(), c.audioPaused);
    EXPECT_EQ(paused, c.raised);

    // Online a stray pause of the audio stays as it was: the resume leaves it alone.
    if (c.online) engine::AudioListener::SetPause(true);
    screens.mainUI->OnResumed();
    EXPECT_FALSE(PauseShown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
    // Online the audio pause set by hand is still there, while offline the resume has lifted the
    // one made by the pause. The expected value therefore equals the online flag.
    EXPECT_EQ(engine::AudioListener::pause(), c.online);
    // The audio pause is global and would otherwise carry over from the online case.
    engine::AudioListener::SetPause(false);
  }
}

TEST_F(PauseFlowTest, ClosingTheSettingsEndsThePauseOnlineAndOffline) {
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Enter(online);
    screens.mainUI->OnPaused();
    // Forces the stopped state in both modes. Online the pause itself would leave the scale at 1,
    // and the checks after closing would prove nothing.
    engine::Time::SetTimeScale(0.0F);  // online too: something else stopped the game
    engine::AudioListener::SetPause(true);
    screens.mainUI->OpenSettings();
    EXPECT_FALSE(PauseShown()) << "the settings replace the pause panel";
    EXPECT_TRUE(settings.settingsPanel->activeSelf());
    // Closing goes further than OnResumed does online: it restores both the time scale and the
    // audio, whoever stopped them.
    settings.closeButton->onClick.Invoke();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_FALSE(PauseShown());
  }
}

TEST_F(PauseFlowTest, WithoutAPausePanelThePauseStillStopsAnOfflineGame) {
  Enter(false);
  // Destroys the panel at once, without waiting for a frame, so the pause right after it already
  // runs without one.
  engine::DestroyImmediate(screens.pausePanel->gameObject());
  screens.mainUI->OnPaused();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0F);
  screens.mainUI->OnResumed();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(PauseFlowTest, OnlineThePausePanelOffersNoRestart) {
  Enter(true);
  EXPECT_FALSE(screens.pausePanel->_restartButton->gameObject()->activeSelf());
  // Entering again rebuilds the scene offline, which shows that the button depends on the mode and
  // is not simply missing.
  Enter(false);
  EXPECT_TRUE(screens.pausePanel->_restartButton->gameObject()->activeSelf());
}

TEST_F(PauseFlowTest, InTheCareerTheMainMenuButtonResumesAndLeavesTheWayOutToTheMode) {
  Enter(false);
  // The mode changes after the scene is built, so the button has to consult it when pressed.
  AdditionalParamsService::SetMode(ModeType::Career);
  int raised = 0;
  const engine::Subscription mainMenu = MainUIController::OnMainMenu().Subscribe([&] { ++raised; });
  screens.mainUI->OnPaused();
  screens.pausePanel->_mainMenuButton->onClick.Invoke();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(PauseShown());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  // No interstitial is requested here: the event is raised and the mode decides how the run is
  // left.
  EXPECT_TRUE(ads.interstitials.empty());
}

// Energy that has run out: the gate refuses the run and shows its own pop-up.
class PauseRestartTest : public PauseFlowTest {
 protected:
  // Fixes the clock, so energy does not refill with real time, and replaces remote config and
  // analytics with fakes. The resources object is kept across loads because Enter loads a scene
  // after this constructor has run.
  PauseRestartTest() {
    engine::Clock::SetNowUtc(engine::DateTime(2026, 3, 1, 12, 0, 0, engine::DateTimeKind::Utc));
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    engine::DontDestroyOnLoad(resources->gameObject());
  }
  void TearDown() override {
    // The energy helper is released first, while the app that the base class tears down is still
    // there.
    careerEnergy.Dispose();
    PauseFlowTest::TearDown();
  }
  // Stocks the units as of the fixed clock's present moment, so no elapsed time alters the count.
  void EnergyLeft(int units) { careerEnergy.Stock(units, engine::Clock::UtcNow()); }

  test::CareerEnergy careerEnergy;
  // A reference into careerEnergy, so it has to stay declared after it: members are initialised in
  // declaration order.
  EnergyService& energy = careerEnergy.energy;
};

TEST_F(PauseRestartTest, ARestartTheEnergyGateRefusesLeavesThePauseAsItWas) {
  // With no units left the restart is refused before it touches the pause: the panel stays up,
  // time stays stopped and no ad is requested.
  EnergyLeft(0);
  Enter(false);
  AdditionalParamsService::SetMode(ModeType::Career);
  screens.mainUI->OnPaused();
  screens.pausePanel->_restartButton->onClick.Invoke();
  EXPECT_TRUE(PauseShown());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0F);
  EXPECT_TRUE(ads.interstitials.empty());
}

TEST_F(PauseRestartTest, AnAcceptedRestartAsksForTheRestartFromPauseAdAndReloads) {
  // Three units rather than one, so the check for 2 shows that exactly one was spent.
  EnergyLeft(3);
  Enter(false);
  AdditionalParamsService::SetMode(ModeType::Career);
  screens.mainUI->OnPaused();
  screens.pausePanel->_restartButton->onClick.Invoke();
  EXPECT_EQ(energy.CurrentEnergy(), 2);
  EXPECT_FALSE(PauseShown());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_FALSE(engine::AudioListener::pause());
  ASSERT_EQ(ads.interstitials.size(), 1U);
  EXPECT_EQ(ads.interstitials[0], InterstitialTriggerType::restart_from_pause);
  // Pins the number behind the enumerator, which would shift if the list were reordered.
  EXPECT_EQ(static_cast<int>(ads.interstitials[0]), 2);
}

TEST_F(PauseFlowTest, TheTopMenuOpensAndClosesByItsToggleAndMovesTheHudAside) {
  Enter(false);
  MainUIController& ui = *screens.mainUI;
  engine::ui::RectTransform* menu = ui.TopMenuRect();
  ASSERT_NE(menu, nullptr);
  // Read before the menu moves, as the reference for both the open position and the return.
  const float closedY = menu->anchoredPosition().y;
  int opened = 0, closed = 0;
  const engine::Subscription moves =
      MainUIController::PanelMove().Subscribe([&](bool open) { ++(open ? opened : closed); });

  ui.StatusTopPanel();
  EXPECT_TRUE(MainUIController::IsShowingTopMenu());
  EXPECT_TRUE(ui.IsTopMenuOpen());
  // Seventy frames at 60 per second are about 1.17 seconds, enough for the slide to finish.
  Frames(70, 1.0F / 60.0F);
  EXPECT_NEAR(menu->anchoredPosition().y, closedY - MainUIController::TopMenuDrop, 0.01F);

  // An element enabled while the menu is open is placed below it at once.
  engine::ui::RectTransform* element =
      UiBuilder::Child(menu->transform()->parent()->gameObject()->GetComponent<engine::ui::RectTransform>(),
                       "Element", {0.5F, 1.0F}, {0.0F, -300.0F}, {100.0F, 100.0F});
  // The object is inactive while the component is added, so its enabling falls on the activation
  // below, with the menu already open.
  element->gameObject()->SetActive(false);
  element->gameObject()->AddComponent<HudBelowTopMenu>();
  element->gameObject()->SetActive(true);
  // The element stood at -300 and is moved down by 170 without a frame passing, so it does not
  // wait for the next PanelMove event.
  EXPECT_FLOAT_EQ(element->anchoredPosition().y, -470.0F);

  ui.StatusTopPanel();
  EXPECT_FALSE(MainUIController::IsShowingTopMenu()) << "cleared as the close starts";
  EXPECT_TRUE(menu->gameObject()->activeSelf()) << "until the motion completes";
  Frames(70, 1.0F / 60.0F);
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  EXPECT_NEAR(menu->anchoredPosition().y, closedY, 0.01F);
  EXPECT_NEAR(element->anchoredPosition().y, -300.0F, 0.01F) << "back up with the menu";
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);

  // A hide with the menu already closed must not raise PanelMove again, or listeners would move
  // back twice.
  ui.HideTopMenu(true);  // not showing: nothing to do
  EXPECT_EQ(closed, 1);
}

TEST_F(PauseFlowTest, ARunLeftWithTheTopMenuOpenDoesNotSpoilTheNextRunsFirstPress) {
  Enter(false);
  screens.mainUI->ShowTopMenu();
  ASSERT_TRUE(MainUIController::IsShowingTopMenu());
  // The showing flag is static and outlives the scene. If it stayed set, the next press of the
  // toggle would count as a close and the menu would not open.
  Enter(false);  // the next run
  EXPECT_FALSE(MainUIController::IsShowingTopMenu());
  screens.mainUI->StatusTopPanel();
  EXPECT_TRUE(screens.mainUI->IsTopMenuOpen()) << "the first press opens the menu";
}

TEST_F(PauseFlowTest, AWideTopMenuShrinksToLeaveItsMarginsAndANarrowOneKeepsItsSize) {
  Enter(false);
  engine::GameObject* bar = engine::ui::CreateUIObject("Bar");
  auto* parent = bar->GetComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* menu =
      UiBuilder::Child(parent, "Menu", {0.5F, 1.0F}, {0.0F, 0.0F}, {0.0F, 0.0F});
  // Swaps in a menu under a parent of the test's own, so both widths can be chosen freely.
  screens.mainUI->topMenu = menu->gameObject()->AddComponent<engine::ui::Image>();
  struct Case {
    float parentWidth, menuWidth, scale;
  };
  // A parent of 900 leaves 824 after 76 units of margin, so a menu 1000 wide scales to 0.824. At
  // 1920 a menu 1200 wide fits as it is. A menu of zero width keeps scale 1, where a plain
  // division would fail.
  for (const Case c :
       {Case{900.0F, 1000.0F, 0.824F}, Case{1920.0F, 1200.0F, 1.0F}, Case{900.0F, 0.0F, 1.0F}}) {
    // Undoes the previous case's shrinking, so each case starts from full size.
    menu->transform()->SetLocalScale({1.0F, 1.0F, 1.0F});
    parent->SetSizeDelta({c.parentWidth, 1080.0F});
    menu->SetSizeDelta({c.menuWidth, 210.0F});
    screens.mainUI->FitTopMenuToScreen();
    EXPECT_NEAR(menu->transform()->localScale().x, c.scale, 1e-4F) << c.parentWidth << " / " << c.menuWidth;
    EXPECT_FLOAT_EQ(menu->transform()->localScale().z, 1.0F);
  }
}

TEST_F(PauseFlowTest, HidingTheMainUiHidesTheRoadHudAndItself) {
  Enter(false);
  screens.mainUI->HideMainUI();
  EXPECT_TRUE(screens.mainUI->IsMainUIHidden());
  EXPECT_FALSE(screens.mainUI->gameObject()->activeSelf());
  // The road HUD is an object of its own, so it has to be switched off separately from the main
  // UI.
  EXPECT_FALSE(screens.hud->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tarn
