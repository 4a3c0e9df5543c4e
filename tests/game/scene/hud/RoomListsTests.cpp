// The online room's lists: the standings' rows and places, the players list and its
// rows across a master's departure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/hud/PlayerListItem.h"
#include "game/scene/hud/PlayerView.h"
#include "game/scene/hud/PlayersPanel.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// ---- a standings row ----

TEST(PlayerViewText, NamesAreShortenedPastTheirRowsLimitAndGapsSignedInKilometres) {
  struct Case {
    const char* name;
    bool isPlayer;
    const char* shown;
  };
  // Other players' names are cut when longer than 8 characters, while the local player's row has
  // room for at least 10. A cut name keeps 8 characters in either case. The name with Å shows that
  // characters are counted, not bytes, since Å takes two bytes in UTF-8.
  const Case names[] = {
      {"Alexandria", false, "Alexandr..."},   {"Alexandria", true, "Alexandria"},
      {"Maximilianus!", true, "Maximili..."}, {"Bob", false, "Bob"},
      {"ÅsaÅsaÅsaÅ", false, "ÅsaÅsaÅs..."},   {"Eightchr", false, "Eightchr"},
  };
  for (const Case& c : names) EXPECT_EQ(PlayerView::ShortName(c.name, c.isPlayer), c.shown) << c.name;
  EXPECT_EQ(PlayerView::FormatDistance(1.5F), "+ 1.50 km");
  EXPECT_EQ(PlayerView::FormatDistance(-0.25F), "- 0.25 km");
  // Zero has no sign but keeps the blank before the number, which is why level cars show two
  // blanks after their place in the standings below.
  EXPECT_EQ(PlayerView::FormatDistance(0.0F), " 0.00 km");
}

// ---- the standings ----

// One application in an offline room, a gameplay controller and the scene's panels;
// cars are network views the test places along z.
class StandingsTest : public test::AppFixture {
 protected:
  // This is SetUp and not a constructor because ASSERT_ macros return from the function, which a
  // constructor does not allow.
  void SetUp() override {
    AdditionalParamsService::SetItsOnline(true);
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    // The join needs a frame to complete, and the cars later take their owner's number from the
    // joined local player.
    Tick();
    ASSERT_TRUE(mp::Network::InRoom());
    // The linker, the gameplay handler and the panels are built as one group. The checks after
    // EndConstruction confirm that the panel then knows it is online and has found its handler.
    app().world().BeginConstruction();
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    handler = engine::GameObject::Create("GamePlayHandler")->AddComponent<Tarn_GamePlayHandler>();
    engine::GameObject* ui = engine::ui::CreateUIObject("MainUI");
    mainUi = ui->AddComponent<MainUIController>();
    RoomPanelsBuilder::AddRoomLists(*mainUi);
    app().world().EndConstruction();
    panel = mainUi->_onlineRaceLeaderboard.Get();
    ASSERT_TRUE(panel->IsOnline);
    ASSERT_NE(panel->_gameplayHandler.Get(), nullptr);
    panel->Show();
  }
  // A car at `z`; `mine` for the local player's.
  void Car(float z, bool mine, int viewId) {
    auto* view = engine::GameObject::Create("Car")->AddComponent<mp::NetworkView>();
    // Other cars get an owner number of 90 plus their view id, to keep it apart from the local
    // player's. The view id also decides the order of level cars.
    view->Bind(mp::Network::client(), viewId, mine ? mp::Network::LocalPlayer().actorNumber : 90 + viewId,
               mine);
    view->transform()->SetPosition({0.0F, 0.0F, z});
    handler->AddPlayer(view);
  }
  // Each shown row's place and gap texts, "" for a hidden row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& row : panel->playerViewVisual) {
      const PlayerView* view = row.Get();
      // A row counts as hidden when its place text is switched off. It still adds an empty string,
      // so an index in the result is also an index in playerViewVisual.
      if (view == nullptr || !view->positionText->gameObject()->activeSelf()) {
        rows.emplace_back();
        continue;
      }
      rows.push_back(view->positionText->text() + " " + view->distanceText->text());
    }
    return rows;
  }

  Tarn_GamePlayHandler* handler = nullptr;
  MainUIController* mainUi = nullptr;
  PlayersPanel* panel = nullptr;
};

TEST_F(StandingsTest, ThirdOfFiveSeesTheLeaderTheSecondItselfAndTheFourth) {
  Car(1500.0F, false, 11);
  Car(900.0F, false, 12);
  Car(500.0F, true, 13);
  Car(250.0F, false, 14);
  Car(100.0F, false, 15);
  Tick();
  // The index counts from zero, so third place is 2.
  EXPECT_EQ(panel->IndexInTable, 2);
  // Gaps are measured from the local car at 500, not from the leader: 1500 is 1.00 km ahead, 900
  // is 0.40 ahead and 250 is 0.25 behind. The own row has no gap, and the fifth car gets no row.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 + 1.00 km", "2 + 0.40 km", "3 ", "4 - 0.25 km"}));
  EXPECT_TRUE(panel->line->activeSelf());
  const PlayerView* own = panel->playerViewVisual[2].Get();
  EXPECT_TRUE(own->image->enabled()) << "the local player's row is highlighted";
  EXPECT_FALSE(panel->playerViewVisual[1]->image->enabled());
}

TEST_F(StandingsTest, LastOfTwoSeesTheLeaderThenItselfAndAloneOnlyItself) {
  Car(100.0F, true, 11);
  Tick();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 ", "", "", ""}));
  EXPECT_FALSE(panel->line->activeSelf()) << "no separator for one car";
  // The new car is 300 - 100 = 200 ahead, so the local car moves from the first row to the second.
  Car(300.0F, false, 12);
  Tick();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 + 0.20 km", "2 ", "", ""}));
}

TEST_F(StandingsTest, LevelCarsAreOrderedByViewIdAndAPlacePastTheListCountsAsTheLast) {
  // The cars are added in the order 12, 11, 13, so being first in the table cannot come from being
  // added first.
  Car(200.0F, false, 12);
  Car(200.0F, true, 11);
  Car(200.0F, false, 13);
  Tick();
  EXPECT_EQ(panel->IndexInTable, 0) << "level on z: the lower view id first";
  // The local car gone, its place is kept though the list is shorter.
  panel->IndexInTable = 7;
  for (const auto& car : handler->Players())
    if (car->IsMine()) engine::Destroy(car->gameObject());
  // One frame lets the destroyed car go and the next ranks the two that are left.
  Tick();
  Tick();
  // Place 7 is treated as the last of two, so two rows show. Neither is the local car's, so both
  // carry a gap, which is zero for level cars.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1  0.00 km", "2  0.00 km", "", ""}));
}

// ---- the players list ----

// Three games in one room, each with a gameplay controller and the players list.
class PlayersListRoom : public test::GamesInRoom {
 public:
  // The function runs once for each game, so every one has its own linker, controller and panels.
  PlayersListRoom()
      : GamesInRoom({"Ann", "Bob", "Cid"}, [](std::size_t) {
          engine::GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
          engine::GameObject::Create("Linker")->AddComponent<Linker>();
          engine::GameObject::Create("GameController")->AddComponent<GameController>();
          engine::GameObject* ui = engine::ui::CreateUIObject("MainUI");
          RoomPanelsBuilder::AddRoomLists(*ui->AddComponent<MainUIController>());
        }) {}
  OnlineRoomInfoPanel* Panel(std::size_t i) {
    // Linker::Instance() gives the linker of the game that is running, so it must be asked inside
    // Do for game i.
    return Do(i, [] { return Linker::Instance()->MainUIController->onlineRoomInfoPanel.Get(); });
  }
  std::vector<std::string> Shown(std::size_t i) {
    return Do(i, [&] {
      // Show comes first because the marks are brought up to date there; the texts read without it
      // could still name an earlier creator.
      Panel(i)->Show();
      return Panel(i)->RowTexts();
    });
  }
};

TEST(PlayersListTest, RowsMarkYouAndTheCreatorAndFollowTheMasterWhenItLeaves) {
  PlayersListRoom games;
  // The order of joining matters: Ann enters first and becomes the creator, and the rows follow
  // the same order.
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(games.Join(i, "R"));
  // A joiner too lists those already there (its controller's Init).
  games.Do(2, [] {
    Linker::Instance()->GameController->Init();
    return 0;
  });
  EXPECT_EQ(games.Shown(2), (std::vector<std::string>{"Ann (Creator)", "Bob", "Cid (You)"}));
  EXPECT_EQ(games.Shown(0), (std::vector<std::string>{"Ann (You) (Creator)", "Bob", "Cid"}));
  EXPECT_TRUE(games.Do(0, [&] { return games.Panel(0)->IsShown(); }));

  games.Do(0, [] { return mp::Network::LeaveRoom(); });
  // The other games hear of the departure only as the room is stepped, so the test waits until
  // Bob's game counts two players.
  ASSERT_TRUE(
      games.StepUntil([&] { return games.Do(1, [] { return mp::Network::PlayerList().size() == 2; }); }));
  // One more step gives Bob's scene a chance to act on the shorter list before its rows are read.
  games.Step();
  EXPECT_EQ(games.Shown(1), (std::vector<std::string>{"Bob (You) (Creator)", "Cid"}))
      << "the leaver's row went and the creator mark moved at the next Show";
  games.Do(1, [&] {
    games.Panel(1)->Hide();
    return 0;
  });
  EXPECT_FALSE(games.Do(1, [&] { return games.Panel(1)->IsShown(); }));
  EXPECT_TRUE(games.Do(1, [&] { return games.Panel(1)->gameObject()->activeSelf(); }))
      << "hidden, it stays active";
}

TEST(PlayersListTest, APeersNicknameIsShownOnOneLineAndCut) {
  // Ann joins first, so the peer with the awkward nickname is row 1 in her list.
  test::GamesInRoom games({"Ann", std::string("Line\nBreak") + "<b>WayTooLongNicknameForARow"},
                          [](std::size_t) {
                            engine::GameObject::Create("Linker")->AddComponent<Linker>();
                            engine::GameObject::Create("GameController")->AddComponent<GameController>();
                            engine::GameObject* ui = engine::ui::CreateUIObject("MainUI");
                            RoomPanelsBuilder::AddRoomLists(*ui->AddComponent<MainUIController>());
                          });
  ASSERT_TRUE(games.Join(0, "R"));
  ASSERT_TRUE(games.Join(1, "R"));
  const std::vector<std::string> rows = games.Do(0, [] {
    OnlineRoomInfoPanel* panel = Linker::Instance()->MainUIController->onlineRoomInfoPanel.Get();
    panel->Show();
    return panel->RowTexts();
  });
  ASSERT_EQ(rows.size(), 2u);
  // The cut falls after 10 units of Line Break and 10 more of <b>WayTooL. The tag uses up three of
  // them because it is treated as ordinary text.
  EXPECT_EQ(rows[1], "Line Break<b>WayTooL") << "a blank for the newline, cut at 20 units, tags as text";
}

}  // namespace
}  // namespace tarn
