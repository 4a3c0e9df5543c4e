// The racing template's room widgets, driven directly (normal play never calls them).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/Tarn_UIRoomTemplates.h"
#include "game/ui/UiBuilder.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using RoomTemplatesTest = test::AppFixture;

engine::ui::TextLabel* Label(const char* name) {
  return engine::ui::CreateUIObject(name)->AddComponent<engine::ui::TextLabel>();
}

TEST_F(RoomTemplatesTest, APlayerLineShowsTheNameUnreadyAndTheKickOnlyToTheMasterForOthers) {
  // Register is given nothing but a name, so the line can tell the local player only by comparing
  // it with this nickname.
  mp::Network::SetNickName("Host");
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  // The line hides its kick button on becoming active, so the button and both labels must be
  // assigned before EndConstruction.
  app().world().BeginConstruction();
  auto* line = engine::GameObject::Create("Line")->AddComponent<Tarn_UI_PlayerListLine>();
  line->PlayerNameText = Label("Name");
  line->PlayerReadyText = Label("Ready");
  line->kickButton = engine::GameObject::Create("Kick");
  app().world().EndConstruction();
  EXPECT_FALSE(line->kickButton->activeSelf()) << "hidden when it becomes active";
  // The newline in the peer's name turns into a blank, which keeps the line to a single row.
  line->Register("Guest\n");
  EXPECT_EQ(line->PlayerNameText->text(), "Guest ");
  EXPECT_EQ(line->PlayerReadyText->text(), "Not Ready");
  EXPECT_TRUE(line->kickButton->activeSelf()) << "the master may kick another player";
  // The same line is registered again, so the button shown for Guest has to be hidden, not merely
  // left alone.
  line->Register("Host");
  EXPECT_FALSE(line->kickButton->activeSelf()) << "not itself";
  line->SetPlayerReady(true);
  EXPECT_EQ(line->PlayerReadyText->text(), "Ready");
}

TEST_F(RoomTemplatesTest, ARoomLineOffersJoinBelowItsMostPlayersAndFullAtThem) {
  engine::GameObject* canvas = engine::ui::CreateUIObject("Canvas");
  auto* rect = canvas->GetComponent<engine::ui::RectTransform>();
  auto* line = canvas->AddComponent<Tarn_UI_RoomListLine>();
  line->RoomNameText = Label("Room");
  line->MapNameText = Label("Map");
  // The caption starts as a question mark, so Join and Full can only have come from Initialize.
  line->JoinRoomButton = UiBuilder::AddButton(rect, "Join", "?", "", {0.5F, 0.5F}, {0, 0}, {100, 50});
  // Three of four players leave a place free. With four of four the same line must change both its
  // caption and whether it can be pressed.
  line->Initialize("R", "Night", 3, 4);
  EXPECT_TRUE(line->JoinRoomButton->interactable());
  EXPECT_EQ(line->JoinRoomButton->GetComponentInChildren<engine::ui::TextGraphic>(true)->text(), "Join");
  line->Initialize("R", "Night", 4, 4);
  EXPECT_FALSE(line->JoinRoomButton->interactable());
  EXPECT_EQ(line->JoinRoomButton->GetComponentInChildren<engine::ui::TextGraphic>(true)->text(), "Full");
  EXPECT_EQ(line->roomName, "R");
}

}  // namespace
}  // namespace tarn
