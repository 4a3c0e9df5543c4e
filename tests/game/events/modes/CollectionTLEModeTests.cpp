// The collection event on one road piece: pick-ups turn into event points at the end
// of the run and, mid-run, whenever the game is paused, loses focus or quits; the
// remote settings' checks; the final panel made on demand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/EventServices.h"
#include "engine/core/Object.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/events/TleConfigs.h"
#include "game/events/TleRecords.h"
#include "game/events/modes/CollectionTLEModeController.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/room/PickUpItem.h"
#include "game/events/ui/TleTemplates.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Counts the immediate syncs the mode asks for.
class FlushCounter : public ProgressCloudSyncService {
 public:
  int flushes = 0;
  void RequestSync(float minIntervalSeconds) override {
    if (minIntervalSeconds == 0) ++flushes;
  }
};

std::string CollectionSettings(const std::string& time, int scorePerItem) {
  return R"({"type":1,"data":{"Time":)" + time + R"(,"scorePerItem":)" + std::to_string(scorePerItem) +
         R"(,"minTrafficDistance":5,"isPlayerCanCrash":false}})";
}

class CollectionTLEModeTest : public test::AppFixture {
 protected:
  void TearDown() override {
    flush.Dispose();
    services.Stop();
    AppFixture::TearDown();
  }

  // The Halloween collection with these remote settings, on one road piece, prepared.
  void Prepare(const std::string& time = "90", int scorePerItem = 1) {
    TleTemplates::RegisterTemplates();
    EventRoomTemplates::RegisterTemplates();
    flush.Prepare();
    services.Start(test::Section(test::EventEntry(1, "0,1,2,3,4,5,6", {{100, 200}, {300, 400}},
                                                  CollectionSettings(time, scorePerItem)),
                                 "1"));
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    auto* pool = engine::GameObject::Create("Roads")->AddComponent<Tarn_RoadPooling>();
    engine::GameObject* piece = engine::GameObject::Create("Piece");
    auto* road = piece->AddComponent<RoadPathLinker>();
    spawner = piece->AddComponent<EventItemSpawner>();
    road->_spawner = spawner;
    road->_visibleObjects = piece->AddComponent<EventVisibleObjects>();
    EventRoomTemplates::DressRoadPiece(*road, 0, 150, {});  // 11 spawn points
    pool->roadObjects.roadObject = road;
    pool->Init();

    engine::GameObject* uiRoot = engine::GameObject::Create("UIRoot");
    engine::GameObject* events = engine::GameObject::Create("Events");
    events->SetActive(false);  // the scene's references are set before its components wake
    ui = events->AddComponent<CollectionTLEUIController>();
    ui->_uiRoot = uiRoot;
    ui->_timer = uiRoot->AddComponent<EventTimer>();
    ui->_collectItemsViewer = uiRoot->AddComponent<EventtemsCollectorManager>();
    mode = events->AddComponent<CollectionTLEModeController>();
    mode->_uiController = ui;
    events->SetActive(true);

    ITLE* data = nullptr;
    ASSERT_TRUE(services.tle.TryGetTLEData(TLEType::Halloween, data));
    auto config = std::make_shared<CollectTLEConfig>();
    config->finalPanelPrefabPath = TleTemplates::CollectionFinalPanelPath;
    config->timerPrefabPath = EventRoomTemplates::TimerPath;
    config->collectedItemsCounterPrefabPath = EventRoomTemplates::CounterPath;
    config->availableItems = {{EventRoomTemplates::ItemPath(BonusType::Pumpkin), 1.0F}};
    mode->TLEModeBase::Prepare(data, config);
  }
  // The next items of the piece picked up, as the trigger reports them.
  void Collect(int items) {
    const auto& spawned = spawner->SpawnItems();
    for (int i = 0; i < items; ++i) {
      ASSERT_LT(next, spawned.size());
      PickUpItem* item = spawned[next++].Get();
      ASSERT_NE(item, nullptr);
      item->OnPickUp.Invoke(item);
    }
  }
  // Frames until the set-up made the final panel (the loads spread over frames).
  void UntilSetUp() {
    for (int i = 0; i < 600 && ui->FinalPanel() == nullptr; ++i) Tick();
  }
  int Score() const { return services.tle.GetScore(TLEType::Halloween); }

  FlushCounter flush;
  test::EventServices services;
  EventItemSpawner* spawner = nullptr;
  std::size_t next = 0;
  CollectionTLEUIController* ui = nullptr;
  CollectionTLEModeController* mode = nullptr;
};

TEST_F(CollectionTLEModeTest, APauseMidRunCommitsWhatWasCollectedAndTheTimeEndTheRest) {
  Prepare();
  ASSERT_TRUE(mode->IsPrepared());
  mode->Run();
  UntilSetUp();  // the road is dealt, the counter and timer set up, the panel made hidden
  ASSERT_NE(ui->FinalPanel(), nullptr);

  // Nothing collected: a pause commits nothing and asks no sync.
  mode->OnApplicationPause(true);
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(flush.flushes, 0);

  Collect(7);
  mode->OnApplicationPause(true);
  EXPECT_EQ(Score(), 7);
  EXPECT_EQ(flush.flushes, 1);
  mode->OnApplicationPause(false);  // coming back commits nothing
  EXPECT_EQ(flush.flushes, 1);

  Collect(3);
  mode->OnPlayerExit();  // the time end reaches the mode as the player's exit
  EXPECT_EQ(Score(), 10);
  EXPECT_EQ(mode->CommittedItems(), 10);
  ASSERT_NE(ui->FinalPanel(), nullptr);
  EXPECT_EQ(ui->FinalPanel()->CollectedItems(), 10);
  EXPECT_FALSE(spawner->IsActive());

  // Finished: focus loss, quit and a late crash add nothing.
  Collect(1);
  mode->OnApplicationFocus(false);
  mode->OnApplicationQuit();
  mode->OnPlayerCrashed();
  EXPECT_EQ(Score(), 10);
  EXPECT_EQ(ui->FinalPanel()->CollectedItems(), 10);
}

TEST_F(CollectionTLEModeTest, QuittingMidRunCommitsWhatWasCollected) {
  Prepare("12");
  mode->Run();
  UntilSetUp();
  Collect(4);
  mode->OnApplicationQuit();
  EXPECT_EQ(Score(), 4);
  EXPECT_EQ(flush.flushes, 1);
  EXPECT_FALSE(mode->IsRunFinished());
}

TEST_F(CollectionTLEModeTest, RemoteSettingsAreCheckedWhereTheyEnter) {
  struct Case {
    std::string time;
    int scorePerItem;
    float expectedTime;
    int expectedPerItem;
    std::optional<float> stored = std::nullopt;  // a length the record already holds
  };
  constexpr float kMin = CollectionTLEModeController::MIN_TIME;
  const std::vector<Case> cases = {
      {"90", 1, 90, 1},
      {"3", 1, kMin, 1},
      {"90", 0, 90, 1},
      {"90", -4, 90, 1},
      {"90", 3, 90, 3},
      {"1e39", 1, kMin, 1},
      {"90", 1, kMin, 1, std::numeric_limits<float>::quiet_NaN()},
      {"90", 1, kMin, 1, std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time + " s, " + std::to_string(c.scorePerItem) + " per item");
    auto item = std::make_unique<TleItem>();
    item->EventId = TLEType::Halloween;
    item->tLESettings.type = TLEEventType::Collection;
    item->tLESettings.rawData = R"({"Time":)" + c.time + R"(,"scorePerItem":)" +
                                std::to_string(c.scorePerItem) + R"(,"minTrafficDistance":2})";
    TLEEvent event(*item, std::make_shared<DataContainer>());
    if (c.stored)
      if (auto* settings = dynamic_cast<CollectionTLESettings*>(event.CachedSettings().get()))
        settings->Time = *c.stored;
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<CollectionTLEModeController>();
    probe->TLEModeBase::Prepare(&event, std::make_shared<CollectTLEConfig>());
    ASSERT_TRUE(probe->IsPrepared());
    ASSERT_NE(probe->Settings(), nullptr);
    EXPECT_TRUE(std::isfinite(probe->Settings()->Time));
    EXPECT_FLOAT_EQ(probe->Settings()->Time, c.expectedTime);
    EXPECT_EQ(probe->Settings()->minTrafficDistance, CollectionTLEModeController::MIN_TRAFFIC_DISTANCE);
    EXPECT_EQ(probe->ScorePerItem(), c.expectedPerItem);
  }

  // Another mode's configuration is refused.
  auto* probe = engine::GameObject::Create("Probe")->AddComponent<CollectionTLEModeController>();
  EXPECT_FALSE(probe->ValidateConfig(std::make_shared<RaceTLEConfig>().get()));
  EXPECT_TRUE(
      log().Contains("[Service: TleService]: TLE Config type mismatch! Required type CollectTLEConfig, "
                     "actual type RaceTLEConfig."));
}

TEST_F(CollectionTLEModeTest, AnEndBeforeTheSetUpMadeThePanelShowsAPanelMadeOnDemand) {
  Prepare("90", 5);
  // The car crashes before the mode ran its set-up: no panel exists yet.
  ASSERT_EQ(ui->FinalPanel(), nullptr);
  mode->OnPlayerCrashed();
  EXPECT_EQ(Score(), 0);
  EXPECT_TRUE(mode->IsRunFinished());
  ASSERT_NE(ui->FinalPanel(), nullptr);
  EXPECT_EQ(ui->FinalPanel()->CollectedItems(), 0);
  ASSERT_NE(ui->FinalPanel()->MainPanel(), nullptr);
  EXPECT_TRUE(ui->FinalPanel()->gameObject()->activeInHierarchy());

  // The mode activated afterwards keeps the shown panel and deals nothing.
  mode->Run();
  UntilSetUp();
  EXPECT_TRUE(ui->FinalPanel()->gameObject()->activeInHierarchy());
  EXPECT_FALSE(spawner->IsActive());
}

TEST_F(CollectionTLEModeTest, PointsOfManyItemsAtAHugeRateDoNotWrap) {
  Prepare("90", 1 << 30);
  mode->Run();
  UntilSetUp();
  Collect(3);  // 3 x 2^30 points is past the 32-bit range
  mode->OnPlayerExit();
  EXPECT_EQ(Score(), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace tarn
