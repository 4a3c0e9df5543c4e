/*
 * Checks how the daily quests come about: an event schedule and an authored catalogue are
 * converted into dated quests, and a context that lives for the whole run builds its quest model
 * from them. The conversion cases call the static function with a set clock and compare readable
 * lines. The context cases then follow the real route, where remote configuration completes, the
 * context builds once and subscribers are told. The last two boot the whole game to see whether
 * the weekly events or the quests take over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameInstall.h"
#include "game/base/GameSections.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/events/TleService.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/quests/DailyQuestModel.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::DateTimeKind;

// "ID start-end goal reward bonus quest": every field the conversion writes.
std::vector<std::string> Describe(const std::vector<DailyQuestConfigSE>& configs) {
  std::vector<std::string> lines;
  lines.reserve(configs.size());
  // One text line per quest makes a failed comparison show every field, for example 2
  // 08.03.2025-15.03.2025 g5 r12 bSakura_Spirit qSakuraSpirit.
  for (const DailyQuestConfigSE& c : configs)
    lines.push_back(std::to_string(c.ID) + " " + c.startDate + "-" + c.endDate + " g" +
                    std::to_string(c.GoalProgress) + " r" + std::to_string(c.rewardID) + " b" +
                    std::string(ToString(c.BonusType)) + " q" + std::string(ToString(c.QuestType)));
  return lines;
}

DailyQuestConfigSE Config(int id, int reward, BonusType bonus, QuestType quest) {
  DailyQuestConfigSE c;
  c.ID = id;
  // The authored goal is 100 plus the id, so it cannot be confused with the event's goal: id 2
  // shows g102 when left as authored and g5 once scheduled.
  c.GoalProgress = 100 + id;
  c.startDate = "01.01.2025";
  c.endDate = "31.12.2025";
  c.rewardID = reward;
  c.BonusType = bonus;
  c.QuestType = quest;
  return c;
}

// The authored catalogue of the cases: ids 1 and 2 are scheduled remotely, 9 is not,
// and a second entry of id 1 must not lend its reward.
std::vector<DailyQuestConfigSE> Catalogue() {
  return {Config(1, 11, BonusType::Pumpkin, QuestType::Halloween),
          Config(2, 12, BonusType::Sakura_Spirit, QuestType::SakuraSpirit),
          Config(1, 99, BonusType::ChristmasMain, QuestType::ChristmasMain),
          Config(9, 19, BonusType::ChristmasTree, QuestType::ChristmasTree)};
}

// E1, E2, E3 in order; id 3 has no catalogue entry, and id 2 is listed three times
// so that only its first enabled entry counts.
EventData Schedule() {
  EventData data;
  // Seven days without a gap, counted from 1 March, give id 1 the 1st to the 8th, id 2 the 8th to
  // the 15th and id 3 the 15th to the 22nd. A window's end date is the next one's start, so the
  // end day itself no longer belongs to it.
  data.EventDays = 7;
  data.OffsetDays = 0;
  data.CycleEvents = true;
  data.StartDate = "01.03.2025";
  data.EventOrder = {1, 2, 3};
  data.Events = {{1, true, 10}, {2, false, 1}, {2, true, 5}, {3, true, 3}, {2, true, 99}};
  return data;
}

const std::string kE1 = "1 ", kE2 = "2 ", kE3 = "3 ";
// In these endings the goal comes from the event, while reward and kinds come from the first
// catalogue entry with that id. Id 3 has no such entry and falls back to reward 0 and None.
const std::string kHalloween = " g10 r11 bPumpkin qHalloween";
const std::string kSakura = " g5 r12 bSakura_Spirit qSakuraSpirit";
const std::string kUnknown = " g3 r0 bNone qNone";
const std::string kUndated2 = "2 01.01.2025-31.12.2025 g102 r12 bSakura_Spirit qSakuraSpirit";
const std::string kUndated9 = "9 01.01.2025-31.12.2025 g109 r19 bChristmasTree qChristmasTree";

class ConvertEventsTest : public test::AppFixture {};

TEST_F(ConvertEventsTest, TheScheduleBecomesDatedQuestsAfterTheOtherCatalogueEntries) {
  struct Case {
    const char* name;
    // Each edit changes a fresh copy of the schedule, so a case states only how it differs from
    // the usual one.
    void (*edit)(EventData&);
    DateTime utcNow;
    int offsetMinutes;
    // Catalogue entries that are not scheduled come first and keep their authored dates; the
    // scheduled quests follow in the order of their windows.
    std::vector<std::string> expected;
    bool finished;  // "[Quest Init] Finish" logged
    bool error;
  };
  // Ten days after the start, so 10 / 7 puts today in the second window and the list begins with
  // id 2.
  const DateTime march11 = DateTime(2025, 3, 11, 12, 0, 0, DateTimeKind::Utc);
  // With a gap of 3 days the windows start every 10 days: 1, 11, 21 and 31 March. The 9th lies in
  // the first gap, so the list opens with id 2 on the 11th and id 1 comes round again on the 31st.
  // An unusable start date or cycle still removes the catalogue entries of the scheduled ids and
  // adds nothing in their place, which leaves id 9 alone.
  const Case cases[] = {
      {"today in the second window",
       [](EventData&) {},
       march11,
       0,
       {kUndated9, kE2 + "08.03.2025-15.03.2025" + kSakura, kE3 + "15.03.2025-22.03.2025" + kUnknown,
        kE1 + "22.03.2025-29.03.2025" + kHalloween},
       true,
       false},
      {"today in the gap after a window starts with the next one",
       [](EventData& d) { d.OffsetDays = 3; },
       DateTime(2025, 3, 9, 12, 0, 0, DateTimeKind::Utc),
       0,
       {kUndated9, kE2 + "11.03.2025-18.03.2025" + kSakura, kE3 + "21.03.2025-28.03.2025" + kUnknown,
        kE1 + "31.03.2025-07.04.2025" + kHalloween},
       true,
       false},
      {"the last day of the first window",
       [](EventData&) {},
       DateTime(2025, 3, 7, 23, 0, 0, DateTimeKind::Utc),
       0,
       {kUndated9, kE1 + "01.03.2025-08.03.2025" + kHalloween, kE2 + "08.03.2025-15.03.2025" + kSakura,
        kE3 + "15.03.2025-22.03.2025" + kUnknown},
       true,
       false},
      {"the local date counts: already the 8th two hours east",
       [](EventData&) {},
       DateTime(2025, 3, 7, 23, 0, 0, DateTimeKind::Utc),
       120,
       {kUndated9, kE2 + "08.03.2025-15.03.2025" + kSakura, kE3 + "15.03.2025-22.03.2025" + kUnknown,
        kE1 + "22.03.2025-29.03.2025" + kHalloween},
       true,
       false},
      {"cycling off starts at the start date whatever today is",
       [](EventData& d) { d.CycleEvents = false; },
       DateTime(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc),
       0,
       {kUndated9, kE1 + "01.03.2025-08.03.2025" + kHalloween, kE2 + "08.03.2025-15.03.2025" + kSakura,
        kE3 + "15.03.2025-22.03.2025" + kUnknown},
       true,
       false},
      {"before the start date",
       [](EventData&) {},
       DateTime(2025, 2, 20, 12, 0, 0, DateTimeKind::Utc),
       0,
       {kUndated9, kE1 + "01.03.2025-08.03.2025" + kHalloween, kE2 + "08.03.2025-15.03.2025" + kSakura,
        kE3 + "15.03.2025-22.03.2025" + kUnknown},
       true,
       false},
      {"a disabled event is left out and its catalogue entry kept as authored",
       [](EventData& d) {
         // Without an enabled entry id 2 takes no window at all. The rotation shrinks to 1 and 3,
         // so the window from the 8th now belongs to id 3.
         d.Events = {{1, true, 10}, {2, false, 5}, {3, true, 3}};
       },
       march11,
       0,
       {kUndated2, kUndated9, kE3 + "08.03.2025-15.03.2025" + kUnknown,
        kE1 + "15.03.2025-22.03.2025" + kHalloween},
       true,
       false},
      {"an id without an event is dropped",
       [](EventData& d) {
         // Id 7 has no event, which leaves id 2 as the whole rotation, and the window around the
         // 11th is its own. Id 1 is no longer in the order, so both of its catalogue entries stay,
         // the duplicate included.
         d.EventOrder = {7, 2};
       },
       march11,
       0,
       {"1 01.01.2025-31.12.2025 g101 r11 bPumpkin qHalloween",
        "1 01.01.2025-31.12.2025 g101 r99 bChristmasMain qChristmasMain", kUndated9,
        kE2 + "08.03.2025-15.03.2025" + kSakura},
       true,
       false},
      {"a repeated id in the order is dropped, with an error",
       [](EventData& d) {
         // Only the first place of each id counts, so this becomes 1, 2, 3 and gives the same
         // dates as the unedited schedule. Unlike an unknown id, a repeat is logged as an error.
         d.EventOrder = {1, 2, 1, 3, 2};
       },
       march11,
       0,
       {kUndated9, kE2 + "08.03.2025-15.03.2025" + kSakura, kE3 + "15.03.2025-22.03.2025" + kUnknown,
        kE1 + "22.03.2025-29.03.2025" + kHalloween},
       true,
       true},
      {"an empty order yields nothing at all",
       [](EventData& d) { d.EventOrder.clear(); },
       march11,
       0,
       {},
       false,
       false},
      {"no events yields nothing at all",
       [](EventData& d) { d.Events.clear(); },
       march11,
       0,
       {},
       false,
       false},
      {"no enabled event keeps the whole catalogue",
       [](EventData& d) {
         // Nothing in the order can be scheduled, so no catalogue entry is replaced and all four
         // are returned as authored.
         d.Events = {{1, false, 1}};
       },
       march11,
       0,
       {"1 01.01.2025-31.12.2025 g101 r11 bPumpkin qHalloween", kUndated2,
        "1 01.01.2025-31.12.2025 g101 r99 bChristmasMain qChristmasMain", kUndated9},
       false,
       false},
      {"an ISO start date is not the schedule's form",
       [](EventData& d) { d.StartDate = "2025-03-01"; },
       march11,
       0,
       {kUndated9},
       false,
       false},
      {"single-digit day and month are not the schedule's form",
       [](EventData& d) { d.StartDate = "1.3.2025"; },
       march11,
       0,
       {kUndated9},
       false,
       false},
      {"a zero-day cycle",
       [](EventData& d) {
         // The window and the gap add up to 0 days, a step that can neither be divided by nor
         // advance the dates.
         d.EventDays = 0;
         d.OffsetDays = 0;
       },
       march11,
       0,
       {kUndated9},
       false,
       true},
      {"a negative cycle",
       [](EventData& d) {
         // Each value looks usable by itself; it is the sum, 5 - 6 = -1, that would make the
         // windows run backwards.
         d.EventDays = 5;
         d.OffsetDays = -6;
       },
       march11,
       0,
       {kUndated9},
       false,
       true},
      {"a window too long to be a time span",
       [](EventData& d) { d.EventDays = 2000000000; },
       march11,
       0,
       {kUndated9},
       false,
       true},
      {"a gap too long to be a time span",
       [](EventData& d) { d.OffsetDays = 2147483647; },
       march11,
       0,
       {kUndated9},
       false,
       true},
      {"windows past the calendar's end",
       [](EventData& d) {
         // The very first window ends 400 days after 1 January 9999, past the last year the
         // calendar holds. Cycling is off so that today plays no part.
         d.StartDate = "01.01.9999";
         d.EventDays = 400;
         d.CycleEvents = false;
       },
       march11,
       0,
       {kUndated9},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each case, because both checks below read it and would otherwise see
    // the messages of the case before.
    log().Clear();
    // The zone matters because the conversion works with the local date: 23:00 UTC on 7 March plus
    // 120 minutes is 01:00 on the 8th, one window further on.
    engine::Clock::SetTimeZoneOffsetMinutes(c.offsetMinutes);
    engine::Clock::SetNowUtc(c.utcNow);
    EventData data = Schedule();
    c.edit(data);
    EXPECT_EQ(Describe(GameContext::ConvertEventsToDailyQuests(data, Catalogue())), c.expected);
    EXPECT_EQ(log().Contains("[Quest Init] Finish"), c.finished);
    EXPECT_EQ(!log().Errors().empty(), c.error);
  }
}

TEST_F(ConvertEventsTest, CatalogueKindsReadByNameInAnyCaseOrByNumber) {
  const LibraryJsonSerializer library;
  const ICustomJsonSerializer& json = library;
  // Names match in any letter case and numbers are taken by value. A number that fits no quest
  // kind by name is not refused here: the bonus 5 reads as None without an exception.
  const auto catalog = json.Deserialize<DailyQuestConfigCatalogSE>(
      R"({"Configs":[{"ID":3,"BonusType":"sakura_spirit","QuestType":7},{"ID":4,"BonusType":5,"QuestType":"Halloween"}]})");
  ASSERT_EQ(catalog.Configs.size(), 2U);
  EXPECT_EQ(catalog.Configs[0].BonusType, BonusType::Sakura_Spirit);
  EXPECT_EQ(catalog.Configs[0].QuestType, QuestType::SakuraSpirit);
  EXPECT_EQ(catalog.Configs[1].BonusType, BonusType::None);
  EXPECT_EQ(catalog.Configs[1].QuestType, QuestType::Halloween);
  // Whatever form was read, the kind is written back by its exact name.
  EXPECT_NE(json.Serialize(JsonRecordRef::Of(const_cast<DailyQuestConfigCatalogSE*>(&catalog)))
                .find(R"("BonusType":"Sakura_Spirit","QuestType":"SakuraSpirit")"),
            std::string::npos);
  // An unknown name throws, unlike the number above, so a misspelt kind makes the whole catalogue
  // unreadable.
  EXPECT_THROW(json.Deserialize<DailyQuestConfigCatalogSE>(R"({"Configs":[{"BonusType":"Bogus"}]})"),
               LibraryJsonException);
}

// ---- building the quests ----

class GameContextTest : public test::AppFixture {
 protected:
  GameContextTest() {
    // The fake client is installed before a remote service can be created, and the subscription
    // comes before any context, so the counter also catches the first build.
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    sub = GameContext::OnReinitQuests().Subscribe([this] { ++rebuilt; });
  }
  void TearDown() override {
    // The service is disposed before the locator lets go of it, and the base class tears down
    // last, when the game objects are no longer needed here.
    if (remote) remote->Dispose();
    ServiceLocator::Clear();
    AppFixture::TearDown();
  }
  // Remote configuration with its cached or authored sections, not yet complete.
  void StartRemote() {
    // The configuration data is loaded before the service is made, and the service is registered
    // before Prepare. Completion is not raised here; a case that needs it invokes OnComplete
    // itself.
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    remote = std::make_unique<RemoteConfigService>();
    ServiceLocator::Register<RemoteConfigService>(remote.get());
    remote->Prepare();
  }
  void LoadMenu() {
    engine::SceneManager::LoadScene(MenuScene::BuildIndex);
    Tick();
  }
  void InstallMenu() {
    MenuScene::Register();
    PlayerSceneObjects::InstallMenuObjects();
  }

  std::unique_ptr<RemoteConfigService> remote;
  engine::Subscription sub;
  int rebuilt = 0;
};

TEST_F(GameContextTest, RemoteCompletionBuildsTheQuestsFromTheCatalogueAndTheSchedule) {
  StartRemote();
  InstallMenu();
  LoadMenu();
  ASSERT_NE(GameContext::Instance(), nullptr);
  ASSERT_NE(GameContext::PlayerProgress(), nullptr);
  EXPECT_EQ(GameContext::DailyQuestModel(), nullptr) << "remote configuration is not complete yet";
  EXPECT_FALSE(GameContext::IsInited());

  // Raising completion by hand marks the moment of the build: everything checked above was still
  // empty, and everything below must exist as soon as this returns.
  RemoteConfigService::OnComplete().Invoke();
  ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  EXPECT_TRUE(GameContext::IsInited());
  EXPECT_EQ(rebuilt, 1);
  // The authored schedule starts on 10.05.2025 with ids 1 to 4, seven days each; the
  // clock is before it. Id 5 is only in the catalogue.
  EXPECT_EQ(Describe(GameContext::DailyQuestModel()->Catalog().Configs),
            (std::vector<std::string>{"5 15.12.2025-08.01.2026 g8 r5 bChristmas_deer qChristmasDeer",
                                      "1 10.05.2025-17.05.2025 g10 r1 bPumpkin qHalloween",
                                      "2 17.05.2025-24.05.2025 g5 r2 bSakura_Spirit qSakuraSpirit",
                                      "3 24.05.2025-31.05.2025 g3 r3 bChristmasMain qChristmasMain",
                                      "4 31.05.2025-07.06.2025 g15 r4 bChristmasTree qChristmasTree"}));
  // The addresses are compared, not the contents: the model works on the player's own progress
  // record, so changes to it are part of what gets saved.
  EXPECT_EQ(GameContext::DailyQuestModel()->DailyQuestsData(),
            &GameContext::PlayerProgress()->DailyQuestsData);

  GameContext::Instance()->InitQuests();
  EXPECT_EQ(rebuilt, 1) << "built once per run";
  // Unlike InitQuests, this entry skips the once-per-run rule. The empty list becomes the new
  // catalogue, which proves the old model was really replaced.
  GameContext::Instance()->InitializeDailyQuests({});
  EXPECT_EQ(rebuilt, 2) << "a developer rebuild replaces the model";
  EXPECT_TRUE(GameContext::DailyQuestModel()->Catalog().Configs.empty());
}

TEST_F(GameContextTest, ACachedScheduleIsTheOneUsed) {
  // The cached section has to be stored before StartRemote, which reads the sections in.
  engine::PlayerPrefs::SetString(
      "Events", R"({"events_cfg":{"EventDays":3,"OffsetDays":1,"CycleEvents":false,"StartDate":"02.01.2025",)"
                R"("EventOrder":[4],"Events":[{"ID":4,"Enable":true,"GoalProgress":2}]}})");
  StartRemote();
  GameContext::Create();
  GameContext::Instance()->InitQuests();
  ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  const std::vector<std::string> configs = Describe(GameContext::DailyQuestModel()->Catalog().Configs);
  ASSERT_FALSE(configs.empty());
  // Three days from 2 January end on the 5th; the one-day gap is not part of the window. The
  // scheduled quest stands last, behind the four catalogue entries that this schedule does not
  // name.
  EXPECT_EQ(configs.back(), "4 02.01.2025-05.01.2025 g2 r4 bChristmasTree qChristmasTree");
  EXPECT_EQ(configs.size(), 5U);
}

TEST_F(GameContextTest, WithoutTheScheduleNoQuestsAreBuiltAndNoRetryFollows) {
  GameContext::Create();  // no remote configuration at all
  GameContext::Instance()->InitQuests();
  // The failed attempt still counts as initialised. That is why the schedule arriving below
  // changes nothing, either through InitQuests or through completion, and why the message stays at
  // one.
  EXPECT_EQ(log().Count("Remote config Events not valid"), 1U);
  EXPECT_EQ(GameContext::DailyQuestModel(), nullptr);
  EXPECT_TRUE(GameContext::IsInited());

  StartRemote();
  GameContext::Instance()->InitQuests();
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(GameContext::DailyQuestModel(), nullptr);
  EXPECT_EQ(log().Count("Remote config Events not valid"), 1U);
  EXPECT_EQ(rebuilt, 0);
}

TEST_F(GameContextTest, AMissingOrUnreadableCatalogueBuildsNothing) {
  struct Case {
    const char* text;  // nullptr: no catalogue file
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "[Quest Init] quest_configs_catalog is missing"},
      {R"({"Configs":[{"ID":"one"}]})", "[Quest Init] quest_configs_catalog could not be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    test::TempDir assets;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the app is created again on this folder. The null text leaves the folder without a
    // catalogue.
    if (c.text != nullptr) std::ofstream(assets.path() / "quest_configs_catalog.json") << c.text;
    engine::ApplicationOptions options = DefaultOptions();
    options.assetsPath = assets.path();
    Recreate(options);
    // The subscription is taken again because the app has just been recreated, and the zero count
    // below would mean little without a live subscriber.
    sub = GameContext::OnReinitQuests().Subscribe([this] { ++rebuilt; });
    GameContext::Create();
    GameContext::Instance()->InitQuests();
    const std::vector<std::string> errors = log().Errors();
    ASSERT_EQ(errors.size(), 1U);
    // Searching at position 0 only makes this a prefix check, since the second message goes on
    // with details of the read failure.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0U) << errors[0];
    EXPECT_EQ(GameContext::DailyQuestModel(), nullptr);
    EXPECT_TRUE(GameContext::IsInited());
    EXPECT_EQ(rebuilt, 0);
  }
}

TEST_F(GameContextTest, OneContextServesTheWholeRunAndEachLaunchCountsOnce) {
  StartRemote();
  InstallMenu();
  LoadMenu();
  GameContext* context = GameContext::Instance();
  ASSERT_NE(context, nullptr);
  LoadMenu();
  EXPECT_EQ(GameContext::Instance(), context) << "kept across menu loads";
  // Two menu loads have happened by now, so a launch is counted per run and not per load.
  EXPECT_EQ(GameContext::PlayerProgress()->PassData.AppLauchCount, 1);

  // The remote service is taken down first, and the second run starts without one. Launch counting
  // must work all the same.
  remote->Dispose();
  remote.reset();
  ServiceLocator::Clear();
  Restart();
  InstallMenu();
  LoadMenu();
  ASSERT_NE(GameContext::PlayerProgress(), nullptr);
  EXPECT_EQ(GameContext::PlayerProgress()->PassData.AppLauchCount, 2) << "saved at quit, counted again";
  // The second launch raises the launch count but not the count of days.
  EXPECT_EQ(GameContext::PlayerProgress()->PassData.DaysLauchCount, 1);
}

// The event service decides: the weekly events when they are on, else the quests, built
// once the menu's context exists (remote configuration completed in the boot scene).
TEST_F(GameContextTest, TheBootedGameReachesTheMenuWithItsQuestsBuiltWhileTheWeeklyEventsAreOff) {
  const std::string section =
      test::ReadFile(std::filesystem::path(TARN_SOURCE_DIR) / "assets/RemoteConfig/TleRemoteSettings.json");
  std::string off = section;
  // The replaced text is 15 characters long. If the authored section no longer held it in exactly
  // this form, find would return npos and replace would throw, so the case cannot quietly run with
  // the events still on.
  off.replace(off.find("\"IsEnable\":true"), 15, "\"IsEnable\":false");
  engine::PlayerPrefs::SetString("TleRemoteSettings", off);
  InstallGame(app());
  app().Start(0);
  // Boot takes an unknown number of frames, so the loop waits for the menu and gives up after 1200
  // ticks of 0.05 s, one minute of game time. The assertion after it tells a timeout from an
  // arrival.
  for (int i = 0; i < 1200 && engine::SceneManager::GetActiveScene().buildIndex() != MenuScene::BuildIndex;
       ++i)
    Tick(0.05F);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), MenuScene::BuildIndex);
  // One more tick lets the menu's objects start before the context is examined.
  Tick();
  ASSERT_NE(GameContext::Instance(), nullptr);
  ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  EXPECT_FALSE(GameContext::DailyQuestModel()->Catalog().Configs.empty());
  EXPECT_FALSE(log().Contains("Remote config Events not valid"));
}

TEST_F(GameContextTest, TheBootedGameRunsTheWeeklyEventsInsteadOfTheQuests) {
  // Nothing is stored in the preferences here, so the authored settings apply, and those have the
  // weekly events switched on.
  InstallGame(app());
  app().Start(0);
  for (int i = 0; i < 1200 && engine::SceneManager::GetActiveScene().buildIndex() != MenuScene::BuildIndex;
       ++i)
    Tick(0.05F);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), MenuScene::BuildIndex);
  Tick();
  ASSERT_NE(GameContext::Instance(), nullptr);
  const TleService* events = ServiceContext::TleService();
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(events->IsActive());
  // The context exists but has no quest model: the two kinds of event exclude each other.
  EXPECT_EQ(GameContext::DailyQuestModel(), nullptr);
}

}  // namespace
}  // namespace tarn
