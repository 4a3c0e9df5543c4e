/*
 * Raises the catalogue's events through FirebaseAnalytic with the gate already open, then compares
 * the name, the values and the order of the parameters that reach a fake client. Many values come
 * from counters that earlier calls leave in the preferences, such as launches, runs per track and
 * funnel steps, so the order of calls within a test matters. FirstOpen and NewUser stand for
 * start-up and come before the funnel events, which are accepted only in the first launch and, for
 * the numbered funnel, only until the first run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using platform::AnalyticsParameter;
using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;

// The catalogue with the gate open, so each event reaches the fake client at once.
class AnalyticsCatalogueTest : public test::AppFixture {
 protected:
  AnalyticsCatalogueTest() { Open(); }

  // Each call installs a new fake, so after NextLaunch the recorded events belong to the new
  // launch alone. The gate is answered last, when the client is in place and the dispatcher has
  // started.
  void Open() {
    fake = std::make_shared<FakeAnalyticsClient>();
    FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
  }
  // A new launch on the same store, counted as start-up counts it.
  void NextLaunch() {
    // The preferences survive Restart, but the dispatcher and the gate have to be set up again
    // before the start-up calls are counted.
    Restart();
    Open();
    FirebaseAnalytic::FirstOpen();
    FirebaseAnalytic::NewUser();
  }

  // Returns copies in the order of sending, so a list taken earlier does not grow when more events
  // are raised.
  std::vector<FakeAnalyticsClient::Event> Named(const std::string& name) const {
    std::vector<FakeAnalyticsClient::Event> out;
    for (const auto& e : fake->events())
      if (e.name == name) out.push_back(e);
    return out;
  }
  // Returns the parameters of the single event with this name. With no such event, several of
  // them, or one without parameters, it returns an empty list instead of reading a missing value.
  // The size check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
  // value.
  AnalyticsParameters Only(const std::string& name) const {
    const auto events = Named(name);
    EXPECT_EQ(events.size(), 1u) << name;
    if (events.size() != 1 || !events[0].parameters) return {};
    return *events[0].parameters;
  }

  std::shared_ptr<FakeAnalyticsClient> fake;
};

TEST_F(AnalyticsCatalogueTest, FirstOpenMarksTheFirstLaunchAndLaterOnes) {
  EXPECT_FALSE(PlayerPrefs::HasKey("FirstOpen"));
  FirebaseAnalytic::FirstOpen();
  // The default of -1 tells a stored 0 from a missing key. The value is 0 during the first launch
  // and 1 in later ones, so a missing key, 0 and 1 are three different states.
  EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen", -1), 0);
  FirebaseAnalytic::NewUser();
  EXPECT_EQ(PlayerPrefs::GetInt("TotalSessionCount"), 1);
  NextLaunch();
  // The second launch turns the 0 into 1, and the third leaves it there, while the session count
  // goes on rising: 1, 2, 3.
  EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalSessionCount"), 2);
  NextLaunch();
  EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalSessionCount"), 3);
}

TEST_F(AnalyticsCatalogueTest, TheFirstSessionFunnelCountsOnlyDuringTheFirstLaunchBeforeAnyRun) {
  // FirstOpen stores the 0 that marks this launch as the first; the funnel is open on that ground.
  FirebaseAnalytic::FirstOpen();
  FirebaseAnalytic::NewUser();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::MainMenuOpen);
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::TuningBuy);
  const auto funnel = Named("FirstSessionEvent");
  ASSERT_EQ(funnel.size(), 2u);
  // The category is derived from the step, not passed in. ActionNumber is the running number of
  // funnel steps sent in this install, whatever the step: MainMenuOpen gets 1 because it came
  // first, TuningBuy gets 2.
  EXPECT_EQ(*funnel[0].parameters,
            (AnalyticsParameters{{"Category", "Nickname"}, {"Action", "MainMenuOpen"}, {"ActionNumber", 1}}));
  EXPECT_EQ(*funnel[1].parameters,
            (AnalyticsParameters{{"Category", "Tuning"}, {"Action", "TuningBuy"}, {"ActionNumber", 2}}));

  // The first run closes the funnel for good.
  FirebaseAnalytic::MimiGameStart(TraceName::Free, ModeType::Offline, InviteInRoomType::Create, "Rio", 1);
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::SettingsOpen);
  // The refused step neither reaches the client nor uses up a number, so the stored counter stays
  // at 2.
  EXPECT_EQ(Named("FirstSessionEvent").size(), 2u);
  EXPECT_EQ(PlayerPrefs::GetInt("FirstSessionEvent"), 2);
}

TEST_F(AnalyticsCatalogueTest, TheFirstSessionFunnelIsClosedInTheSecondLaunch) {
  FirebaseAnalytic::FirstOpen();
  FirebaseAnalytic::NewUser();
  NextLaunch();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::MainMenuOpen);
  FirebaseAnalytic::NewFirstEvent(FirstSession::MainMenuOpen);
  // The fake was replaced by NextLaunch, so this covers the second launch only. Both kinds of
  // funnel event, the numbered one and the one-time one, are refused there.
  EXPECT_TRUE(fake->events().empty());
  // No step was sent in the first launch either, so the key would exist only if a refused step had
  // been counted.
  EXPECT_FALSE(PlayerPrefs::HasKey("FirstSessionEvent"));
}

TEST_F(AnalyticsCatalogueTest, AOneTimeFunnelStepIsSentOncePerInstall) {
  FirebaseAnalytic::FirstOpen();
  FirebaseAnalytic::NewFirstEvent(FirstSession::C_CreateOffline);
  FirebaseAnalytic::NewFirstEvent(FirstSession::C_CreateOffline);
  FirebaseAnalytic::NewFirstEvent(FirstSession::Start_Video);
  // Each step is remembered under a key of its own name. The second C_CreateOffline finds its key
  // set and is swallowed, while Start_Video has another key and still goes out.
  EXPECT_EQ(fake->eventNames(), (std::vector<std::string>{"C_CreateOffline", "Start_Video"}));
  // One-time steps are told apart by event name alone and carry no parameter list at all.
  EXPECT_FALSE(fake->events()[0].parameters.has_value());
  EXPECT_EQ(PlayerPrefs::GetInt("C_CreateOffline"), 1);
}

TEST_F(AnalyticsCatalogueTest, MoneyTotalsRunPerDirectionAndRaiseTheEarningEvents) {
  std::vector<std::string> earned;
  // The two subscribers write into one list with different prefixes, so the list shows which event
  // fired and also in what order.
  auto all = FirebaseAnalytic::OnMoneyEarned().Subscribe([&](AddMoneyType type, int amount) {
    earned.push_back("all " + ToString(type) + " " + std::to_string(amount));
  });
  auto play = FirebaseAnalytic::OnGameplayMoneyEarned().Subscribe([&](AddMoneyType type, int amount) {
    earned.push_back("play " + ToString(type) + " " + std::to_string(amount));
  });

  FirebaseAnalytic::MoreMoney(AddMoneyType::Career, 100);
  // The last argument, false, keeps this amount out of the gameplay event. It still counts in the
  // running total and in the general event.
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, 250, false);
  FirebaseAnalytic::LessMoney(SpentMoneyType::BuyCar, 30);

  const auto more = Named("MoreMoney");
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(*more[0].parameters,
            (AnalyticsParameters{{"Source", "Career"}, {"BalanceDifference", 100}, {"TotalBalance", 100}}));
  // The total includes the amount being reported: 100 + 250 = 350. The source does not matter,
  // Career and InGame add to the same sum.
  EXPECT_EQ(*more[1].parameters,
            (AnalyticsParameters{{"Source", "InGame"}, {"BalanceDifference", 250}, {"TotalBalance", 350}}));
  // Spending has a total of its own that starts from zero. It reports 30, not the 320 that would
  // be left of the 350 earned.
  EXPECT_EQ(Only("LessMoney"),
            (AnalyticsParameters{{"Source", "BuyCar"}, {"BalanceDifference", 30}, {"TotalBalance", 30}}));
  // For one earning the general event fires before the gameplay event. Spending raises neither, so
  // three entries come from three money calls.
  EXPECT_EQ(earned, (std::vector<std::string>{"all Career 100", "play Career 100", "all InGame 250"}));
}

TEST_F(AnalyticsCatalogueTest, RunStartAndFinishReportTheCounters) {
  // NewUser is not run in this test, so the session count is set by hand. Both the start and the
  // finish event report this stored 4.
  PlayerPrefs::SetInt("TotalSessionCount", 4);
  FirebaseAnalytic::MimiGameStart(TraceName::Snow, ModeType::Career, InviteInRoomType::Career, "Rio", 3);
  FirebaseAnalytic::MimiGameStart(TraceName::Snow, ModeType::Career, InviteInRoomType::Career, "Rio", 4);
  FirebaseAnalytic::MimiGameStart(TraceName::Miami, ModeType::Race, InviteInRoomType::Joined, "BMWM3", 1);
  // Finishing moves no counter. It reports the ones left by the three starts: 2 runs on Snow and 3
  // runs in all.
  FirebaseAnalytic::MiniGameFinish(TraceName::Snow, 1200, FinishedType::Completed, "None", ModeType::Career,
                                   "Rio", 2, 4, 59.9f, 7);

  const auto starts = Named("MiniGameStart");
  ASSERT_EQ(starts.size(), 3u);
  // The second start is the second run on Snow and the second overall, so both numbers are 2.
  // Level is sent as a number here, whereas the finish event sends it as text.
  EXPECT_EQ(*starts[1].parameters, (AnalyticsParameters{{"NameTrack", "Snow"},
                                                        {"ActivityMode", "Career"},
                                                        {"TrackSessionNumber", 2},
                                                        {"TotalSessionNumber", 2},
                                                        {"TotalSessionCount", 4},
                                                        {"Source", "Career"},
                                                        {"NameCar", "Rio"},
                                                        {"Level", 4}}));
  // Index 2 is TrackSessionNumber. Miami begins at 1 although this is the third run overall,
  // because each track is counted under its own key.
  EXPECT_EQ((*starts[2].parameters)[2], AnalyticsParameter("TrackSessionNumber", 1));
  EXPECT_EQ(FirebaseAnalytic::GetTotalSessionNumber(), 3);
  // The key is the track name followed by Count.
  EXPECT_EQ(PlayerPrefs::GetInt("SnowCount"), 2);

  // The time is cut to whole seconds, not rounded: 59.9 becomes 59. Camera, Level and TLEitems
  // arrive as the texts "2", "4" and "7"; a comparison with plain numbers would fail.
  EXPECT_EQ(Only("MiniGameFinish"), (AnalyticsParameters{{"NameTrack", "Snow"},
                                                         {"AllTime", 59},
                                                         {"RaceEarnings", 1200},
                                                         {"TrackSessionNumber", 2},
                                                         {"TotalSessionNumber", 3},
                                                         {"TotalSessionCount", 4},
                                                         {"Source", "Completed"},
                                                         {"Messenger", "None"},
                                                         {"ActivityMode", "Career"},
                                                         {"NameCar", "Rio"},
                                                         {"Camera", "2"},
                                                         {"Level", "4"},
                                                         {"TLEitems", "7"}}));
}

TEST_F(AnalyticsCatalogueTest, EventRewardsAndEnergyFollowTheirRules) {
  FirebaseAnalytic::TLERewards(TLERewardsType::Car, TLEType::Halloween, 500);
  FirebaseAnalytic::TLERewards(TLERewardsType::Coins, TLEType::Christmas, 500);
  // A mode of None sends nothing. That is why Only finds a single Energy_menu_open below, the one
  // raised for TLE.
  FirebaseAnalytic::EnergyMenuOpen(ModeType::None, EnergyShowType::Auto);
  FirebaseAnalytic::EnergyMenuOpen(ModeType::TLE, EnergyShowType::UserClick);

  const auto rewards = Named("TLE_rewards");
  ASSERT_EQ(rewards.size(), 2u);
  // A car reward reports Number 0 whatever amount was passed, here 500. Coins keep their amount,
  // as the second event shows.
  EXPECT_EQ(*rewards[0].parameters,
            (AnalyticsParameters{{"Type", "Car"}, {"TLE_type", "Halloween"}, {"Number", 0}}));
  EXPECT_EQ((*rewards[1].parameters)[2], AnalyticsParameter("Number", 500));
  EXPECT_EQ(Only("Energy_menu_open"), (AnalyticsParameters{{"Source", "TLE"}, {"Type", "UserClick"}}));
}

TEST_F(AnalyticsCatalogueTest, TheSmallerEventsCarryTheirParametersInOrder) {
  // The raise member is a plain function pointer, so the lambdas in the table must not capture
  // anything; each one spells out its own arguments.
  struct Case {
    const char* name;
    void (*raise)();
    AnalyticsParameters parameters;
  };
  const std::vector<Case> cases = {
      {"OpenContent",
       [] { FirebaseAnalytic::OpenContent("Rio", CarContentAction::EventRevard); },
       {{"ModelCar", "Rio"}, {"Action", "EventRevard"}}},
      {"Tuning_purchase",
       [] { FirebaseAnalytic::TuningPurchase("Rio", AnalyticTuningPart::Back_Spoiler, 900); },
       {{"ModelCar", "Rio"}, {"Category", "Back_Spoiler"}, {"CurrencyAmount", 900}}},
      {"Interstitial_trigger",
       [] { FirebaseAnalytic::InterstitialTrigger(false, InterstitialTriggerType::restart_from_pause); },
       {{"Shown", "false"}, {"Source", "restart_from_pause"}}},
      {"TLE_menu_open",
       [] { FirebaseAnalytic::TLEMenuOpen(TLESourceType::Car_button); },
       {{"Source", "Car_button"}}},
      {"TLE_event_menu_close",
       [] { FirebaseAnalytic::TLEPopUpClose(TLEPopUpCloseType::Back); },
       {{"Source", "Back"}}},
      {"TLE_points_earn",
       [] { FirebaseAnalytic::TLEPointsEarn(TLEPointEarnType::ResultScreen, TLEType::RetroWave, 12); },
       {{"Source", "ResultScreen"}, {"TLE_type", "RetroWave"}, {"Number", 12}}},
      {"Energy_menu_close",
       [] { FirebaseAnalytic::EnergyMenuClose(EnergyClickEventType::Close, ModeType::Career); },
       {{"Action", "Close"}, {"Source", "Career"}}},
      {"Hunting_Finish",
       [] {
         // The parameters do not follow the argument order: the car comes first in the call but
         // third in the event, after the difficulty and the track.
         FirebaseAnalytic::HuntingFinish("E36", TraceName::NightTokyo, 2,
                                         HuntingAnalytic::HuntingFinishVariant::Loose);
       },
       {{"Difficulty", 2}, {"NameTrack", "NightTokyo"}, {"NameCar", "E36"}, {"Result", "Loose"}}},
      {"GarageTutorial",
       [] { FirebaseAnalytic::GarageTutorial("show_step_1"); },
       {{"Action", "show_step_1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, an event sent by an earlier case could stand in for the one under test,
    // and Only relies on finding exactly one.
    fake->ClearRecords();
    c.raise();
    EXPECT_EQ(Only(c.name), c.parameters);
  }

  fake->ClearRecords();
  FirebaseAnalytic::ErrorFetchRemote();
  FirebaseAnalytic::DroneLaunch();
  FirebaseAnalytic::TLEMenuClose();
  // CoinXbutton and DailyReward send nothing, whatever their arguments. Five calls therefore leave
  // three names in the list.
  FirebaseAnalytic::CoinXbutton(3);
  FirebaseAnalytic::DailyReward(2, "claim", "menu");
  EXPECT_EQ(fake->eventNames(),
            (std::vector<std::string>{"FetchRemoteError", "DroneLaunch", "TLE_menu_close"}));
  // These events have no parameter list, which the fake records differently from an empty one.
  for (const auto& e : fake->events()) EXPECT_FALSE(e.parameters.has_value());
}

TEST_F(AnalyticsCatalogueTest, DeviceParametersAreLoggedDirectlyAndReportWhetherTheyWere) {
  // Unlike the other events here, this call returns whether the client took the event, so a caller
  // can act on a failure.
  EXPECT_TRUE(FirebaseAnalytic::DeviceParams(4096, "arm64", 8, 1024, "2400x1080"));
  EXPECT_EQ(Only("device_parameters"), (AnalyticsParameters{{"ram_mb", 4096},
                                                            {"cpu", "arm64"},
                                                            {"cpu_cores", 8},
                                                            {"gpu_mem_mb", 1024},
                                                            {"resolution", "2400x1080"}}));
  // From here on the fake throws on each log call. The exception must not escape from
  // DeviceParams; it turns into the false result.
  fake->logThrows = "down";
  EXPECT_FALSE(FirebaseAnalytic::DeviceParams(4096, "arm64", 8, 1024, "2400x1080"));
}

TEST_F(AnalyticsCatalogueTest, EveryFunnelTypeHasItsCategory) {
  using T = FirstSessionEventType;
  using C = FirstSessionCategory;
  // One step stands for each category, so a new category needs a row here. The last three rows are
  // casts that must fall back to None: a number inside the range of steps, one further up and a
  // negative one.
  const std::vector<std::pair<T, C>> table = {
      {T::StartVideo, C::OnPreviewScene},
      {T::ChangeNameClick, C::Nickname},
      {T::InterstitialClosed, C::ADS},
      {T::TuningInterAfterClosing, C::Tuning},
      {T::SettingsTelegramPanelClose, C::Settings},
      {T::GaragePreviewSkip, C::Garage},
      {T::CareerClose, C::Career},
      {T::TLEPlay, C::TLE},
      {T::PlayMenuCompetitive, C::PlayMenu},
      {T::ConnectionFailClose, C::InternetConnection},
      {T::IOSTermsOfUse, C::IOSButtons},
      {T::ModeSelectionChangeMap, C::ModeSelection},
      {T::MutiplayerCreateMap, C::Multiplayer},
      {T::SevenDayClose, C::SevenDaysReward},
      {T::GadsmeTransition, C::Gadsme},
      {T::RateUsTransitionClick, C::RateUs},
      {T::OnApplicationOuit, C::OnApllicationKeys},
      {T::None, C::None},
      {static_cast<T>(7), C::None},
      {static_cast<T>(93), C::None},
      {static_cast<T>(-1), C::None},
  };
  for (const auto& [type, category] : table) {
    SCOPED_TRACE(ToString(type));
    EXPECT_EQ(FirebaseAnalytic::GetFirstSessionCategory(type), category);
  }
  // A value without a name prints as its number, which also keeps the trace above readable for the
  // cast rows.
  EXPECT_EQ(ToString(static_cast<T>(7)), "7");
  EXPECT_EQ(ToString(AddMoneyType::SevenDaysReward), "SevenDaysReward");
}

}  // namespace
}  // namespace tarn
