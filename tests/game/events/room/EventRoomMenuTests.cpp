// The way into the event room from the main menu, and the road it opens on.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/SwitchToScene.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

using EventRoomMenuTest = test::MenuBootFixture;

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
  EXPECT_EQ(AdditionalParamsService::OldTLEID(), 1);
}

}  // namespace
}  // namespace tarn
