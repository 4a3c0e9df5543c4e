// The race leaderboard: racers ranked by their z, the gaps to the leader, the local
// player's place and racers who drop out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/RaceLeaderboardController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The fixture registers its row template under this path and hands the same path to the view, so
// the two uses must stay equal.
constexpr const char* kRowPath = "Tests/LeaderboardRow";

engine::ui::RichText* Text(engine::ui::RectTransform* parent, const char* name) {
  engine::ui::RectTransform* rect = engine::ui::AddUIChild(parent, name);
  return rect->gameObject()->AddComponent<engine::ui::TextLabel>();
}

// A board wired by hand: the constructor registers a row template and joins view and controller,
// Race puts cars on the road and ranks them once, and Rows and Place read back the texts a player
// would see.
class RaceLeaderboardTest : public test::AppFixture {
 protected:
  RaceLeaderboardTest() {
    engine::Resources::RegisterTemplate(kRowPath, [] {
      engine::GameObject* root = engine::ui::CreateUIObject("Row");
      auto* rect = root->GetComponent<engine::ui::RectTransform>();
      rect->SetSizeDelta({400.0F, 50.0F});
      auto* row = root->AddComponent<RaceLeaderboardElement>();
      row->_canvasGroup = root->AddComponent<engine::ui::CanvasGroup>();
      row->_positionText = Text(rect, "Position");
      row->_nameText = Text(rect, "Name");
      row->_distanceText = Text(rect, "Distance");
      return root;
    });
    engine::GameObject* panel = engine::ui::CreateUIObject("Leaderboard");
    view = panel->AddComponent<RaceLeaderboardView>();
    view->_canvasGroup = panel->AddComponent<engine::ui::CanvasGroup>();
    view->_elementsRoot = engine::ui::AddUIChild(panel->GetComponent<engine::ui::RectTransform>(), "Rows");
    view->_playerPositionText = Text(panel->GetComponent<engine::ui::RectTransform>(), "Place");
    view->_elementTemplate = kRowPath;
    board = engine::GameObject::Create("Board")->AddComponent<RaceLeaderboardController>();
    board->_view = view;
  }
  // Racers at these z, the local one at index `me`.
  void Race(const std::vector<float>& zs, int me) {
    // An entry's id is its index in zs and its name is R plus that index, so R2 is the car at
    // zs[2] and DeactivatePlayer(1) drops R1.
    std::vector<PlayerEntry> entries;
    for (std::size_t i = 0; i < zs.size(); ++i) {
      engine::GameObject* car = engine::GameObject::Create("Car" + std::to_string(i));
      car->transform()->SetPosition({0.0F, 0.0F, zs[i]});
      entries.emplace_back(static_cast<int>(i), "R" + std::to_string(i), car->transform(),
                           static_cast<int>(i) == me);
    }
    board->Initialize(entries);
    board->Show();
    board->Rank();
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const engine::Ref<RaceLeaderboardElement>& ref : view->Rows()) {
      const RaceLeaderboardElement* row = ref.Get();
      // A race with fewer racers can follow a longer one on the same board, so rows that are
      // switched off are left out.
      if (row == nullptr || !row->gameObject()->activeSelf()) continue;
      rows.push_back(row->_positionText->text() + " " + row->_nameText->text() + " " +
                     row->_distanceText->text());
    }
    return rows;
  }
  std::string Place() const { return view->_playerPositionText->text(); }

  RaceLeaderboardView* view = nullptr;
  RaceLeaderboardController* board = nullptr;
};

TEST_F(RaceLeaderboardTest, RanksByDistanceWithGapsToTheLeader) {
  Race({100.0F, 250.0F, 175.0F}, 2);
  // Gaps are taken from the leader at z 250: 250 - 175 = 75 reads 00.07km and 250 - 100 = 150
  // reads 00.15km. The leader has no gap, which leaves the blank at the end of its string.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 R1 ", "2 R2 00.07km", "3 R0 00.15km"}));
  EXPECT_EQ(Place(), "2/3");
}

TEST_F(RaceLeaderboardTest, ADroppedRacerSinksWithoutAGap) {
  Race({100.0F, 250.0F, 175.0F}, 2);
  board->DeactivatePlayer(1);
  board->Rank();
  // R1 led at 250 but now comes last, and gaps start from the new leader R2: 175 - 100 = 75.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 R2 ", "2 R0 00.07km", "3 R1 "}));
  const RaceLeaderboardElement* last = view->Rows()[2].Get();
  EXPECT_FLOAT_EQ(last->_canvasGroup->alpha(), 0.5F);
  EXPECT_THROW(board->DeactivatePlayer(7), std::out_of_range);
}

TEST_F(RaceLeaderboardTest, PlacesOfTwoDigitsAndFewerRows) {
  std::vector<float> zs;
  zs.reserve(12);
  // The cars stand at 1000, 990 and so on down to 890. Index 9 is at 910 with nine cars ahead,
  // hence place 10 of 12.
  for (int i = 0; i < 12; ++i) zs.push_back(static_cast<float>(1000 - i * 10));
  Race(zs, 9);
  EXPECT_EQ(Place(), "10/12");
  // The second race reuses the board that has just shown twelve racers, so ten rows must
  // disappear.
  Race({1234.0F, 0.0F}, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 R0 ", "2 R1 01.23km"}));
  EXPECT_EQ(Place(), "2/2");
}

}  // namespace
}  // namespace tarn
