// The quest-style event room on one road piece: its quest's settings, the end of a
// run (the result panel once, also when the run ends before the panel was made) and a
// room whose quest has no settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/events/TLEModeController.h"
#include "game/events/modes/OldTLEModeController.h"
#include "game/events/room/EventDataSettings.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/room/PickUpItem.h"
#include "game/player/ConstValue.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Drives the quest-style room by hand and reads its result off the game-over panel. The fixture
// builds one road piece with a spawner and a room holding a single quest. The tests pick that
// quest by ID, through Initialize or through the mode controller, then call Run and the end
// callbacks as the game would. Pick-ups are raised directly on the spawned items, so no car or
// physics takes part. The room's set-up spreads over frames, so a test that needs the panel ticks
// until its variant exists.
class OldTLEModeTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // The item, timer, counter and game-over paths given to the quest below refer to these
    // templates, so they are registered before anything can load them.
    EventRoomTemplates::RegisterTemplates();
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    auto* pool = engine::GameObject::Create("Roads")->AddComponent<Tarn_RoadPooling>();
    engine::GameObject* piece = engine::GameObject::Create("Piece");
    auto* road = piece->AddComponent<RoadPathLinker>();
    spawner = piece->AddComponent<EventItemSpawner>();
    road->_spawner = spawner;
    road->_visibleObjects = piece->AddComponent<EventVisibleObjects>();
    EventRoomTemplates::DressRoadPiece(*road, 0, 150, {});
    pool->roadObjects.roadObject = road;
    pool->Init();

    engine::GameObject* go = engine::GameObject::Create("Room");
    // Kept inactive while the settings, timer, viewer and panel are assigned, so that the
    // components wake with their references in place.
    go->SetActive(false);
    room = go->AddComponent<OldTLEModeController>();
    auto settings = std::make_shared<EventDataSettings>();
    EventGameSettings quest;
    // The only quest in the settings: a config with ID 1 finds it, and any other ID, such as the 7
    // used below, finds nothing.
    quest.QuestID = 1;
    quest.QuestType = QuestType::Halloween;
    quest.BonusType = BonusType::Pumpkin;
    quest.TimeInRace = 90;
    quest.CarKey = "CLS63Premium";
    quest.PickUpItemsData = {{EventRoomTemplates::ItemPath(BonusType::Pumpkin), 1.0F}};
    quest.TimerViewerPath = EventRoomTemplates::TimerPath;
    quest.EventItemCollectViewerPath = EventRoomTemplates::CounterPath;
    quest.EventGameOverVariantPath = EventRoomTemplates::GameOverPath;
    settings->_eventGameSettings.push_back(quest);
    room->_eventDataSettings = settings;
    room->_timer = go->AddComponent<EventTimer>();
    room->_collectItemsViewer = go->AddComponent<EventtemsCollectorManager>();
    panel = go->AddComponent<EventGameOverPanelController>();
    room->_gameoverPanelController = panel;
    go->SetActive(true);
  }

  // The panel shown, and the count it was shown with (-1 before).
  int Shown() const {
    const EventGameOverVariant* variant = panel->gameOverVariant.Get();
    // A panel that is off and a variant not yet made both give -1, which keeps them apart from 0,
    // a panel shown with nothing collected.
    return panel->isOn && variant != nullptr ? variant->needAddCount : -1;
  }
  void Collect(int items) {
    for (int i = 0; i < items; ++i) {
      // The index starts from 0 on each call, so a second call would raise the same items again.
      // Asking for more items than were dealt throws from at() and fails the test.
      PickUpItem* item = spawner->SpawnItems().at(static_cast<std::size_t>(i)).Get();
      item->OnPickUp.Invoke(item);
    }
  }

  EventItemSpawner* spawner = nullptr;
  OldTLEModeController* room = nullptr;
  EventGameOverPanelController* panel = nullptr;
};

TEST_F(OldTLEModeTest, TheRoomDrivesItsQuestsCarAndShowsItsResultOnce) {
  const OldTLEModeConfig config(1);
  room->Initialize(&config);
  ASSERT_TRUE(room->HasSettings());
  EXPECT_EQ(room->SpecialCarKey, "CLS63Premium");
  room->Run();
  // Stops as soon as the variant exists; after 600 frames without one the checks below fail
  // instead of the test hanging.
  for (int i = 0; i < 600 && panel->gameOverVariant.Get() == nullptr; ++i) Tick();
  EXPECT_TRUE(spawner->IsActive());
  Collect(4);
  room->OnPlayerExit();
  EXPECT_FALSE(spawner->IsActive());
  EXPECT_EQ(room->CollectCount(), 4);
  EXPECT_EQ(Shown(), 4);
  // The run has already ended with 4 items, so this second end must leave the shown count at 4.
  room->OnPlayerCrashed();  // a crash after the time end
  EXPECT_EQ(Shown(), 4);
}

// The room has no owned-cars controller: whether the quest's car was owned before the
// run comes from the stored list, so an owned car is not selected again at the end.
TEST_F(OldTLEModeTest, TheRoomKnowsFromTheStoredListWhetherItsCarWasOwned) {
  const OldTLEModeConfig config(1);
  room->Initialize(&config);
  EXPECT_FALSE(room->CarWasOwned());
  // Only the stored list changes between the two Initialize calls, so the answer turning true
  // shows that the list is read again each time.
  engine::PlayerPrefs::SetString(ConstValue::_buyCarData, R"({"list":["Rio","CLS63Premium"]})");
  room->Initialize(&config);
  EXPECT_TRUE(room->CarWasOwned());
}

TEST_F(OldTLEModeTest, AnEndBeforeTheSetUpStillShowsTheResult) {
  const OldTLEModeConfig config(1);
  room->Initialize(&config);
  room->OnPlayerCrashed();  // before the room ran its set-up
  for (int i = 0; i < 600 && panel->gameOverVariant.Get() == nullptr; ++i) Tick();
  // 0 rather than -1: the panel did come up, with an empty count, although the end came before its
  // variant was made.
  EXPECT_EQ(Shown(), 0);
}

TEST_F(OldTLEModeTest, AQuestWithoutSettingsIsAPlainDriveInTheSelectedCar) {
  struct Case {
    const char* what;
    bool withConfig;
    int questId;
    const char* error;
  };
  // The first case passes a null config, so its quest ID plays no part; the second passes a valid
  // config whose ID matches no quest.
  const Case cases[] = {
      {"no config", false, 0, "[Service: TleService]: Attempt to initialize TLE mode with missing config!"},
      {"unknown quest", true, 7, "[Service: TleService]: Missing quest type with ID 7!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one log, so it is emptied to make sure the message comes from this case's
    // Initialize.
    log().Clear();
    const OldTLEModeConfig config(c.questId);
    room->Initialize(c.withConfig ? &config : nullptr);
    EXPECT_TRUE(log().Contains(c.error));
    EXPECT_FALSE(room->HasSettings());
    EXPECT_TRUE(room->SpecialCarKey.empty());
    room->Run();
    Frames(2);
    EXPECT_FALSE(spawner->IsActive());
    room->OnPlayerExit();
    EXPECT_EQ(Shown(), -1);
    // The next case initializes the same room, so this run is stopped first.
    room->Stop();
  }
}

TEST_F(OldTLEModeTest, WithTheWeeklyEventsOffTheControllerPlaysTheMenusQuest) {
  AdditionalParamsService::SetOldTLEID(1);
  AdditionalParamsService::SetEventId(static_cast<int>(TLEType::SakuraSpirit));  // ignored while they are off
  auto* controller = engine::GameObject::Create("TLE")->AddComponent<TLEModeController>();
  controller->_oldBehaviour = room;
  controller->PrepareMode();
  EXPECT_EQ(controller->CurrentMode(), room);
  // None although an event ID was stored above: the old quest is not reported as a weekly event.
  EXPECT_EQ(controller->CurrentTLEMode(), TLEType::None);
  EXPECT_EQ(room->QuestID(), 1);
  EXPECT_EQ(room->SpecialCarKey, "CLS63Premium");
}

}  // namespace
}  // namespace tarn
