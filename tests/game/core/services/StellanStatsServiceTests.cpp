// The play statistics: one "raceCompleted" per race with its rounded distance, near
// misses, result and mode, "progressUpdate" only when the career level changed,
// "moneyEarned" for money earned in play, and the tracker's driven metres.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/cloud/stats/GooglePlayStatsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/PlayerDistanceTracker.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/StatsIdMapConfig.h"
#include "game/core/services/StellanStatsService.h"
#include "game/modes/CareerManagerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::PlayerGameEvent;

// Runs the statistics service against a scripted games client that keeps the uploaded batches. The
// service listens to the game's static events, so tests raise those events and then read what was
// sent. Events are queued first and reach the client at a flush, which a race report, an
// application pause or Dispose brings about.
class StatsServiceTest : public test::AppFixture {
 protected:
  StatsServiceTest() : client(std::make_shared<platform::ScriptedGamesClient>(app().mainThread())) {
    // Signed in from the start, because events stay pending while the player is signed out.
    client->SetAuthenticated(true);
    platform::PlayGamesPlatform::Install(client);
    // An empty scene is enough: the tests need the load itself, which starts a new race and a new
    // check of the career level.
    engine::SceneManager::RegisterScene(0, "Road", [] {});
    AdditionalParamsService::SetMode(ModeType::Career);
    stats.Prepare();
  }
  void TearDown() override {
    // One test disposes the service itself; comparing with the current instance avoids disposing
    // it twice.
    if (StellanStatsService::Instance() == &stats) stats.Dispose();
    // The registry holds a plain pointer to the career service that this fixture owns, so the
    // entry goes before the object does.
    ServiceLocator::Clear();
    test::AppFixture::TearDown();
  }

  // Every event the platform took, in order.
  std::vector<PlayerGameEvent> Sent() const {
    // Joins the batches into one list, so the tests do not depend on how the events were grouped
    // for upload.
    std::vector<PlayerGameEvent> events;
    for (const auto& batch : client->RecordedBatches())
      events.insert(events.end(), batch.begin(), batch.end());
    return events;
  }
  std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const PlayerGameEvent& e : Sent()) names.push_back(e.Name());
    return names;
  }
  void LoadScene() {
    engine::SceneManager::LoadScene(0);
    Frames(2);
  }
  // Registers a career service at the given level and returns its model, so a test can change the
  // level later. The fixture keeps the service alive for the locator.
  std::shared_ptr<CareerProgressModel> Career(int level) {
    career = std::make_unique<CareerManagerService>();
    career->ProgressModel = std::make_shared<CareerProgressModel>();
    career->ProgressModel->SaveData.currentLevel = level;
    ServiceLocator::Register<CareerManagerService>(career.get());
    return career->ProgressModel;
  }
  // A player's car in the scene's vehicle manager, its physics never started.
  engine::Transform* PlayerCar(const glm::vec3& at) {
    engine::GameObject* go = engine::GameObject::Create("PlayerCar");
    go->SetActive(false);
    auto* car = go->AddComponent<Kestro_CarController>();
    go->transform()->SetPosition(at);
    Kestro_SceneManager::Instance()->activePlayerVehicle = car;
    return go->transform();
  }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  StellanStatsService stats;
  std::unique_ptr<CareerManagerService> career;
};

TEST_F(StatsServiceTest, ARaceIsReportedOnceWithItsDistanceToOneDecimalHalvesToEven) {
  struct Case {
    // Both fractions are exact in binary, so these are true ties at one decimal: 1234.25 goes down
    // to the even 1234.2 and 1234.75 up to the even 1234.8. A race of no distance is still
    // reported.
    float meters;
    double reported;
  } cases[] = {{1234.25F, 1234.2}, {1234.75F, 1234.8}, {0.0F, 0.0}};
  for (const Case& c : cases) {
    LoadScene();
    stats.AddDistanceMeters(c.meters);
    // A negative distance must be ignored; if it were added, the reported values would fall by 3.
    stats.AddDistanceMeters(-3.0F);
    // Each event counts as one near miss whatever its other arguments, so these two give 2 and not
    // a sum of 100 and 150.
    Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 100, 0);
    Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 150, 1);
    const std::size_t before = Sent().size();
    stats.NotifyRaceCompleted(true);
    stats.NotifyRaceCompleted(false);  // a second result screen of the same race
    ASSERT_EQ(Sent().size(), before + 1) << c.meters;
    // Kept in a local because Sent returns a new list and the reference below points into it.
    const std::vector<PlayerGameEvent> sent = Sent();
    const PlayerGameEvent& race = sent.back();
    EXPECT_EQ(race.Name(), "raceCompleted");
    ASSERT_EQ(race.Properties().size(), 4U);
    EXPECT_EQ(race.Properties()[0].first, "distance");
    EXPECT_EQ(std::get<double>(race.Properties()[0].second), c.reported);
    EXPECT_EQ(std::get<std::int64_t>(race.Properties()[1].second), 2);
    // The value stays true although the second call passed false, since only the first result of a
    // race counts.
    EXPECT_EQ(std::get<bool>(race.Properties()[2].second), true);
    EXPECT_EQ(std::get<std::string>(race.Properties()[3].second), "Career");
    // The totals are cleared by the report, so nothing carries over into the next race.
    EXPECT_EQ(stats.RaceDistanceMeters(), 0.0F);
    EXPECT_EQ(stats.RaceNearMisses(), 0);
  }
  // Three races give three uploads; the repeated notifications do not cause any more.
  EXPECT_EQ(client->EventsUploadRequests(), 3) << "each report flushes";
  EXPECT_EQ(StellanStatsService::RunTally().raceCompleted, 3);
}

TEST_F(StatsServiceTest, CareerProgressIsSentOnlyWhenTheLevelChanged) {
  const auto model = Career(0);
  LoadScene();
  LoadScene();  // the same level: nothing new
  stats.NotifyRaceCompleted(true);
  // Level 0 is sent although it equals a default value, because nothing had been sent before. The
  // second load at the same level adds nothing.
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"progressUpdate", "raceCompleted"}));
  EXPECT_EQ(std::get<std::int64_t>(Sent()[0].Properties().at(0).second), 0);

  model->SaveData.currentLevel = 1;
  model->OnSave.Invoke();
  // Loading the scene also opens a new race; without it the next result would be dropped as a
  // repeat.
  LoadScene();
  stats.NotifyRaceCompleted(false);
  EXPECT_EQ(SentNames(),
            (std::vector<std::string>{"progressUpdate", "raceCompleted", "progressUpdate", "raceCompleted"}));
  EXPECT_EQ(std::get<std::int64_t>(Sent()[2].Properties().at(0).second), 1);
  EXPECT_EQ(StellanStatsService::RunTally().progressUpdate, 2);
}

TEST_F(StatsServiceTest, OnlyMoneyEarnedInPlayCounts) {
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::InGame, 500);
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::Reward, 300);
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::SevenDaysReward, 300);
  // An amount of zero is not worth an event, even from a source that counts.
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::Career, 0);
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::Career, 1200);
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::TLE, 70);
  // Nothing else in this test flushes, so the pause is what sends the queued events.
  stats.OnApplicationPaused();
  std::vector<std::int64_t> amounts;
  for (const PlayerGameEvent& e : Sent()) {
    EXPECT_EQ(e.Name(), "moneyEarned");
    amounts.push_back(std::get<std::int64_t>(e.Properties().at(0).second));
  }
  // The amounts of 500, 1200 and 70 come from InGame, Career and TLE; the two kinds of reward are
  // left out.
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{500, 1200, 70}));
  EXPECT_EQ(StellanStatsService::RunTally().moneyEarned, 3);
}

TEST_F(StatsServiceTest, SignedOutEventsWaitForAFlushSignedIn) {
  client->SetAuthenticated(false);
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::InGame, 500);
  stats.NotifyRaceCompleted(true);
  stats.OnApplicationPaused();
  EXPECT_TRUE(Sent().empty());
  // A flush while signed out must keep the events instead of dropping them, in their original
  // order for the next flush.
  EXPECT_EQ(stats.Stats().PendingEventsCount(), 2U);
  client->SetAuthenticated(true);
  stats.OnApplicationPaused();
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"moneyEarned", "raceCompleted"}));
}

TEST_F(StatsServiceTest, TheTrackerAddsDrivenGroundMetresButNoJumps) {
  LoadScene();
  engine::Transform* car = PlayerCar({0.0F, 0.0F, 0.0F});
  // Longer than the one-second lookup, so the starting position is known before the car moves;
  // otherwise the first metres would be missed.
  Seconds(1.2F);  // the manager looked up (once a second) and the car followed
  auto moveTo = [&](glm::vec3 at) {
    car->SetPosition(at);
    Seconds(0.25F);
  };
  moveTo({3.0F, 5.0F, 4.0F});    // 5 m on the ground; the height does not count
  moveTo({3.1F, 5.0F, 4.0F});    // 0.1 m: waits
  // Measured from 3.0, the last position that counted, not from 3.1. Slow driving therefore adds
  // up instead of being lost in steps too small to count.
  moveTo({3.25F, 5.0F, 4.0F});   // 0.25 m from where it waited
  // The jump is not counted but does become the new starting point, so the 10 m driven next are.
  moveTo({83.25F, 5.0F, 4.0F});  // a respawn 80 m away
  moveTo({83.25F, 5.0F, 14.0F});
  auto* tracker = engine::FindObjectOfType<PlayerDistanceTracker>();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->gameObject()->name(), "[PlayerDistanceTracker]");
  // The sum is 5 + 0.25 + 10 = 15.25.
  EXPECT_NEAR(tracker->AccumulatedMeters(), 15.25F, 1e-3F);
  EXPECT_EQ(stats.RaceDistanceMeters(), 0.0F) << "the service gets them at a flush";

  // Reporting the race first collects the tracker's metres, then rounds 15.25 to the even 15.2.
  stats.NotifyRaceCompleted(true);
  ASSERT_EQ(Sent().size(), 1U);
  EXPECT_EQ(std::get<double>(Sent()[0].Properties()[0].second), 15.2);

  // The car goes and another comes: a new race in the same scene can be reported.
  Kestro_SceneManager::Instance()->activePlayerVehicle = nullptr;
  // Gives the tracker time to notice that the car is gone before the next one appears.
  Seconds(0.5F);
  car = PlayerCar({0.0F, 0.0F, 0.0F});
  Seconds(0.5F);
  moveTo({0.0F, 0.0F, 2.0F});
  Kestro_SceneManager::Instance()->activePlayerVehicle = nullptr;
  Seconds(0.5F);
  EXPECT_EQ(stats.RaceDistanceMeters(), 2.0F) << "the car's going flushed its metres";
  // No scene was loaded since the first report, so it is the change of car that allows this second
  // one.
  stats.NotifyRaceCompleted(false);
  ASSERT_EQ(Sent().size(), 2U);
  EXPECT_EQ(std::get<double>(Sent()[1].Properties()[0].second), 2.0);
}

TEST_F(StatsServiceTest, DisposeFlushesTheLastEventsAndRemovesTheTracker) {
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::InGame, 500);
  stats.Dispose();
  EXPECT_EQ(StellanStatsService::Instance(), nullptr);
  // The event was still queued, with no pause or race to flush it, so Dispose must send it before
  // shutting down.
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"moneyEarned"}));
  EXPECT_FALSE(stats.Stats().IsInitialized());
  // Raised after Dispose to show that the service no longer listens; the tally below stays at 1.
  FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(AddMoneyType::InGame, 500);
  Frames(1);
  EXPECT_EQ(engine::FindObjectOfType<PlayerDistanceTracker>(true), nullptr);
  EXPECT_EQ(StellanStatsService::RunTally().moneyEarned, 1);
}

// A failed lookup leaves the output string alone, so one variable can serve all the refusals
// before the final success. Keys are compared with case, and a blank key or a blank stored id
// counts as not found.
TEST(StatsIdMapConfigTest, TheFirstEntryOfAKeyGivesItsIdUnlessBlank) {
  StatsIdMapConfig config;
  std::string id = "untouched";
  EXPECT_FALSE(config.TryGetGooglePlayId("raceCompleted", id));
  config._entries = {{"raceCompleted", "CgkI_race"}, {"raceCompleted", "CgkI_later"}, {"moneyEarned", " "}};
  EXPECT_FALSE(config.TryGetGooglePlayId(" ", id));
  EXPECT_FALSE(config.TryGetGooglePlayId("moneyEarned", id));
  EXPECT_FALSE(config.TryGetGooglePlayId("RaceCompleted", id));
  EXPECT_EQ(id, "untouched");
  ASSERT_TRUE(config.TryGetGooglePlayId("raceCompleted", id));
  EXPECT_EQ(id, "CgkI_race");
}

}  // namespace
}  // namespace tarn
