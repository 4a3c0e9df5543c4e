/*
 * Checks the energy displays against a real EnergyService: the refill pop-up, the fuel counter,
 * the plain display and the cost beside a start button. A test stores an energy value, registers
 * the services, then signals that remote configuration is complete and registers a mode; Activate
 * does these steps in that order. The active service creates the pop-up from its template, and the
 * views follow the service's value and countdown. Views are built inside Build so that their
 * fields are set before they start. Events are read back from the fake analytics client.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/GameInstall.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/energy/EnergyPopUp.h"
#include "game/player/energy/EnergyRaceInfoView.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/energy/EnergySimpleView.h"
#include "game/player/energy/EnergyView.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::GameObject;
using engine::PlayerPrefs;
using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;

// The moment the clock is set to. StoreEnergy uses the same moment as the last restore time, so no
// waiting time has passed when a test begins.
const DateTime kNow(2026, 3, 10, 12, 0, 0, DateTimeKind::Utc);

// Settings(5, 180, 3) gives
// {"energyConfig_cfg":{"MaxEnergy":5,"EnergyRestoreTimeSeconds":180,"ADSRestore":3}}. The field
// names have to match those the configuration is read with.
std::string Settings(int max, int restoreSeconds, int ads) {
  return R"({"energyConfig_cfg":{"MaxEnergy":)" + std::to_string(max) + R"(,"EnergyRestoreTimeSeconds":)" +
         std::to_string(restoreSeconds) + R"(,"ADSRestore":)" + std::to_string(ads) + "}}";
}

// The energy service with remote configuration, the analytics dispatcher open and the
// authored pop-up template registered.
class EnergyPopUpTest : public test::AppFixture {
 protected:
  EnergyPopUpTest() { PrepareApp(); }
  // What every application of these tests starts with; a case that recreates the
  // application calls it again.
  void PrepareApp() {
    // Clears the preferences before anything below is created, so no energy value or cached
    // section is left from earlier.
    PlayerPrefs::DeleteAll();
    engine::Clock::SetNowUtc(kNow);
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    // A new client for each application, so events recorded under the previous one are not
    // counted.
    analytics = std::make_shared<FakeAnalyticsClient>();
    FakeAnalyticsClient::Install(analytics);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    GameObject::Create("ServiceResources")->AddComponent<ServiceResources>()->ConfigData =
        RemoteConfigData::Load();
    // The template must be registered before the service becomes active, as that is when the
    // pop-up is created from it.
    EnergyPopUp::RegisterTemplate();
  }
  // Writes the value and its restore time together. With the time equal to the clock's start, the
  // service has no elapsed time to turn into energy and begins with exactly the stored amount.
  // Call it before the service is activated.
  static void StoreEnergy(int stored) {
    PlayerPrefs::SetInt("CurrentEnergy", stored);
    PlayerPrefs::SetString("LastRestoreTime", EnergyService::FormatRestoreTime(kNow));
  }
  void TearDown() override {
    // Goes in the reverse order of registration: the energy service ends while the configuration
    // service still exists.
    energy.Dispose();
    if (remote) remote->Dispose();
    AppFixture::TearDown();
  }

  // Registers the services; the energy stays inactive until CompleteAndRegister.
  void StartServices(const std::string& section = "") {
    // Stored before the configuration service is built, so the cached section is there for it to
    // read. Without a section, the tests below see a maximum of 5 and a restore time of three
    // minutes.
    if (!section.empty()) PlayerPrefs::SetString("EnergyServiceConfig", section);
    remote = std::make_unique<RemoteConfigService>();
    ServiceLocator::Register<RemoteConfigService>(remote.get());
    ServiceLocator::Register<EnergyService>(&energy);
  }
  void CompleteAndRegister(ModeType mode = ModeType::Career, int cost = 1) {
    // Completion is signalled first and the mode is registered after it. A mode that is not
    // registered here has no energy cost, which the TLE cases rely on.
    RemoteConfigService::OnComplete().Invoke();
    energy.RegisterModeSettings(mode, std::make_shared<BaseModeEnergySettings>(cost));
  }
  void Activate(int stored, const std::string& section = "", ModeType mode = ModeType::Career, int cost = 1) {
    StoreEnergy(stored);
    StartServices(section);
    CompleteAndRegister(mode, cost);
  }

  // Gives null when the service made no pop-up, so tests check the pointer before they rely on it.
  EnergyPopUp* PopUp() { return dynamic_cast<EnergyPopUp*>(energy.EnergyPopUp()); }

  // Puts the creation of objects and the setting of their fields into one construction phase. The
  // views then start with their labels and buttons assigned; started straight from AddComponent,
  // they would find those fields still empty.
  template <class Fn>
  void Build(Fn&& fn) {
    app().world().BeginConstruction();
    fn();
    app().world().EndConstruction();
  }

  // Searching from position 0 only makes rfind a prefix test. Events of other kinds, such as those
  // sent during start-up, do not disturb the counts.
  std::vector<FakeAnalyticsClient::Event> EnergyEvents() const {
    std::vector<FakeAnalyticsClient::Event> out;
    for (const auto& e : analytics->events())
      if (e.name.rfind("Energy_menu_", 0) == 0) out.push_back(e);
    return out;
  }

  std::shared_ptr<FakeAnalyticsClient> analytics;
  std::unique_ptr<RemoteConfigService> remote;
  EnergyService energy;
};

// ---- the pop-up ----

TEST_F(EnergyPopUpTest, TheServiceMakesTheAuthoredPopUpHiddenAndConfigured) {
  Activate(2, Settings(5, 180, 3));
  EnergyPopUp* popUp = PopUp();
  ASSERT_NE(popUp, nullptr);
  EXPECT_TRUE(log().Errors().empty());
  EXPECT_TRUE(log().Warnings().empty());
  EXPECT_FALSE(popUp->IsActive());
  EXPECT_FALSE(popUp->canvasGroup->interactable());
  EXPECT_FALSE(popUp->canvasGroup->blocksRaycasts());
  // The configured 3 travels from the cached section to the pop-up's settings and from there into
  // the offer's text, 3x.
  EXPECT_EQ(popUp->energyConfig.ADSRestore, 3);
  ASSERT_EQ(popUp->energyItems.size(), 1u);
  EXPECT_EQ(popUp->energyItems[0]->EnergyType, EnergyType::ADS);
  EXPECT_EQ(popUp->energyItems[0]->restoreText->text(), "3x");
  EXPECT_FALSE(popUp->currency->activeSelf());
  EXPECT_TRUE(EnergyEvents().empty()) << "hiding at creation sends nothing";

  // Kept across scene loads.
  EXPECT_EQ(popUp->gameObject()->scene().handle, engine::SceneSystem::kDontDestroyOnLoadHandle);
}

// The real start-up with the template registered makes the one pop-up and adds nothing
// to what the same start-up logs without it, but for the missing template's error.
class EnergyPopUpBootTest : public test::AppFixture {
 protected:
  // Runs a complete start-up in a new application and returns its errors followed by its warnings.
  // The fixed order lets two runs be compared line by line.
  std::vector<std::string> Boot(bool withTemplate) {
    Recreate(DefaultOptions());
    PlayerPrefs::DeleteAll();
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    FakeAnalyticsClient::Install(analytics);
    InstallGame(app());
    // Registered before Start, so the template is there when the services come up during the
    // frames that follow.
    if (withTemplate) EnergyPopUp::RegisterTemplate();
    app().Start(0);
    Frames(300);
    std::vector<std::string> lines = log().Errors();
    for (const std::string& warning : log().Warnings()) lines.push_back(warning);
    return lines;
  }
  std::shared_ptr<FakeAnalyticsClient> analytics = std::make_shared<FakeAnalyticsClient>();
};

TEST_F(EnergyPopUpBootTest, TheBootMakesTheOnePopUpCleanly) {
  std::vector<std::string> without = Boot(false);
  // Takes out the one line that is meant to differ. The remaining lines must match exactly, so a
  // new warning caused by the pop-up would fail the comparison.
  std::erase(without, "[Service: EnergyService]: Energy pop-up template not found at Energy/[EnergyPopUp]");
  const std::vector<std::string> with = Boot(true);
  EXPECT_EQ(with, without);

  const std::vector<EnergyPopUp*> popUps = engine::FindObjectsOfType<EnergyPopUp>(true);
  // One object in the world, and the service must point to that same one.
  ASSERT_EQ(popUps.size(), 1u);
  EXPECT_FALSE(popUps[0]->IsActive());
  ASSERT_NE(ServiceContext::EnergyService(), nullptr);
  EXPECT_EQ(ServiceContext::EnergyService()->EnergyPopUp(), popUps[0]);
}

TEST_F(EnergyPopUpTest, AMissingTemplateIsAnError) {
  // Empties the registry after the fixture's constructor has filled it and before Activate, where
  // the service looks for the template.
  engine::Statics<engine::ResourcesState>().templates.clear();
  Activate(5);
  EXPECT_EQ(energy.EnergyPopUp(), nullptr);
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "[Service: EnergyService]: Energy pop-up template not found at Energy/[EnergyPopUp]"});
  EXPECT_TRUE(energy.IsActive()) << "the gate works without it";
}

TEST_F(EnergyPopUpTest, ShowingSendsWhyItOpenedAndClosingSendsHow) {
  Activate(0);
  EnergyPopUp* popUp = PopUp();
  ASSERT_NE(popUp, nullptr);

  struct Case {
    ShownedType source;
    bool isNeedCurrency;
    const char* type;
  };
  // A tap by the player is reported as UserClick and the other three sources as Auto. The currency
  // flag varies between the rows too, but it affects the currency block alone and not the events.
  const Case cases[] = {
      {ShownedType::MainMenu, false, "Auto"},
      {ShownedType::Race, true, "Auto"},
      {ShownedType::GameOverPanel, false, "Auto"},
      {ShownedType::UserClick, true, "UserClick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each row expects exactly two events, its own opening and closing, so the records of the row
    // before must go.
    analytics->ClearRecords();
    popUp->isNeedCurrency = c.isNeedCurrency;
    popUp->Show(ModeType::TLE, c.source);
    EXPECT_TRUE(popUp->IsActive());
    EXPECT_TRUE(popUp->canvasGroup->interactable());
    EXPECT_TRUE(popUp->canvasGroup->blocksRaycasts());
    EXPECT_EQ(popUp->currency->activeSelf(), c.isNeedCurrency);
    EXPECT_EQ(popUp->modeType, ModeType::TLE);

    // The close button hides the pop-up and reports the closing; calling Hide directly, as further
    // down, reports nothing.
    popUp->close->Press();
    EXPECT_FALSE(popUp->IsActive());
    const auto events = EnergyEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Energy_menu_open");
    EXPECT_EQ(events[0].parameters, (AnalyticsParameters{{"Source", "TLE"}, {"Type", c.type}}));
    EXPECT_EQ(events[1].name, "Energy_menu_close");
    EXPECT_EQ(events[1].parameters, (AnalyticsParameters{{"Action", "Close"}, {"Source", "TLE"}}));
  }

  // The gate opens it for the mode that asked; the plain hide sends nothing.
  analytics->ClearRecords();
  // With an energy of 0 the gate refuses and opens the pop-up itself, and the mode changes from
  // the last row's TLE to Career. The single event counted at the end is this opening.
  EXPECT_FALSE(energy.TrySpendEnergyIfRequired(ModeType::Career, ShownedType::Race));
  EXPECT_TRUE(popUp->IsActive());
  EXPECT_EQ(popUp->modeType, ModeType::Career);
  popUp->Hide();
  EXPECT_FALSE(popUp->IsActive());
  EXPECT_EQ(EnergyEvents().size(), 1u);
}

TEST_F(EnergyPopUpTest, ACompletedRewardedAdRefillsAndHides) {
  struct Case {
    int adsRestore;
    int expected;
  };
  // A configured refill of 3 gives 3 and one of 1 gives 1. A configured 0 still gives 1, so a
  // completed ad is worth at least one unit.
  for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.adsRestore);
    // Each row needs a service that reads its configuration from the start, hence a new
    // application, the shared preparation again, and local services in place of the fixture's
    // members.
    Recreate(DefaultOptions());
    PrepareApp();
    StoreEnergy(0);
    PlayerPrefs::SetString("EnergyServiceConfig", Settings(5, 180, c.adsRestore));
    RemoteConfigService config;
    EnergyService service;
    ServiceLocator::Register<RemoteConfigService>(&config);
    ServiceLocator::Register<EnergyService>(&service);
    RemoteConfigService::OnComplete().Invoke();
    service.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));

    auto* popUp = dynamic_cast<EnergyPopUp*>(service.EnergyPopUp());
    ASSERT_NE(popUp, nullptr);
    // The refused attempt opens the pop-up and records the first event. The completed ad then
    // records the second, with Reward_ad as its action.
    EXPECT_FALSE(service.TrySpendEnergyIfRequired(ModeType::Career, ShownedType::MainMenu));
    popUp->OnRewardedAdComplete();
    EXPECT_EQ(service.CurrentEnergy(), c.expected);
    // The refill must reach the preferences as well as the service's own value.
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentEnergy"), c.expected);
    EXPECT_FALSE(popUp->IsActive());
    const auto events = EnergyEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].parameters, (AnalyticsParameters{{"Action", "Reward_ad"}, {"Source", "Career"}}));
    // Both services are locals, so they are disposed and the locator emptied before the row ends;
    // otherwise it would keep pointers to destroyed objects.
    service.Dispose();
    config.Dispose();
    ServiceLocator::Clear();
  }
}

TEST_F(EnergyPopUpTest, AnOfferWithoutAReadyAdChangesNothing) {
  Activate(0);
  EnergyPopUp* popUp = PopUp();
  ASSERT_NE(popUp, nullptr);
  popUp->Show(ModeType::Career, ShownedType::Race);
  // No ad has been made ready, so the press gives no energy and leaves the pop-up open for another
  // try.
  popUp->energyItems[0]->ClickButton->Press();
  EXPECT_EQ(energy.CurrentEnergy(), 0);
  EXPECT_TRUE(popUp->IsActive());

  popUp->energyItems[0]->EnergyType = EnergyType::Currency;
  popUp->energyItems[0]->ClickButton->Press();
  EXPECT_EQ(energy.CurrentEnergy(), 0) << "a currency offer does nothing";
  EXPECT_TRUE(popUp->IsActive());
}

TEST_F(EnergyPopUpTest, OffersShowTheirKindsText) {
  EnergyUIItem* ads = nullptr;
  EnergyUIItem* money = nullptr;
  std::vector<EnergyType> clicks;
  Build([&] {
    // Loops over the addresses of the two pointers, so the assignment at the end of the body fills
    // in ads and money.
    for (EnergyUIItem** slot : {&ads, &money}) {
      GameObject* go = engine::ui::CreateUIObject("Offer");
      auto* item = go->AddComponent<EnergyUIItem>();
      item->ClickButton = go->AddComponent<engine::ui::Button>();
      item->MainContentImage = go->AddComponent<engine::ui::Image>();
      GameObject* label = engine::ui::CreateUIObject("Restore", go->transform());
      item->restoreText = label->AddComponent<engine::ui::TextLabel>();
      // The dash shows whether SetData wrote the label: the ad offer changes to 2x, while the
      // currency offer keeps its dash.
      item->restoreText->SetText("-");
      *slot = item;
    }
  });
  // The other offer keeps the kind it was created with, and its 2x below shows that this is ADS.
  money->EnergyType = EnergyType::Currency;
  const EnergyServiceConfig::EnergyData settings{5, 180, 2};
  ads->SetData(settings, 2);
  money->SetData(settings, 2);
  EXPECT_EQ(ads->restoreText->text(), "2x");
  EXPECT_EQ(money->restoreText->text(), "-");

  auto sub = money->Click.Subscribe([&](EnergyType type) { clicks.push_back(type); });
  money->ClickButton->Press();
  auto picture = engine::Sprite::Create("Fuel", 64, 64);
  // The click passes on the kind held at the moment of the press. One subscription therefore
  // records Currency first and ADS after the settings have changed.
  money->SetSettings(EnergyUIItemData{EnergyType::ADS, picture, "energy_ads"});
  EXPECT_EQ(money->EnergyType, EnergyType::ADS);
  EXPECT_EQ(money->MainContentImage->sprite(), picture);
  money->ClickButton->Press();
  EXPECT_EQ(clicks, (std::vector<EnergyType>{EnergyType::Currency, EnergyType::ADS}));
}

// ---- the fuel counter ----

struct Counter {
  EnergyView* view = nullptr;
  GameObject* extra = nullptr;
};

// Builds the fuel counter from code on top of the service set-up of the pop-up tests. The two
// sprites are separate objects, so comparing pointers tells which picture is shown.
class EnergyViewTest : public EnergyPopUpTest {
 protected:
  // ModeType::None makes a counter that is tied to no particular mode. The remaining fields are
  // filled inside Build, before the view starts.
  Counter MakeCounter(ModeType mode, bool allowClick = true) {
    Counter c;
    Build([&] {
      GameObject* go = engine::ui::CreateUIObject("FuelCounter");
      c.view = go->AddComponent<EnergyView>();
      c.view->mode = mode;
      c.view->allowClick = allowClick;
      c.view->canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
      c.view->energyValueText =
          engine::ui::CreateUIObject("Value", go->transform())->AddComponent<engine::ui::TextLabel>();
      c.view->timerValueText =
          engine::ui::CreateUIObject("Timer", go->transform())->AddComponent<engine::ui::TextLabel>();
      GameObject* add = engine::ui::CreateUIObject("Add", go->transform());
      c.view->button = add->AddComponent<engine::ui::Button>();
      c.view->addFuelImage = add->AddComponent<engine::ui::Image>();
      c.view->activeButton = active;
      c.view->pasiveButton = passive;
      // Created outside the counter's own hierarchy, so its active state shows what the view did
      // to the object list and not what it did to itself.
      c.extra = GameObject::Create("FuelBadge");
      c.view->objectsToDisableIfNoService.emplace_back(c.extra);
    });
    return c;
  }
  // A hidden counter is recognised by its canvas alpha; the state of its game object is not looked
  // at.
  static bool Visible(const EnergyView& view) { return view.canvasGroup->alpha() == 1.0F; }

  engine::SpritePtr active = engine::Sprite::Create("AddActive", 32, 32);
  engine::SpritePtr passive = engine::Sprite::Create("AddPassive", 32, 32);
};

TEST_F(EnergyViewTest, ShowsValueCountdownAndTheAddPicture) {
  Activate(3);
  Counter c = MakeCounter(ModeType::None);
  Tick();
  ASSERT_TRUE(c.view->isInitialized);
  EXPECT_TRUE(Visible(*c.view));
  EXPECT_TRUE(c.extra->activeSelf());
  EXPECT_EQ(c.view->energyValueText->text(), "3/5");
  EXPECT_EQ(c.view->timerValueText->text(), "03:00");
  EXPECT_EQ(c.view->addFuelImage->sprite(), active);

  // 180 seconds less 30 leaves 150, shown as 02:30.
  Seconds(30.0F, 0.1F);
  EXPECT_EQ(c.view->timerValueText->text(), "02:30");

  // 3 + 2 reaches the maximum of 5, so there is nothing left to count down to: the timer reads MAX
  // and the add picture turns passive.
  energy.RestoreEnergy(2);
  Tick();
  EXPECT_EQ(c.view->energyValueText->text(), "5/5");
  EXPECT_EQ(c.view->timerValueText->text(), "MAX");
  EXPECT_EQ(c.view->addFuelImage->sprite(), passive);
}

TEST_F(EnergyViewTest, TappingOpensThePopUpOnlyBelowTheMaximum) {
  Activate(5);
  Counter c = MakeCounter(ModeType::Career);
  Tick();
  EnergyPopUp* popUp = PopUp();
  ASSERT_NE(popUp, nullptr);

  c.view->button->Press();
  EXPECT_FALSE(popUp->IsActive()) << "full: nothing happens";

  // Brings the energy below 5, so that the next press has an effect. The single event checked at
  // the end is that press, which confirms that the press at full energy reported nothing.
  EXPECT_TRUE(energy.TryUseEnergy(ModeType::Career, ShownedType::Race));
  c.view->button->Press();
  EXPECT_TRUE(popUp->IsActive());
  EXPECT_EQ(popUp->modeType, ModeType::Career);
  const auto events = EnergyEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters, (AnalyticsParameters{{"Source", "Career"}, {"Type", "UserClick"}}));
}

TEST_F(EnergyViewTest, ACounterThatMayNotBeTappedHasNoAddButton) {
  Activate(1);
  Counter c = MakeCounter(ModeType::None, false);
  Tick();
  // The button and picture components are switched off, while the counter itself stays in use.
  EXPECT_FALSE(c.view->button->enabled());
  EXPECT_FALSE(c.view->addFuelImage->enabled());
  c.view->OnClick();  // the handler itself still works when called
  EXPECT_TRUE(PopUp()->IsActive());
  // Hidden again first, so that the pop-up staying closed after the press really shows that a
  // disabled button ignores it.
  PopUp()->Hide();
  c.view->button->Press();
  EXPECT_FALSE(PopUp()->IsActive());
}

TEST_F(EnergyViewTest, VisibilityFollowsTheServiceAndTheMode) {
  struct Case {
    const char* name;
    bool activate;
    ModeType counterMode;
    bool counterShown;
    bool objectsShown;
  };
  // In the last row the two results differ: a counter for a mode without energy hides itself, but
  // the listed objects stay because they depend on the service being active and not on the mode.
  const Case cases[] = {
      {"inactive service", false, ModeType::None, false, false},
      {"active, any mode", true, ModeType::None, true, true},
      {"active, mode with energy", true, ModeType::Career, true, true},
      {"active, mode without energy", true, ModeType::TLE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate(DefaultOptions());
    PrepareApp();
    EnergyService service;
    RemoteConfigService config;
    ServiceLocator::Register<RemoteConfigService>(&config);
    ServiceLocator::Register<EnergyService>(&service);
    // Without these calls the service is registered but inactive, which is the case of the first
    // row.
    if (c.activate) {
      RemoteConfigService::OnComplete().Invoke();
      service.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
    }
    Counter counter = MakeCounter(c.counterMode);
    Tick();
    EXPECT_EQ(Visible(*counter.view), c.counterShown);
    EXPECT_EQ(counter.extra->activeSelf(), c.objectsShown);

    if (!c.activate) {
      // Activating later does not bring a counter back that connected too early.
      RemoteConfigService::OnComplete().Invoke();
      service.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
      // A counter that found an inactive service does not look again, unlike one that found no
      // service at all, as the next test shows.
      Seconds(3.0F);
      EXPECT_FALSE(Visible(*counter.view));
      EXPECT_FALSE(counter.extra->activeSelf());
    }
    service.Dispose();
    config.Dispose();
    ServiceLocator::Clear();
  }
}

TEST_F(EnergyViewTest, ACounterWithoutTheServiceLooksAgainEachCheckTime) {
  Counter c = MakeCounter(ModeType::None);
  // Set before the first frame, so the waiting between two looks uses one second.
  c.view->checktime = 1.0F;
  Tick();
  EXPECT_FALSE(Visible(*c.view));
  EXPECT_FALSE(c.view->isInitialized);
  EXPECT_TRUE(c.view->getServiceRoutine);

  // The looks fall about one second apart, so after 1.5 seconds the next is due at 2. Adding 0.4
  // gives 1.9, which is too early, and another 0.2 gives 2.1, which is past it.
  Seconds(1.5F);
  StoreEnergy(4);
  StartServices();
  CompleteAndRegister();
  Seconds(0.4F);
  EXPECT_FALSE(c.view->isInitialized) << "waits for the next look";
  Seconds(0.2F);
  EXPECT_TRUE(c.view->isInitialized);
  EXPECT_FALSE(c.view->getServiceRoutine);
  EXPECT_TRUE(Visible(*c.view));
  EXPECT_EQ(c.view->energyValueText->text(), "4/5");
}

// ---- the simple display and the cost beside a start button ----

TEST_F(EnergyPopUpTest, TheSimpleViewFollowsChangesAndTheCountdown) {
  Activate(2);
  EnergySimpleView* view = nullptr;
  Build([&] {
    GameObject* go = engine::ui::CreateUIObject("Fuel");
    view = go->AddComponent<EnergySimpleView>();
    view->energyValueText =
        engine::ui::CreateUIObject("Value", go->transform())->AddComponent<engine::ui::TextLabel>();
    view->timerValueText =
        engine::ui::CreateUIObject("Timer", go->transform())->AddComponent<engine::ui::TextLabel>();
  });
  // Read without a frame in between: the view must have filled in both texts by the time Build
  // returns.
  EXPECT_EQ(view->energyValueText->text(), "2/5");
  EXPECT_EQ(view->timerValueText->text(), "03:00");

  // 180 seconds less 10 leaves 170, shown as 02:50.
  Seconds(10.0F, 0.1F);
  EXPECT_EQ(view->timerValueText->text(), "02:50");
  EXPECT_EQ(view->energyValueText->text(), "2/5") << "the value changes only with the energy";

  // Disabled, it still follows the energy; enabling twice does not double anything.
  view->SetEnabled(false);
  // 2 + 3 reaches the maximum. The texts change while the view is disabled, so its subscription
  // must not end with SetEnabled(false).
  energy.RestoreEnergy(3);
  EXPECT_EQ(view->energyValueText->text(), "5/5");
  EXPECT_EQ(view->timerValueText->text(), "MAX");
  view->SetEnabled(true);
  view->SetEnabled(false);
  view->SetEnabled(true);
  // This counts the listeners of the whole event, so a further subscriber on the service would
  // need a new number here.
  EXPECT_EQ(energy.OnEnergyChanged.Count(), 1u);
}

TEST_F(EnergyPopUpTest, TheRaceInfoIsInteractiveOnlyWhenTheEnergyCoversTheCost) {
  // One unit is stored and the mode costs two, so the first view starts out not affordable.
  Activate(1, "", ModeType::Career, 2);
  // The returned pointer stays valid even if the view hides itself at once, because deactivating
  // an object does not destroy it.
  auto make = [&](ModeType mode, bool fromCurrent) {
    EnergyRaceInfoView* view = nullptr;
    Build([&] {
      GameObject* go = engine::ui::CreateUIObject("Cost");
      view = go->AddComponent<EnergyRaceInfoView>();
      view->_targetMode = mode;
      view->_initializeFromCurrentMode = fromCurrent;
      view->_canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
      view->_text =
          engine::ui::CreateUIObject("Text", go->transform())->AddComponent<engine::ui::TextLabel>();
    });
    return view;
  };

  EnergyRaceInfoView* career = make(ModeType::Career, false);
  EXPECT_TRUE(career->gameObject()->activeSelf());
  EXPECT_EQ(career->_canvasGroup->alpha(), 1.0F);
  EXPECT_FALSE(career->_canvasGroup->interactable()) << "energy 1, cost 2";
  EXPECT_EQ(career->_text->text(), "2");

  // 1 + 1 = 2 equals the cost, and equal is enough.
  energy.RestoreEnergy(1);
  EXPECT_TRUE(career->_canvasGroup->interactable()) << "energy 2 covers the cost";
  energy.TryUseEnergy(ModeType::Career, ShownedType::MainMenu);
  EXPECT_FALSE(career->_canvasGroup->interactable()) << "energy 1 again";

  career->gameObject()->SetActive(false);
  // The energy changes while the object is inactive, so the view must show the new state once it
  // is active again.
  energy.RestoreEnergy(1);
  career->gameObject()->SetActive(true);
  EXPECT_TRUE(career->_canvasGroup->interactable());

  // A mode without energy, here through the current mode, hides the element.
  AdditionalParamsService::SetMode(ModeType::TLE);
  // Career is passed as the target but replaced by the current mode, because the second argument
  // is true. SetMode has to run first, since the view takes the mode over as it starts.
  EnergyRaceInfoView* tle = make(ModeType::Career, true);
  EXPECT_EQ(tle->_targetMode, ModeType::TLE);
  // Hidden in two ways: the object is inactive, and its canvas group is transparent and takes no
  // input.
  EXPECT_FALSE(tle->gameObject()->activeSelf());
  EXPECT_EQ(tle->_canvasGroup->alpha(), 0.0F);
  EXPECT_FALSE(tle->_canvasGroup->interactable());
  EXPECT_FALSE(tle->_canvasGroup->blocksRaycasts());
}

TEST_F(EnergyPopUpTest, TheRaceInfoHidesWhileTheServiceIsInactive) {
  // Registers the services without completing the configuration, so the view does find a service,
  // but an inactive one.
  StartServices();
  EnergyRaceInfoView* view = nullptr;
  Build([&] {
    GameObject* go = engine::ui::CreateUIObject("Cost");
    view = go->AddComponent<EnergyRaceInfoView>();
    view->_targetMode = ModeType::Career;
    // The cost label is left unset, so hiding has to work without touching it.
    view->_canvasGroup = go->AddComponent<engine::ui::CanvasGroup>();
  });
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_EQ(view->_canvasGroup->alpha(), 0.0F);
}

}  // namespace
}  // namespace tarn
