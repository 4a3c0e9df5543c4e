// The way into the event room from the main menu, the road it opens on, and a quest
// played through it: its pick-ups, its reward and the record kept on the way back.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/modes/OldTLEModeController.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/PickUpItem.h"
#include "game/events/room/SwitchToScene.h"
#include "game/player/GameContext.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/Quest.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/MenuBoot.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using EventRoomMenuTest = test::MenuBootFixture;

// The registry slot is filled by booting the menu, so the boot has to come before the look-up. The
// room is then entered with the same two calls the menu test below uses, the quest id first and
// the pop-up kind second.
TEST_F(EventRoomMenuTest, TheMenuOpensANightRoomPerPopUpKindWithItsRoadDressed) {
  BootToMenu();
  SwitchToScene* rooms = Linker::Instance()->SwitchToScene.Get();
  ASSERT_NE(rooms, nullptr) << "the menu's registry slot";
  ASSERT_EQ(rooms->eventRoomSettings.size(), 6u);
  for (const EventRoomSettings& room : rooms->eventRoomSettings) EXPECT_EQ(room.TraceName, TraceName::Night);

  rooms->SetQuestId(1);
  rooms->CreateEventRoom(EventPopUp::CLS);
  EXPECT_EQ(AdditionalParamsService::CurrentMode(), ModeType::TLE);
  RoadPathLinker* piece = nullptr;
  // Loading the room's scene is spread over frames, so the test polls for the road piece and gives
  // up after 1200 ticks. A load that never finishes then fails the assertion below instead of
  // hanging.
  for (int i = 0; i < 1200 && piece == nullptr; ++i) {
    Tick();
    piece = engine::FindObjectOfType<RoadPathLinker>(true);
  }
  ASSERT_NE(piece, nullptr) << "the room's scene loads";
  ASSERT_NE(piece->Spawner(), nullptr);
  // Every 15 m over the 500 m piece, the same pattern every road length.
  EXPECT_EQ(piece->Spawner()->_availableSpawnPoints.size(), 33u);
  ASSERT_NE(piece->VisibleObjects(), nullptr);
  EXPECT_EQ(piece->VisibleObjects()->_offObjects.size(), 7u) << "one entry per dressed quest type";
  // The id given to SetQuestId before the room was created must still be readable once the new
  // scene is up.
  EXPECT_EQ(AdditionalParamsService::OldTLEID(), 1);
}

// Quest 1 (Halloween, 10 pumpkins, the car "CLS63Premium") through the menu's way in,
// on a day of its range with the weekly events off.
TEST_F(EventRoomMenuTest, TheRoomsPickUpsCompleteQuestOneWhoseCarIsGrantedOnceAndKept) {
  // The date and the settings are in place before the boot, because the quests and events are set
  // up from them while the game starts.
  engine::Clock::SetNow(engine::DateTime(2025, 10, 26, 12, 0, 0));
  std::string section =
      test::ReadFile(std::filesystem::path(TARN_SOURCE_DIR) / "assets/RemoteConfig/TleRemoteSettings.json");
  // The 15 characters replaced are exactly the length of "IsEnable":true with its quotes and no
  // space. Only the first match changes, and if the asset spells it differently, find returns npos
  // and replace throws std::out_of_range.
  section.replace(section.find("\"IsEnable\":true"), 15, "\"IsEnable\":false");
  engine::PlayerPrefs::SetString("TleRemoteSettings", section);
  BootToMenu();
  ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  // The quest is looked up again at each use, so no pointer to it is held across the scene
  // changes.
  const auto questOne = [] { return FindRoomQuest(1); };
  ASSERT_NE(questOne(), nullptr);
  ASSERT_EQ(questOne()->Progress().Goal(), 10);
  const std::string car = "CLS63Premium";
  // The car must be missing at the start, otherwise the ownership checks further down would prove
  // nothing about the reward.
  ASSERT_FALSE(CarsOpenController::Instance()->IsCarContains(car));

  SwitchToScene* rooms = Linker::Instance()->SwitchToScene.Get();
  ASSERT_NE(rooms, nullptr);
  rooms->SetQuestId(1);
  rooms->CreateEventRoom(EventPopUp::CLS);
  OldTLEModeController* room = nullptr;
  EventItemSpawner* spawner = nullptr;
  // At 0.05 s a tick this allows up to 120 s of game time. The spawner must be active and hold at
  // least 12 items, because the pick-up loop below indexes items 0 to 11.
  for (int i = 0; i < 2400 && spawner == nullptr; ++i) {
    Tick(0.05F);
    room = engine::FindObjectOfType<OldTLEModeController>();
    for (EventItemSpawner* s : engine::FindObjectsOfType<EventItemSpawner>()) {
      if (s->IsActive() && s->SpawnItems().size() >= 12) spawner = s;
    }
  }
  ASSERT_NE(room, nullptr) << "the quest-style room runs";
  ASSERT_NE(spawner, nullptr) << "the room deals its items";
  EXPECT_EQ(room->QuestID(), 1);
  EXPECT_EQ(room->SpecialCarKey, car);

  int granted = 0;
  // The subscription is kept in a local that lives to the end of the test, so completions raised
  // on the way back to the menu would be counted as well.
  const engine::Subscription counting =
      GameContext::DailyQuestModel()->QuestManager().OnQuestCompleted.Subscribe([&](int) { ++granted; });
  // Raising the item's own event stands in for driving into it. Twelve pick-ups against a goal of
  // ten leave two past the goal, and index 3 is the fourth one, hence a score of 4 there.
  for (int i = 0; i < 12; ++i) {
    PickUpItem* item = spawner->SpawnItems().at(static_cast<std::size_t>(i)).Get();
    item->OnPickUp.Invoke(item);
    if (i == 3) {
      EXPECT_EQ(questOne()->Progress().CurrentScore(), 4);
    }
  }
  EXPECT_EQ(questOne()->Progress().CurrentScore(), 10);
  EXPECT_TRUE(questOne()->GoalReached());
  EXPECT_EQ(granted, 1) << "the two pick-ups past the goal grant nothing more";
  EXPECT_TRUE(CarsOpenController::IsCarOwned(car));

  // The time end is called directly instead of playing out the room's clock. Ending still takes
  // some frames, for which up to 100 ticks, or 5 s, are allowed.
  room->OnTimeEnd();
  for (int i = 0; i < 100 && !room->IsEnded(); ++i) Tick(0.05F);
  ASSERT_TRUE(room->IsEnded());
  // The room's own tally keeps all twelve pick-ups, while the quest's score stopped at its goal of
  // ten.
  EXPECT_EQ(room->CollectCount(), 12);
  EXPECT_EQ(ServiceContext::CarSelectedHandlerService()->SelectedCarKey().value_or(""), car);

  EventGameOverVariant* panel = nullptr;
  // The panel may exist before its buttons can be pressed, so the wait covers both, for up to 30
  // s.
  for (int i = 0; i < 600 && (panel == nullptr || !panel->ButtonsUsable()); ++i) {
    Tick(0.05F);
    panel = engine::FindObjectOfType<EventGameOverVariant>();
  }
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->ButtonsUsable());
  panel->OnMainMenuClick();
  for (int i = 0; i < 2400 && !MenuShowsItsCar(); ++i) Tick(0.05F);
  ASSERT_TRUE(MenuShowsItsCar());

  // From here the saved text is checked and not the live model, which shows that the progress
  // really reached the preferences.
  const auto record = nlohmann::json::parse(engine::PlayerPrefs::GetString("PlayerProgress"));
  const auto& daily = record["DailyQuestsData"];
  // Without this flag the loop would pass silently if quest 1 had no saved entry.
  bool found = false;
  for (const auto& save : daily["QuestsSave"]["_save"]) {
    if (save["ID"] != 1) continue;
    found = true;
    EXPECT_EQ(save["CurrentScore"], 10);
    EXPECT_EQ(save["GoalReached"], true);
  }
  EXPECT_TRUE(found) << record.dump();
  // The uses are added up over the saved rewards, an entry without a Count adding 0. A total of 1
  // means that one reward was used, and used once.
  int uses = 0;
  for (const auto& param : daily["RewardsUsedParams"]["_rewardParams"]) uses += param.value("Count", 0);
  EXPECT_EQ(uses, 1) << daily.dump();
  EXPECT_TRUE(CarsOpenController::Instance()->IsCarContains(car));
  // Still one after the return: loading the menu with a finished quest does not complete it again.
  EXPECT_EQ(granted, 1);
}

}  // namespace
}  // namespace tarn
