/*
 * Drives the achievements service with a scripted games client in place of the platform, on the
 * fixture's simulated time. A test first seeds preferences and the client's answers, then calls
 * Start, and SignIn where it needs the platform, and lets time pass so that the service's polls
 * and ticks run. What the service kept is read from its Store or the raw preferences, what it sent
 * from the client's call log. The service reads the seeded values at start, so seeding comes
 * before Start. A service is disposed before a second Start and before anything it listens to goes
 * away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/player/ScriptableID.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "platform/gameservices/PlayGamesPlatform.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using C = AchievementCounter;

constexpr float kStep = 0.25F;  // s of a frame: the ticks are a minute apart

class StellanAchievementsServiceTest : public test::AppFixture {
 protected:
  // The client is installed before a test can call Start, so the service meets it from its first
  // step.
  StellanAchievementsServiceTest() {
    client = std::make_shared<platform::ScriptedGamesClient>(app().mainThread());
    platform::PlayGamesPlatform::Install(client);
  }
  // The service goes first, while the client and the application still exist, and the base fixture
  // last. The null check covers tests that have already reset the service themselves.
  void TearDown() override {
    if (service) service->Dispose();
    service.reset();
    platform::PlayGamesPlatform::Install(nullptr);
    test::AppFixture::TearDown();
  }

  // With initialize false the service is prepared but gets no tick loop. On a second call the new
  // service is built before the assignment destroys the old one, so a test must dispose the old
  // one first.
  void Start(bool initialize = true) {
    service = std::make_unique<StellanAchievementsService>();
    service->Prepare();
    if (initialize) service->Initialize();
  }
  void SignIn() {
    client->SetAuthenticated(true);
    Seconds(3, kStep);  // the signed-out poll sees it
  }
  void Earn(AddMoneyType type, int amount) { FirebaseAnalytic::OnGameplayMoneyEarned().Invoke(type, amount); }
  std::vector<std::string>& Calls() { return client->achievements().calls; }
  // Compares whole log entries, such as "report career_first_win 100", so the key and the number
  // must both match.
  std::size_t CountOf(const std::string& call) { return std::count(Calls().begin(), Calls().end(), call); }
  // Reads the stored text and not the Store, so a test sees what a later start would find.
  std::string Unlocked() { return PlayerPrefs::GetString(AchievementProgressStore::UnlockedKey); }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  std::unique_ptr<StellanAchievementsService> service;
};

TEST_F(StellanAchievementsServiceTest, SignedOutMoneyIsCountedAndKeptButNothingIsSent) {
  Start();
  // One coin short of the 5000 goal; the next 2 make 5001 and unlock it.
  Earn(AddMoneyType::InGame, 4999);
  EXPECT_EQ(Unlocked(), "");
  Earn(AddMoneyType::InGame, 2);
  // Reward money does not count: the total stays 5001, while the Career and TLE earnings below
  // bring it to 5021.
  Earn(AddMoneyType::Reward, 100000);
  Seconds(10, kStep);
  EXPECT_EQ(service->Store().Get(C::MoneyEarned), 5001);
  EXPECT_EQ(Unlocked(), R"({"list":["money_earned_5k"]})");
  EXPECT_TRUE(Calls().empty());
  Earn(AddMoneyType::Career, 10);
  Earn(AddMoneyType::TLE, 10);
  EXPECT_EQ(service->Store().Get(C::MoneyEarned), 5021);
}

TEST_F(StellanAchievementsServiceTest, AfterSignInTheCompletedListComesFirstAndWhatItListsIsNeverSent) {
  PlayerPrefs::SetInt("AchievementRacesFinished", 5);
  PlayerPrefs::SetInt("AchievementMoneyEarned", 5001);
  PlayerPrefs::SetString("AchievementUnlocked", R"({"list":["money_earned_5k"]})");
  // The platform already has races_finished_5, which the local unlocked list lacks, so the two
  // sides differ when the service signs in.
  client->achievements().states = {{"races_finished_5", true, 100.0, {}}};
  Start();
  EXPECT_TRUE(Calls().empty());
  SignIn();
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().front(), "load");
  EXPECT_EQ(CountOf("report money_earned_5k 100"), 1U);
  // This key was in neither list: the stored count of 5 races alone earns it.
  EXPECT_EQ(CountOf("report races_finished_1 100"), 1U);
  EXPECT_EQ(CountOf("report races_finished_5 100"), 0U);
  EXPECT_EQ(CountOf("steps races_finished_5 5"), 0U);
  EXPECT_EQ(CountOf("steps races_finished_15 5"), 1U);
  EXPECT_EQ(CountOf("steps money_earned_10k 5001"), 1U);
  // Steps towards 50k are counted in tens, rounded down: 5001 coins give 500. The 10k goal above
  // gets the full 5001.
  EXPECT_EQ(CountOf("steps money_earned_50k 500"), 1U);
  // Known from the platform: recorded here too.
  EXPECT_TRUE(service->Store().IsUnlocked("races_finished_5"));
  Seconds(61, kStep);
  EXPECT_EQ(CountOf("report money_earned_5k 100"), 1U) << "confirmed keys are not sent again";
  EXPECT_EQ(CountOf("report races_finished_1 100"), 1U);
}

TEST_F(StellanAchievementsServiceTest, AFailedUnlockGoesAgainAtTheNextTick) {
  PlayerPrefs::SetString("AchievementUnlocked", R"({"list":["career_first_win"]})");
  // A refused report still lands in the call log, so the counts below are attempts, not successes.
  client->achievements().refused.insert("career_first_win");
  Start();
  SignIn();
  EXPECT_EQ(CountOf("report career_first_win 100"), 1U);
  client->achievements().refused.clear();
  // 30 s is less than the minute between ticks, so no retry yet. The 31 s that follow make 61 and
  // take the clock past the next tick.
  Seconds(30, kStep);
  EXPECT_EQ(CountOf("report career_first_win 100"), 1U);
  Seconds(31, kStep);
  EXPECT_EQ(CountOf("report career_first_win 100"), 2U);
  // A key joins the synced set once the platform has accepted it, which is why the last 61 s bring
  // no third report.
  EXPECT_TRUE(service->SyncedUnlocks().contains("career_first_win"));
  Seconds(61, kStep);
  EXPECT_EQ(CountOf("report career_first_win 100"), 2U);
}

TEST_F(StellanAchievementsServiceTest, ASignInAfterASeenSignOutReadsTheListAgainBeforeAnyReport) {
  Start();
  SignIn();
  EXPECT_EQ(CountOf("load"), 1U);
  client->SetAuthenticated(false);
  // A sign-out is noticed by the minute tick, not by the short signed-out poll, hence 61 s here
  // against 3 s in SignIn.
  Seconds(61, kStep);  // the tick sees the sign-out
  EXPECT_FALSE(service->RemoteStateLoaded());
  // Finished while signed out: the unlock is kept and must wait for the new list.
  service->NotifyRaceFinished();
  EXPECT_EQ(CountOf("report races_finished_1 100"), 0U);
  // Empties the log so that indexes 0 and 1 below are the first calls after the second sign-in.
  Calls().clear();
  SignIn();
  ASSERT_GE(Calls().size(), 2U);
  EXPECT_EQ(Calls()[0], "load");
  EXPECT_EQ(Calls()[1], "report races_finished_1 100");
}

TEST_F(StellanAchievementsServiceTest, AListThatFailsThreeTimesIsGivenUpAndReportingGoesOn) {
  client->achievements().FailLoads(3);
  PlayerPrefs::SetString("AchievementUnlocked", R"({"list":["career_first_win"]})");
  Start();
  SignIn();
  EXPECT_FALSE(service->RemoteStateLoaded());
  // Time for two more ticks after the failed load at sign-in, which makes three attempts. After
  // the third the state counts as loaded although no list came, so the waiting unlock is sent.
  Seconds(125, kStep);
  EXPECT_EQ(CountOf("load"), 3U);
  EXPECT_TRUE(service->RemoteStateLoaded());
  EXPECT_EQ(CountOf("report career_first_win 100"), 1U);
}

TEST_F(StellanAchievementsServiceTest, RacesCountOncePerSceneAndDistanceCarriesItsFractions) {
  Start();
  service->NotifyRaceFinished();
  service->NotifyRaceFinished();
  EXPECT_EQ(service->Store().Get(C::RacesFinished), 1);
  // A scene load is what allows the next race to count; without it the second notice above was
  // ignored.
  engine::SceneManager::sceneLoaded().Invoke(engine::Scene{}, engine::LoadSceneMode::Single);
  service->NotifyRaceFinished();
  EXPECT_EQ(service->Store().Get(C::RacesFinished), 2);

  // 3 x 0.4 = 1.2 m: one whole metre is stored and 0.2 stays for the next call, where 0.2 + 0.8
  // makes the second metre.
  for (int i = 0; i < 3; ++i) service->AddDistanceMeters(0.4F);
  EXPECT_EQ(service->Store().Get(C::DistanceMeters), 1);
  service->AddDistanceMeters(0.8F);  // 0.2 carried
  EXPECT_EQ(service->Store().Get(C::DistanceMeters), 2);
  // None of these may change the count. An infinity or NaN let into the carried fraction would
  // spoil each later sum.
  for (const float bad :
       {0.0F, -3.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    service->AddDistanceMeters(bad);
  EXPECT_EQ(service->Store().Get(C::DistanceMeters), 2);

  // One near miss adds one, whatever the numbers passed with it.
  Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 10, 0);
  EXPECT_EQ(service->Store().Get(C::RiskyOvertakes), 1);
  GameController::SetMode().Invoke(ModeType::Career, nullptr);
  GameController::SetMode().Invoke(ModeType::Online, nullptr);
  EXPECT_EQ(service->Store().Get(C::MultiplayerSessions), 1);
  // Tuned cars are kept by name, so the same car counts once.
  service->NotifyCarTuned("Rio");
  service->NotifyCarTuned("Rio");
  EXPECT_EQ(service->Store().Get(C::CarsTuned), 1);
  EXPECT_TRUE(service->Store().IsUnlocked("cars_tuned_1"));
}

// The 59 s before the first pause are not lost: with the 1 s after the resume they make one
// minute. Had the 120 s in between counted, the result would be 3.
TEST_F(StellanAchievementsServiceTest, PlayTimeCountsWholeMinutesOfForegroundPlayOnly) {
  Start(false);  // no tick loop: only the focus calls count
  Seconds(59, kStep);
  service->OnApplicationPaused();
  EXPECT_EQ(service->Store().Get(C::PlayTimeMinutes), 0);
  Seconds(120, kStep);  // in the background
  service->OnApplicationResumed();
  Seconds(1, kStep);
  service->OnApplicationPaused();
  EXPECT_EQ(service->Store().Get(C::PlayTimeMinutes), 1);
}

TEST_F(StellanAchievementsServiceTest, TheBackfillGrantsTheCareerSoFarOnce) {
  CareerManagerService career;
  career.ProgressModel =
      std::make_shared<CareerProgressModel>(CareerSaveData{3, 0, false}, std::vector<CareerLevelData>(10));
  // The levels' opponents come from the real asset, so the test asks it for each type instead of
  // fixing names. The size check below protects the lookups for levels 0 to 2.
  career.careerBotSettingsData =
      engine::Resources::Load<tarn::CareerBotSettingsData>(tarn::CareerBotSettingsData::AssetPath);
  ASSERT_NE(career.careerBotSettingsData, nullptr);
  ASSERT_GE(career.careerBotSettingsData->botDataConfigs().size(), 3U);
  // The locator is given the address of a local object, so it must be unregistered before the test
  // ends.
  ServiceLocator::Register<CareerManagerService>(&career);
  PlayerPrefs::SetInt("Money", 12000);
  Start();
  EXPECT_TRUE(service->Store().IsUnlocked("career_first_win"));
  std::size_t opponents = 0;
  for (int level = 0; level < 3; ++level) {
    const BotType type = career.careerBotSettingsData->GetBotSettings(level).Type;
    // A bot type may have no achievement; its key is then null and the level adds nothing to the
    // expected number.
    if (const std::string* key = AchievementCatalog::OpponentKey(type)) {
      EXPECT_TRUE(service->Store().IsUnlocked(*key)) << *key;
      ++opponents;
    }
  }
  // An exact size, so an unlock nobody expected fails the test too.
  EXPECT_EQ(service->Store().Unlocked().size(), 1 + opponents + 1);  // and money_earned_5k
  // The backfill counts the balance less 5000: 12000 gives 7000, which is also past the 5k goal.
  EXPECT_EQ(service->Store().Get(C::MoneyEarned), 7000);
  EXPECT_EQ(service->Store().BackfillVersion(), 1);

  // Once: a later start on this profile grants nothing from the career again.
  service->Dispose();
  // Clears the unlocks but leaves the counters and the backfill version. The stored 7000 earns
  // money_earned_5k again, while version 1 keeps the career from being granted a second time.
  PlayerPrefs::SetString("AchievementUnlocked", "");
  Start();
  EXPECT_EQ(Unlocked(), R"({"list":["money_earned_5k"]})");
  // A finished stage is the first win; a finished level its opponent.
  career.ProgressModel->OnStageCompleted.Invoke(CareerLevelData{}, 0);
  career.ProgressModel->OnLevelCompleted.Invoke(0);
  const std::string* first =
      AchievementCatalog::OpponentKey(career.careerBotSettingsData->GetBotSettings(0).Type);
  EXPECT_TRUE(service->Store().IsUnlocked("career_first_win"));
  if (first != nullptr) {
    EXPECT_TRUE(service->Store().IsUnlocked(*first));
  }
  // The service reacts to the career model's events, so it goes before the career is unregistered
  // and the model released.
  service->Dispose();
  service.reset();
  ServiceLocator::Unregister<CareerManagerService>();
  career.ProgressModel = nullptr;
}

TEST_F(StellanAchievementsServiceTest, TheBackfillWaitsForTheFirstReconcileWithTheCloud) {
  CareerManagerService career;
  career.ProgressModel =
      std::make_shared<CareerProgressModel>(CareerSaveData{1, 0, false}, std::vector<CareerLevelData>(10));
  ServiceLocator::Register<CareerManagerService>(&career);
  PlayerPrefs::SetInt("Money", 9000);
  ProgressCloudSyncService sync;
  // Preparing the sync is enough to leave the first reconcile open, and the backfill holds back
  // while it is.
  sync.Prepare();
  ASSERT_FALSE(ProgressCloudSyncService::IsInitialReconcileDone());
  Start();
  Seconds(5, kStep);
  EXPECT_EQ(service->Store().BackfillVersion(), 0);
  EXPECT_EQ(service->Store().Get(C::MoneyEarned), 0) << "another device may have counted this money already";
  sync.Dispose();  // no cloud: nothing to wait for
  Seconds(3, kStep);
  EXPECT_EQ(service->Store().BackfillVersion(), 1);
  // 9000 less 5000, counted once the wait is over.
  EXPECT_EQ(service->Store().Get(C::MoneyEarned), 4000);
  EXPECT_TRUE(service->Store().IsUnlocked("career_first_win"));
  service->Dispose();
  service.reset();
  ServiceLocator::Unregister<CareerManagerService>();
  career.ProgressModel = nullptr;
}

TEST_F(StellanAchievementsServiceTest, TwoDevicesAddTheirSumsAndKeepTheLargerLevelAndEverySetMember) {
  ProgressCloudSyncService sync;
  sync.Prepare();
  // Running totals merge by their gains. The number of owned cars takes the larger value, since a
  // sum would count a car owned on both devices twice; the lists join.
  const std::pair<const char*, const char*> strategies[] = {
      {"AchievementRacesFinished", "DeltaMerge"},       {"AchievementPlayTimeMinutes", "DeltaMerge"},
      {"AchievementMultiplayerSessions", "DeltaMerge"}, {"AchievementMoneyEarned", "DeltaMerge"},
      {"AchievementDistanceMeters", "DeltaMerge"},      {"AchievementRiskyOvertakes", "DeltaMerge"},
      {"AchievementCarsOwned", "CounterMax"},           {"AchievementBackfillVersion", "CounterMax"},
      {"AchievementTunedCars", "StringListUnion"},      {"AchievementUnlocked", "StringListUnion"},
  };
  for (const auto& [key, strategy] : strategies) {
    const authcloudsave::PreferenceCloudSyncKey* row = sync.SyncConfig()->TryGetKey(key);
    ASSERT_NE(row, nullptr) << key;
    EXPECT_EQ(row->resolution, authcloudsave::ConflictResolution::Merge) << key;
    EXPECT_EQ(row->mergeStrategyId, strategy) << key;
  }
  sync.Dispose();
}

TEST_F(StellanAchievementsServiceTest, AnErrorInsideATickIsLoggedAndTheNextTickRuns) {
  PlayerPrefs::SetString("AchievementUnlocked", R"({"list":["career_first_win"]})");
  client->achievements().refused.insert("career_first_win");
  Start();
  SignIn();
  client->achievements().throwMessage = "platform gone";
  // The refused unlock is tried again at each tick, and its failure event reaches this listener,
  // whose exception then leaves the tick. The log therefore carries the listener's message, not
  // the platform's.
  const engine::Subscription failing = service->Client().UnlockFailed().Subscribe(
      [](const authcloudsave::AchievementsError&) { throw std::runtime_error("listener broke"); });
  Seconds(61, kStep);
  const std::string line = "[Service: StellanAchievementsService]: Achievements tick failed: listener broke";
  EXPECT_EQ(log().Count(line), 1U);
  Seconds(60, kStep);
  EXPECT_EQ(log().Count(line), 2U) << "the loop goes on";
}

TEST_F(StellanAchievementsServiceTest, AllCarsOwnedNeedsEveryCarMoneyAnAdOrTheCareerCanBring) {
  engine::GameObject* holder = engine::GameObject::Create("Cars");
  auto* checker = holder->AddComponent<CarDataChecker>();
  auto* owned = holder->AddComponent<CarsOpenController>();
  // A premium car differs by its real price key, not by its open type.
  const auto car = [](const std::string& key, CarOpenType type, bool premium) {
    auto so = std::make_shared<CarInfoSO>();
    auto id = std::make_shared<ScriptableID>();
    id->SetIdFromName(key);
    so->Info()._id = id;
    so->Info().CarOpenType = type;
    if (premium) so->Info().realPriceKey = std::string("sku");
    return so;
  };
  checker->RuntimeData = std::make_shared<CarData>();
  // Rio, Van and Boss are the cars needed. Gold is left out for its real price although its type
  // is Currency, and Cop for its Police type.
  checker->RuntimeData->_allCars = {
      car("Rio", CarOpenType::Currency, false), car("Van", CarOpenType::Ad, false),
      car("Gold", CarOpenType::Currency, true), car("Cop", CarOpenType::Police, false),
      car("Boss", CarOpenType::Career, false)};
  Start();
  owned->PlayerCars = {"Rio", "Van"};
  CarsOpenController::OnListCarsChanged().Invoke();
  EXPECT_FALSE(service->Store().IsUnlocked("cars_owned_all"));
  EXPECT_EQ(service->Store().Get(C::CarsOwned), 2);
  owned->PlayerCars = {"Rio", "Van", "Boss"};
  CarsOpenController::OnListCarsChanged().Invoke();
  EXPECT_TRUE(service->Store().IsUnlocked("cars_owned_all"));

  // A catalogue without such cars never grants it.
  service->Dispose();
  PlayerPrefs::SetString("AchievementUnlocked", "");
  // Now no car is needed, and owning all of none must not pass for owning all.
  checker->RuntimeData->_allCars = {car("Gold", CarOpenType::Currency, true),
                                    car("Cop", CarOpenType::Police, false)};
  Start();
  CarsOpenController::OnListCarsChanged().Invoke();
  EXPECT_FALSE(service->Store().IsUnlocked("cars_owned_all"));
}

TEST_F(StellanAchievementsServiceTest, AnswersAfterDisposeAreDropped) {
  client->achievements().withhold = true;
  Start();
  SignIn();
  ASSERT_EQ(client->achievements().Withheld(), 1U);  // the list
  service->Dispose();
  service.reset();
  // If the late answer were still taken up, this entry would show in the stored unlocks.
  client->achievements().states = {{"career_first_win", true, 100.0, {}}};
  client->achievements().ReleaseWithheld();
  // Gives answers handed to the main thread a few frames to arrive before the check.
  Frames(3);
  EXPECT_EQ(Unlocked(), "");
  EXPECT_EQ(StellanAchievementsService::Instance(), nullptr);
}

}  // namespace
}  // namespace tarn
