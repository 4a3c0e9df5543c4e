// The chase on the Night highway as the scene builds it: the player's car left standing
// is caught by the interceptors' own triggers and busted, with no hand set on the rules.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/StellanStatsService.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/modes/police/ChaseSceneObjects.h"
#include "game/modes/police/PoliceCarSpawner.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kNight = 4;

// Loads the Night map in chase mode and waits for the local player, so each test begins with a
// chase built by the scene itself. The tests hold the handbrake and wait for the police to bust
// the standing car. One follows the catch, the other what is reported and counted afterwards.
class ChaseSceneTest : public test::AppFixture {
 protected:
  ChaseSceneTest() {
    test::PrepareOfflineHighwayRun(app(), kDt);
    ChaseSceneObjects::RegisterTemplates();
    PoliceInterceptorBuilder::RegisterTemplate();
    // The mode is chosen before the map is loaded, so that the scene finds it set when it starts.
    AdditionalParamsService::SetMode(ModeType::Chase);
    engine::SceneManager::LoadScene(kNight);
    // Waits at most 600 frames, which is 10 s. If no player appears the constructor still returns,
    // and the tests fail on their own checks.
    for (int frame = 0; frame < 600 && Linker::Instance()->localPlayer.Get() == nullptr; ++frame) Tick(kDt);
    chase = engine::FindObjectOfType<ChaseModeController>(true);
  }

  ChaseModeController* chase = nullptr;
};

TEST_F(ChaseSceneTest, ACarHeldStillIsCaughtByTheTriggersAndBusted) {
  ASSERT_NE(chase, nullptr);
  ASSERT_TRUE(chase->IsActive());
  ASSERT_NE(Linker::Instance()->localPlayer.Get(), nullptr);
  // The handbrake held from the start: the car stops and stands while the police come.
  engine::VirtualInput().Press(engine::KeyCode::Space);
  bool inRange = false;
  float seconds = 0.0f;
  constexpr float kLimit = 90.0f;  // s: the first car behind needs a few; the catch takes 15
  // Ends with the bust or at the time limit. In the second case the chase is still active, and the
  // check below fails with the seconds that passed.
  while (chase->IsActive() && seconds < kLimit) {
    Tick(kDt);
    seconds += kDt;
    if (const PoliceCarSpawner* spawner = chase->_spawner.Get())
      for (const auto& ref : spawner->ActiveBots())
        if (const PoliceInterceptController* bot = ref.Get(); bot != nullptr && bot->InCatchRange)
          inRange = true;
  }
  EXPECT_TRUE(inRange) << "an interceptor's trigger reached the player's car";
  EXPECT_FALSE(chase->IsActive()) << "after " << seconds << " s";
  EXPECT_TRUE(chase->IsPlayerCatched());
  EXPECT_GE(chase->CurrentScore().PoliceSpawnCount, 1);
}

TEST_F(ChaseSceneTest, ABustedChaseIsReportedOnceAsALostChaseAndCountsAsAFinishedRace) {
  ASSERT_NE(chase, nullptr);
  auto client = std::make_shared<platform::ScriptedGamesClient>(app().mainThread());
  // The client is signed in and installed before the two services are prepared, so they meet a
  // ready platform from the start.
  client->SetAuthenticated(true);
  platform::PlayGamesPlatform::Install(client);
  StellanStatsService stats;
  stats.Prepare();
  StellanAchievementsService achievements;
  achievements.Prepare();
  achievements.Initialize();
  // Cleans up on every way out, including an assertion that returns early. It is declared after
  // the services and so is destroyed before them, while its references still hold. A service is
  // disposed only if it is still the current instance.
  struct Disposer {
    StellanStatsService& service;
    StellanAchievementsService& achievements;
    ~Disposer() {
      if (StellanStatsService::Instance() == &service) service.Dispose();
      if (StellanAchievementsService::Instance() == &achievements) achievements.Dispose();
    }
  } disposer{stats, achievements};
  engine::VirtualInput().Press(engine::KeyCode::Space);
  for (float seconds = 0.0f; chase->IsActive() && seconds < 90.0f; seconds += kDt) Tick(kDt);
  ASSERT_TRUE(chase->IsPlayerCatched());
  Seconds(5.0f, kDt);  // the result panel
  std::vector<platform::PlayerGameEvent> races;
  // Events are recorded in batches together with others, so they are flattened and filtered by
  // name. The five seconds waited above also give a second report time to show up.
  for (const auto& batch : client->RecordedBatches())
    for (const platform::PlayerGameEvent& e : batch)
      if (e.Name() == "raceCompleted") races.push_back(e);
  ASSERT_EQ(races.size(), 1U);
  const auto& properties = races[0].Properties();
  ASSERT_EQ(properties.size(), 4U);
  // The properties are read by position, so their order is part of what is checked. std::get also
  // throws if a value has another type than the one asked for.
  EXPECT_GE(std::get<double>(properties[0].second), 0.0);
  EXPECT_FALSE(std::get<bool>(properties[2].second));
  EXPECT_EQ(std::get<std::string>(properties[3].second), "Chase");
  // A busted chase is reported as lost in the event, yet it still adds one to the finished races.
  EXPECT_EQ(achievements.Store().Get(AchievementCounter::RacesFinished), 1);
}

}  // namespace
}  // namespace tarn
