/*
 * Checks how EnergyService stores, spends and restores energy as time passes, with the clock
 * pinned by the fixture. A typical test writes a count and a restore time into PlayerPrefs, starts
 * remote configuration, fires its completion event and registers a mode with a cost; the service
 * then credits the elapsed time. Stored values have to be in place before completion fires, or
 * before a reload or focus change asks for them again. Where no section is given, the expected
 * numbers rest on a maximum of 5, 180 seconds per unit and 1 unit per rewarded refill.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/RewardAcceptors.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::PlayerPrefs;

const DateTime kNow(2026, 3, 10, 12, 0, 0, DateTimeKind::Utc);

// Stands in for the real pop-up and records the last Show call. The starting mode and source
// differ from the values the pop-up test expects, so a Show that never happened cannot pass.
class FakePopUp : public engine::Component, public IEnergyPopUp {
 public:
  void SetConfig(const EnergyServiceConfig::EnergyData& c) override { config = c; }
  void Show(ModeType m, ShownedType s) override {
    showing = true;
    mode = m;
    source = s;
    ++shows;
  }
  void Hide() override { showing = false; }
  bool IsShowing() const override { return showing; }

  EnergyServiceConfig::EnergyData config;
  bool showing = false;
  int shows = 0;
  ModeType mode = ModeType::None;
  ShownedType source = ShownedType::MainMenu;
};

// Owns the services under test. ServiceLocator receives raw pointers to them, so they have to live
// as long as the test uses the locator.
class EnergyTest : public test::AppFixture {
 protected:
  EnergyTest() {
    // The time is pinned before anything reads it, so elapsed seconds come out exact.
    engine::Clock::SetNowUtc(kNow);
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
  }
  void TearDown() override {
    // The services are disposed while the application still exists, and the energy service goes
    // before the configuration it was registered with.
    energy.Dispose();
    // Tests that never call StartRemote leave this pointer null.
    if (remote) remote->Dispose();
    AppFixture::TearDown();
  }
  // Remote configuration with this energy section (the authored default without one).
  void StartRemote(const std::string& section = "") {
    if (!section.empty()) PlayerPrefs::SetString("EnergyServiceConfig", section);
    // The section is written before this object is made, so it is already stored when completion
    // is fired.
    remote = std::make_unique<RemoteConfigService>();
    ServiceLocator::Register<RemoteConfigService>(remote.get());
    ServiceLocator::Register<EnergyService>(&energy);
  }
  // The event is static, so it can be fired with no fixture-owned configuration service, as two of
  // the tests do.
  void CompleteRemote() { RemoteConfigService::OnComplete().Invoke(); }
  // Brings the service to the active state with a cost of 1 per run. Here completion comes before
  // the mode; InactiveUntilSettingsAndAModeArrive uses the reverse order and also ends up active.
  void Activate(const std::string& section = "") {
    StartRemote(section);
    CompleteRemote();
    energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
  }
  // Call this before Activate or ReloadFromPrefs. The stored text holds whole seconds, so
  // fractions in secondsAgo would not survive.
  void Store(int current, double secondsAgo) {
    PlayerPrefs::SetInt("CurrentEnergy", current);
    PlayerPrefs::SetString("LastRestoreTime", EnergyService::FormatRestoreTime(kNow.AddSeconds(-secondsAgo)));
  }
  static DateTime StoredTime() {
    return EnergyService::ParseRestoreTime(PlayerPrefs::GetString("LastRestoreTime")).value();
  }

  std::unique_ptr<RemoteConfigService> remote;
  EnergyService energy;
};

TEST_F(EnergyTest, TheRestoreTimeIsInvariantUtcText) {
  EXPECT_EQ(EnergyService::FormatRestoreTime(DateTime(2026, 1, 2, 3, 4, 5, DateTimeKind::Utc)),
            "2026-01-02T03:04:05Z");
  EXPECT_EQ(EnergyService::ParseRestoreTime("2026-01-02T03:04:05Z"),
            DateTime(2026, 1, 2, 3, 4, 5, DateTimeKind::Utc));
  // A space in place of the T, a missing Z, a regional format and empty text are each refused, not
  // read as some other time.
  for (const char* other : {"01/02/2026 03:04:05", "2026-01-02 03:04:05", "2026-01-02T03:04:05", ""})
    EXPECT_FALSE(EnergyService::ParseRestoreTime(other).has_value()) << other;
}

TEST_F(EnergyTest, CatchUpAddsWholePeriodsAndCarriesThePartOne) {
  // 400 s holds two periods of 180 s, so 2 becomes 4. The remaining 40 s are kept by storing a
  // time 40 s in the past, which leaves 140 s, shown as 02:20.
  Store(2, 400);
  Activate();
  EXPECT_EQ(energy.CurrentEnergy(), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentEnergy"), 4);
  EXPECT_EQ(StoredTime(), kNow.AddSeconds(-40));
  // A second store opened on the same folder sees what was written out, not just the values
  // PlayerPrefs holds in memory.
  EXPECT_EQ(engine::PreferenceStore(dataPath()).GetInt("CurrentEnergy"), 4) << "flushed";
  EXPECT_TRUE(std::regex_match(PlayerPrefs::GetString("LastRestoreTime"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_TRUE(energy.isRestoring());
  EXPECT_EQ(energy.StringTimeText(), "02:20");
}

TEST_F(EnergyTest, RecomputationCases) {
  // An absent energy or time means the key is not written at all, which differs from storing 0 or
  // empty text. timeWritten tells whether the stored time must change.
  struct Case {
    const char* name;
    std::optional<int> energy;
    std::optional<std::string> time;
    int expected;
    bool timeWritten;
  };
  // 1000 s is five whole periods, so 1 would reach 6 and is held at 5.
  const std::string ago1000 = EnergyService::FormatRestoreTime(kNow.AddSeconds(-1000));
  const std::string ahead = EnergyService::FormatRestoreTime(kNow.AddSeconds(500));
  const Case cases[] = {
      {"absent means full", std::nullopt, std::nullopt, 5, false},
      {"above the maximum stays", 7, ago1000, 7, false},
      {"catch-up stops at the maximum", 1, ago1000, 5, true},
      {"a clock set back adds nothing", 1, ahead, 1, false},
      {"no time: counted from now", 1, std::nullopt, 1, false},
      {"a culture's format counts as now", 1, std::string("03/10/2026 11:00:00"), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recreating the application means the clock, the remote client and the ServiceResources
    // object have to be set up again for this case.
    Recreate(DefaultOptions());
    PlayerPrefs::DeleteAll();  // the same data folder: start each case empty
    engine::Clock::SetNowUtc(kNow);
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>()->ConfigData =
        RemoteConfigData::Load();
    // A missing key has to compare equal to empty text here, so a case without a time can show
    // that none was written.
    const std::string before = c.time.value_or("");
    if (c.energy) PlayerPrefs::SetInt("CurrentEnergy", *c.energy);
    if (c.time) PlayerPrefs::SetString("LastRestoreTime", *c.time);
    // Local services give each case a fresh state; the fixture's own energy service is not
    // registered in this test.
    EnergyService service;
    RemoteConfigService config;
    ServiceLocator::Register<RemoteConfigService>(&config);
    ServiceLocator::Register<EnergyService>(&service);
    CompleteRemote();
    service.RegisterModeSettings(ModeType::TLE, std::make_shared<BaseModeEnergySettings>(1));
    EXPECT_EQ(service.CurrentEnergy(), c.expected);
    EXPECT_EQ(PlayerPrefs::GetString("LastRestoreTime") != before, c.timeWritten);
    // Both are disposed before they leave scope, so the next case's completion event does not meet
    // services from this one.
    service.Dispose();
    config.Dispose();
  }
}

TEST_F(EnergyTest, InactiveUntilSettingsAndAModeArrive) {
  StartRemote();
  energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(3));
  EXPECT_FALSE(energy.IsActive());
  EXPECT_FALSE(energy.IsEnabledInMode(ModeType::Career)) << "still pending";
  // While inactive the service lets the run go ahead without charging, so late configuration does
  // not block play.
  EXPECT_TRUE(energy.TrySpendEnergyIfRequired(ModeType::Career, ShownedType::Race));
  // A refill in this state is dropped: it is neither stored nor added later, as the count is 5
  // after activation.
  energy.RestoreEnergy(2);
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentEnergy"));

  CompleteRemote();
  EXPECT_TRUE(energy.IsActive());
  std::shared_ptr<IModeEnergySettings> settings;
  ASSERT_TRUE(energy.TryGetModeSettings(ModeType::Career, settings));
  EXPECT_EQ(settings->CostPerRun(), 3);
  EXPECT_EQ(energy.CurrentEnergy(), 5);
  EXPECT_EQ(energy.StringTimeText(), "MAX");
  EXPECT_FALSE(energy.isRestoring());

  energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
  energy.TryGetModeSettings(ModeType::Career, settings);
  EXPECT_EQ(settings->CostPerRun(), 3) << "the first registration wins";
  EXPECT_TRUE(energy.TrySpendEnergyIfRequired(ModeType::Chase, ShownedType::Race)) << "a mode without cost";
  EXPECT_EQ(energy.CurrentEnergy(), 5);
}

TEST_F(EnergyTest, NoValidSectionKeepsItInactive) {
  // The text lacks its closing brace, so it is not valid JSON.
  StartRemote(R"({"broken")");
  // Completion then fires with no configuration service registered. TearDown disposes the same
  // object again, so Dispose has to accept a second call.
  remote->Dispose();
  ServiceLocator::Unregister<RemoteConfigService>();
  CompleteRemote();
  energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
  EXPECT_FALSE(energy.IsActive());
  EXPECT_TRUE(log().Contains("Remote config EnergyConfig not valid"));
}

TEST_F(EnergyTest, OutOfRangeSettingsAreClamped) {
  // The maximum and the period are raised to 1, which keeps the period usable as a divisor, while
  // the refill may be 0. The warning must appear exactly once and quote the values as they were
  // before clamping.
  Activate(R"({"energyConfig_cfg":{"MaxEnergy":0,"EnergyRestoreTimeSeconds":-5,"ADSRestore":-1}})");
  EXPECT_EQ(energy.energyConfig().MaxEnergy, 1);
  EXPECT_EQ(energy.energyConfig().EnergyRestoreTimeSeconds, 1);
  EXPECT_EQ(energy.energyConfig().ADSRestore, 0);
  EXPECT_EQ(
      log().Count(
          "[Service: EnergyService]: Energy config out of range (max 0, restore -5 s, ads -1), clamped"),
      1u);
}

TEST_F(EnergyTest, SpendingStartsTheClockAndTheLoopRefills) {
  Activate();
  int changes = 0;
  auto sub = energy.OnEnergyChanged.Subscribe([&] { ++changes; });
  // Leaving the maximum starts a new period at the present time: 5 - 2 = 3, with the full 180 s to
  // wait.
  EXPECT_TRUE(energy.TryUseEnergy(2, ModeType::Career, ShownedType::Race));
  EXPECT_EQ(energy.CurrentEnergy(), 3);
  EXPECT_EQ(StoredTime(), kNow);
  EXPECT_TRUE(energy.isRestoring());
  EXPECT_EQ(energy.StringTimeText(), "03:00");
  EXPECT_EQ(changes, 1);

  Seconds(60.0F, 0.1F);
  EXPECT_EQ(energy.StringTimeText(), "02:00");
  // This reaches 181 s, just past the first period. The stored time is kNow + 180 s, the period's
  // end and not the moment of the tick, so late ticks do not add up to drift.
  Seconds(121.0F, 0.1F);
  EXPECT_EQ(energy.CurrentEnergy(), 4);
  EXPECT_EQ(StoredTime(), kNow.AddSeconds(180));
  Seconds(180.0F, 0.5F);
  EXPECT_EQ(energy.CurrentEnergy(), 5);
  EXPECT_EQ(energy.StringTimeText(), "MAX");
  EXPECT_FALSE(energy.isRestoring());
  // One change for the spend and one for each of the two refills.
  EXPECT_EQ(changes, 3);
}

TEST_F(EnergyTest, AnHourIsNotShownInTheCountdown) {
  // 3700 s is 1 h 1 min 40 s; the text keeps minutes and seconds and drops the hour.
  Activate(R"({"energyConfig_cfg":{"MaxEnergy":5,"EnergyRestoreTimeSeconds":3700,"ADSRestore":1}})");
  energy.TryUseEnergy(ModeType::Career, ShownedType::Race);
  EXPECT_EQ(energy.StringTimeText(), "01:40");
}

TEST_F(EnergyTest, NotEnoughEnergyOpensThePopUp) {
  // The template is registered before activation, so it is there whenever the service builds its
  // pop-up.
  engine::Resources::RegisterTemplate(std::string(EnergyService::_energyPopupPath), [] {
    auto* go = engine::GameObject::Create("[EnergyPopUp]");
    go->AddComponent<FakePopUp>();
    return go;
  });
  // 10 s is less than a period, so catch-up leaves 0 and a run costing 1 cannot be paid.
  Store(0, 10);
  Activate();
  auto* popUp = dynamic_cast<FakePopUp*>(energy.EnergyPopUp());
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->config.MaxEnergy, 5);

  EXPECT_FALSE(energy.TrySpendEnergyIfRequired(ModeType::Career, ShownedType::GameOverPanel));
  EXPECT_EQ(popUp->shows, 1);
  EXPECT_EQ(popUp->mode, ModeType::Career);
  EXPECT_EQ(popUp->source, ShownedType::GameOverPanel);
  EXPECT_EQ(energy.CurrentEnergy(), 0);

  // The rewarded refill adds 1 and also closes the pop-up that the refused spend opened.
  energy.RestoreEnergyForRewarded();
  EXPECT_EQ(energy.CurrentEnergy(), 1);
  EXPECT_FALSE(popUp->showing);
}

TEST_F(EnergyTest, AMissingPopUpTemplateIsLogged) {
  Activate();
  EXPECT_EQ(energy.EnergyPopUp(), nullptr);
  // Comparing the whole list proves that this is the sole error, logged once.
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "[Service: EnergyService]: Energy pop-up template not found at Energy/[EnergyPopUp]"});
  EXPECT_TRUE(energy.IsActive());
}

TEST_F(EnergyTest, RefillingMayPassTheMaximumButNotStartFromIt) {
  Store(4, 0);
  Activate();
  // The maximum is checked before adding, not after: 4 is below 5, so all 3 are added and give 7.
  // From 7 the next refill is refused.
  energy.RestoreEnergy(3);
  EXPECT_EQ(energy.CurrentEnergy(), 7);
  EXPECT_EQ(energy.StringTimeText(), "MAX");
  EXPECT_FALSE(energy.isRestoring());
  energy.RestoreEnergy(1);
  EXPECT_EQ(energy.CurrentEnergy(), 7) << "full: nothing";

  const DateTime before = energy.lastRestoreTime();
  // Time moves on first, so a restore time rewritten by the spend would differ from the saved one.
  Seconds(5.0F);
  EXPECT_TRUE(energy.TryUseEnergy(ModeType::Career, ShownedType::Race));
  EXPECT_EQ(energy.lastRestoreTime(), before) << "above the maximum the clock is left";
  EXPECT_EQ(energy.CurrentEnergy(), 6);
}

TEST_F(EnergyTest, AFuelRewardRestoresThatMuch) {
  FuelRewardAcceptor acceptor;
  const FuelReward fuel(2);
  StartRemote();
  acceptor.Accept(&fuel);  // inactive: nothing
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentEnergy"));
  // Written before completion so that activation starts from 1; the reward of 2 then gives 3.
  Store(1, 0);
  CompleteRemote();
  energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
  acceptor.Accept(&fuel);
  EXPECT_EQ(energy.CurrentEnergy(), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentEnergy"), 3);
}

TEST_F(EnergyTest, FocusLossStopsTheLoopAndRegainCatchesUp) {
  Store(1, 0);
  Activate();
  energy.OnApplicationFocusChanged(false);
  EXPECT_FALSE(energy.isRestoring());
  // The clock runs on for 400 s without the loop. On return two whole periods are credited at
  // once, so 1 becomes 3.
  Seconds(400.0F, 1.0F);
  EXPECT_EQ(energy.CurrentEnergy(), 1) << "no refill while away";
  energy.OnApplicationFocusChanged(true);
  EXPECT_EQ(energy.CurrentEnergy(), 3);
  EXPECT_TRUE(energy.isRestoring());
}

TEST_F(EnergyTest, ReloadReadsWhatTheCloudWrote) {
  Activate();
  int changes = 0;
  auto sub = energy.OnEnergyChanged.Subscribe([&] { ++changes; });
  // Overwrites the stored values behind the active service, which held 5; the reload must adopt 2,
  // report one change and start restoring.
  Store(2, 0);
  energy.ReloadFromPrefs();
  EXPECT_EQ(energy.CurrentEnergy(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(energy.isRestoring());
}

}  // namespace
}  // namespace tarn
