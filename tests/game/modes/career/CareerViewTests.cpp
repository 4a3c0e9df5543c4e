/*
 * Checks what the player sees during a career race: the ranked list of racers with their gaps, the
 * player's place, the markers along the progress bar and the on-screen markers that point at
 * opponents. The tests hand the view ranked entries or bare transforms, tick the game where the
 * view has to follow something, and read back texts, colours and anchors. The player is known by a
 * flag or by the id passed in; the nickname "Tom" is for display only. Rows stay with the view
 * from one update to the next, so several tests update twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CareerScreensFixture.h"
#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/career/MarkerController.h"

namespace tarn {
namespace {

using engine::ui::RectTransform;

class CareerViewTest : public test::CareerScreensFixture {
 protected:
  // The career, the translations and the nickname are in place before the view is created. The
  // tick at the end lets the view start up before a test touches it.
  CareerViewTest() {
    Career(10, 0, 0);
    engine::GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
    AdditionalParamsService::SetNickname("Tom", false);
    engine::GameObject* root = engine::ui::CreateUIObject("UIRoot");
    root->AddComponent<engine::ui::Canvas>();
    const engine::Template* hud = engine::Resources::LoadTemplate(CareerView::TemplatePath);
    view = engine::Instantiate(*hud, root->transform())->GetComponent<CareerView>();
    Tick();
  }

  // A bare object with a position is enough, since the markers follow a transform and not a car.
  engine::Transform* Car(const std::string& name, float z) {
    engine::GameObject* car = engine::GameObject::Create(name);
    car->transform()->SetPosition({0.0F, 0.0F, z});
    return car->transform();
  }
  // The rank is given by hand, so a test decides the order itself and the distances serve only for
  // the gaps.
  static PlayerPosition Entry(const std::string& id, int rank, float distance, bool isPlayer) {
    PlayerPosition entry;
    entry.playerName = id;
    entry.position = rank;
    entry.distance = distance;
    entry.isPlayer = isPlayer;
    return entry;
  }
  struct Row {
    std::string position, name, distance;
    bool playerColours;
  };
  std::vector<Row> ShownRows() const {
    std::vector<Row> rows;
    // Rows that are not needed stay in the view's list but are switched off, so they have to be
    // skipped here.
    for (const auto& ref : view->playerPositionItems) {
      const PlayerPositionItem* row = ref.Get();
      if (row == nullptr || !row->gameObject()->activeSelf()) continue;
      rows.push_back({row->positionText->text(), row->nameText->text(), row->distanceText->text(),
                      row->parent->color() == row->myColor});
    }
    return rows;
  }
  // The progress-bar marker of the player's car, or of the opponent's.
  RectTransform* Marker(bool player) const {
    // Bar markers carry no id, so the player's is recognised by its type; asking for the opponent
    // gives the first marker of another type.
    for (const auto& [trackable, rect] : view->trackableMarkers)
      if ((dynamic_cast<const Career::PlayerMarker*>(trackable.get()) != nullptr) == player)
        return rect.Get();
    return nullptr;
  }

  CareerView* view = nullptr;
};

TEST(PlayerPositionItemGap, ReadsWholeKilometresAndHundredthsInSevenCharacters) {
  struct Case {
    float metres;
    const char* text;
  };
  // Digits are cut off, not rounded: 1234.5 m is 1.2345 km and reads 01.23, and 9 m reads 00.00.
  // The text keeps its width at every value, so the column does not shift.
  for (const Case c : {Case{1234.5F, "01.23km"}, Case{12345.0F, "12.34km"}, Case{150.0F, "00.15km"},
                       Case{0.0F, "00.00km"}, Case{9.0F, "00.00km"}, Case{99999.0F, "99.99km"},
                       // Beyond the format: the last two whole digits; a racer ranked ahead
                       // but a frame behind reads no gap rather than stray characters.
                       Case{123456.0F, "23.45km"}, Case{-50.0F, "00.00km"}}) {
    SCOPED_TRACE(c.metres);
    std::array<char, PlayerPositionItem::DistanceChars> text{};
    PlayerPositionItem::FormatGap(c.metres, text);
    // The string is built from the array's full size, so the length is checked too and no
    // terminator is needed.
    EXPECT_EQ(std::string(text.data(), text.size()), c.text);
  }
}

TEST_F(CareerViewTest, TheTrailingPlayerReadsTheGapAndTheirPlaceOverTheTotal) {
  // The gap is the difference in distance: 650 - 500 = 150 m, shown as 00.15km on the trailing
  // row. The leader has no one ahead, so its gap stays blank.
  view->SetPlayersPositionList({Entry("Angelica", 1, 650.0F, false), Entry("Player", 2, 500.0F, true)}, 1.0F);
  const std::vector<Row> rows = ShownRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].position, "1");
  EXPECT_EQ(rows[0].name, "Angelica");
  EXPECT_EQ(rows[0].distance, "");
  EXPECT_FALSE(rows[0].playerColours);
  EXPECT_EQ(rows[1].position, "2");
  EXPECT_EQ(rows[1].name, "Tom");
  EXPECT_EQ(rows[1].distance, "00.15km");
  EXPECT_TRUE(rows[1].playerColours);
  EXPECT_EQ(view->yourPosition->text(), "2/2");

  // The same view is given the reverse order, and the place must follow the player's entry up to
  // first.
  view->SetPlayersPositionList({Entry("Player", 1, 700.0F, true), Entry("Angelica", 2, 690.0F, false)}, 1.0F);
  EXPECT_EQ(view->yourPosition->text(), "1/2");
  // Places past the five characters' reach stay inside them.
  view->UpdateYourPosition(Entry("Player", 120, 0.0F, true), 150);
  // 120 of 150 would take seven characters, so each number is held at 99.
  EXPECT_EQ(view->yourPosition->text(), "99/99");
  // Two digits on each side of the slash fill the five characters exactly.
  view->UpdateYourPosition(Entry("Player", 12, 0.0F, true), 15);
  EXPECT_EQ(view->yourPosition->text(), "12/15");
}

// A player whose nickname is a bot's name is still the player, and the bot an opponent.
TEST_F(CareerViewTest, TheIsPlayerFlagNotTheNameTellsThePlayersRow) {
  // The bot's id and the player's nickname are both Tom here, so a comparison by name could colour
  // the wrong row.
  view->SetPlayersPositionList({Entry("Tom", 1, 800.0F, false), Entry("Player", 2, 700.0F, true)}, 1.0F);
  const std::vector<Row> rows = ShownRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[0].playerColours);
  EXPECT_TRUE(rows[1].playerColours);
  EXPECT_EQ(view->yourPosition->text(), "2/2");
}

TEST_F(CareerViewTest, RowsAreReusedAndThoseBeyondTheListHidden) {
  view->SetPlayersPositionList(
      {Entry("Angelica", 1, 900.0F, false), Entry("Lora", 2, 800.0F, false), Entry("Player", 3, 10.0F, true)},
      1.0F);
  EXPECT_EQ(view->yourPosition->text(), "3/3");
  // Three rows exist by now. The shorter list must neither add rows nor remove any; the third is
  // only hidden.
  const std::size_t made = view->playerPositionItems.size();
  view->SetPlayersPositionList({Entry("Player", 1, 900.0F, true), Entry("Angelica", 2, 800.0F, false)}, 1.0F);
  EXPECT_EQ(view->playerPositionItems.size(), made);
  ASSERT_EQ(ShownRows().size(), 2u);
  // A reused row follows the racer now at its rank.
  EXPECT_EQ(ShownRows()[0].name, "Tom");
  // This row showed Angelica before, so its colours have to be set again on each update, not only
  // when the row is made.
  EXPECT_TRUE(ShownRows()[0].playerColours);
  EXPECT_EQ(ShownRows()[1].name, "Angelica");
  // 900 - 800 = 100 m behind the player, who now leads.
  EXPECT_EQ(ShownRows()[1].distance, "00.10km");
}

TEST_F(CareerViewTest, UnknownBotIdsReadAsTheOpponentText) {
  view->SetPlayersPositionList({Entry("NoSuchBot", 1, 10.0F, false), Entry("Player", 2, 0.0F, true)}, 1.0F);
  EXPECT_EQ(ShownRows()[0].name, engine::Localization::GetTranslation("Opponent_Text", "Opponent_Text"));
  // Makes sure that a translation was found; otherwise the line above would also pass with the
  // bare key on both sides.
  EXPECT_NE(ShownRows()[0].name, "Opponent_Text");
}

TEST_F(CareerViewTest, ProgressMarkersFollowTheRacersAlongTheBar) {
  engine::Transform* player = Car("Player", 600.0F);
  engine::Transform* bot = Car("Angelica", 900.0F);
  view->Init({{"Player", player}, {"Angelica", bot}}, "Player", 1200.0F);
  Tick();
  ASSERT_EQ(view->trackableMarkers.size(), 2u);
  RectTransform* playerMarker = Marker(true);
  RectTransform* botMarker = Marker(false);
  ASSERT_NE(playerMarker, nullptr);
  ASSERT_NE(botMarker, nullptr);
  // The player's marker is drawn over the opponent's.
  EXPECT_GT(playerMarker->transform()->GetSiblingIndex(), botMarker->transform()->GetSiblingIndex());
  // The anchor is the distance driven over the race's length: 600 / 1200 = 0.5 for the player and
  // 900 / 1200 = 0.75 for the bot.
  EXPECT_FLOAT_EQ(playerMarker->anchorMin().x, 0.5F);
  EXPECT_FLOAT_EQ(botMarker->anchorMin().x, 0.75F);
  EXPECT_EQ(botMarker->anchoredPosition(), glm::vec2(0.0F, 15.0F));
  player->SetPosition({0.0F, 0.0F, 5000.0F});
  Tick();
  // 5000 m of 1200 would be more than 4, so the anchor is held at 1, the end of the bar.
  EXPECT_FLOAT_EQ(playerMarker->anchorMin().x, 1.0F);
  // A racer gone from the road slides to the start of the bar.
  engine::Destroy(bot->gameObject());
  // Two ticks give the destroyed object time to go and the view time to notice it.
  Tick();
  Tick();
  EXPECT_FLOAT_EQ(botMarker->anchorMin().x, 0.0F);
}

TEST_F(CareerViewTest, ARaceOfNoLengthLeavesTheMarkersAlone) {
  // Dividing 600 by a length of zero would give an infinite anchor and throw the marker off the
  // screen, so with no length the view must leave it where it is.
  view->Init({{"Player", Car("Player", 600.0F)}}, "Player", 0.0F);
  ASSERT_EQ(view->trackableMarkers.size(), 1u);
  const glm::vec2 before = view->trackableMarkers[0].second->anchorMin();
  Frames(3);
  EXPECT_EQ(view->trackableMarkers[0].second->anchorMin(), before);
  EXPECT_EQ(view->trackableMarkers[0].second->anchoredPosition(), glm::vec2(0.0F, 0.0F));
}

TEST_F(CareerViewTest, OnlyOpponentsGetOnScreenMarkersWithTheLevelsBotIcon) {
  MarkerController* markers = view->MarkerController();
  ASSERT_NE(markers, nullptr);
  markers->SetTargets({{"Player", Car("Player", 0.0F)}, {"Angelica", Car("Angelica", 20.0F)}}, "Player");
  // The second call gives another transform for the same id and must leave one marker, not two.
  // The player's id is filtered out in the first call.
  markers->SetTargets({{"Angelica", Car("Angelica", 30.0F)}}, "Player");
  ASSERT_EQ(markers->markers.size(), 1u);
  ASSERT_TRUE(markers->markers.contains("Angelica"));
  // The fixture gives level 0 the bot type 0, and the marker's type and icon come from that
  // level's config.
  EXPECT_EQ(markers->MarkerSettings.Type, BotType::Angelica);
  EXPECT_EQ(markers->MarkerSettings.Icon, MarkerData::Load()->GetIcon(BotType::Angelica));
}

// The opponent behind the camera and to its left: the marker is pinned to the bottom
// edge on the mirrored side with the arrow out; once the opponent is ahead on screen
// the pointer hides.
TEST_F(CareerViewTest, AnOffScreenOpponentsMarkerSlidesAlongTheBottomAndPointsAtIt) {
  engine::GameObject* eye = engine::GameObject::Create("Camera");
  // The markers need a main camera to place anything on screen, and the tag is what makes this one
  // the main camera.
  eye->SetTag(engine::Camera::kMainCameraTag);
  eye->AddComponent<engine::Camera>();
  MarkerController* markers = view->MarkerController();
  engine::Transform* bot = Car("Angelica", -20.0F);
  // Ten to the left and twenty behind: atan(10 / 20) is 26.57 degrees, so the bot lies 180 - 26.57
  // = 153.43 degrees away from straight ahead. That is the angle behind the arrow check further
  // down.
  bot->SetPosition({-10.0F, 0.0F, -20.0F});
  markers->SetTargets({{"Player", Car("Player", 0.0F)}, {"Angelica", bot}}, "Player");
  PlayerMarkerView* marker = markers->markers.at("Angelica").Get();
  ASSERT_NE(marker, nullptr);
  Tick();
  const PointerIcon* pointer = marker->icon.Get();
  const engine::Rect canvas = marker->canvasRect->rect();
  EXPECT_LT(marker->Rect->anchoredPosition().x, 0.0F);
  // Positions count from the canvas centre, so the left edge is at minus half the width. The
  // marker may slide only as far as the side margin, and 0.01 absorbs rounding.
  EXPECT_GE(marker->Rect->anchoredPosition().x, -canvas.width * 0.5F + PlayerMarkerView::SideMargin - 0.01F);
  EXPECT_FLOAT_EQ(marker->Rect->anchoredPosition().y, -canvas.height * 0.5F + PlayerMarkerView::BottomMargin);
  EXPECT_EQ(pointer->canvasGroup->alpha(), 1.0F);
  EXPECT_TRUE(pointer->arrowImage->enabled());
  // Behind and to the left, seen looking ahead: 153.4 degrees, plus the arrow's half turn.
  EXPECT_NEAR(pointer->rottationObject->eulerAngles().z, 153.43F + 180.0F, 0.1F);

  // Straight ahead and on screen, the bot needs no pointer, so the pointer fades out and the
  // marker sits near the middle.
  bot->SetPosition({0.0F, 0.0F, 30.0F});
  Tick();
  EXPECT_EQ(pointer->canvasGroup->alpha(), 0.0F);
  EXPECT_FALSE(pointer->arrowImage->enabled());
  EXPECT_NEAR(marker->Rect->anchoredPosition().x, 0.0F, 1.0F);

  engine::Destroy(bot->gameObject());
  Tick();
  Tick();
  // The marker outlives its target and is only switched off, so the pointer taken earlier can
  // still be read here.
  EXPECT_FALSE(marker->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tarn
