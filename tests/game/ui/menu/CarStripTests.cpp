/*
 * Checks the strip of car tiles in the main menu: its contents, the marks and badges on a tile,
 * switching cars by a tap, scrolling and fitting between its neighbours. Most cases start the menu
 * and then compare the strip's tiles with the garage's visible cars, the hub's current car or the
 * icon library. Data that tiles take when they are built, such as library names and the remote
 * switch, has to be changed before the start. The icon library's lookups are also tried on a
 * library filled by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/menu/CarIconLibrary.h"
#include "game/ui/menu/CarStripItem.h"
#include "game/ui/menu/CarStripView.h"
#include "support/MenuFixture.h"

namespace tarn {
namespace {

using ::testing::ElementsAreArray;

class CarStripTest : public test::MenuFixture {
 protected:
  void StartStrip() {
    StartMenu();
    // The argument includes inactive objects. Without it the strip that is switched off remotely
    // would not be found and the assertion below would fail.
    strip = engine::FindObjectOfType<CarStripView>(true);
    ASSERT_NE(strip, nullptr);
  }
  // Finds a tile by car key, or null if the strip has none. It is looked up anew on each call,
  // which matters after a rebuild.
  CarStripItem* Tile(const std::string& key) const {
    for (const auto& ref : strip->_items)
      if (ref && ref->CarKey() == key) return ref.Get();
    return nullptr;
  }
  std::vector<std::string> TileNames() const {
    std::vector<std::string> names;
    for (const auto& ref : strip->_items) names.push_back(ref->gameObject()->name());
    return names;
  }
  // Builds the names the tiles should have from the garage's own list, for example "Car_Rio", so
  // the expected order isn't written down twice.
  std::vector<std::string> VisibleNames() const {
    std::vector<std::string> names;
    for (const auto& car : garage->VisibleCars()) names.push_back("Car_" + car->Info().CarRootKey());
    return names;
  }
  static float IconAlpha(const CarStripItem& tile) { return tile._icon->color().a; }
  // The scroll position as a share of the way: 0 is the start of the row, whatever its width.
  float Position() const { return strip->_scroll->horizontalNormalizedPosition(); }

  CarStripView* strip = nullptr;
};

TEST_F(CarStripTest, TheStripHoldsOneTilePerGarageCarInGarageOrder) {
  // The library is loaded once per application: a name cleared here is the strip's too.
  for (CarIconLibrary::Entry& entry : CarIconLibrary::Load()->_entries)
    if (entry.CarKey == "Kitten") entry.DisplayName.clear();
  StartStrip();
  EXPECT_TRUE(strip->gameObject()->activeInHierarchy());
  ASSERT_EQ(strip->_items.size(), garage->VisibleCars().size());
  EXPECT_THAT(TileNames(), ElementsAreArray(VisibleNames()));
  EXPECT_EQ(Tile("Kitten")->_label->text(), "Kitten") << "no display name: the key";
  EXPECT_EQ(Tile("BMWM3")->_label->text(), "Falcon S") << "the library's name";
  EXPECT_EQ(Tile("Rio")->_label->text(), "Sprout");
  EXPECT_EQ(Tile("Rio")->_icon->sprite()->name, "Icon_Rio");
}

TEST_F(CarStripTest, TheRemoteSwitchOffLeavesNoStrip) {
  // Stored before the menu starts, because the strip reads the switch on its way up and then
  // builds no tiles.
  engine::PlayerPrefs::SetString("MainMenuCarStrip", R"({"Enabled":false})");
  StartStrip();
  EXPECT_FALSE(strip->gameObject()->activeSelf());
  EXPECT_TRUE(strip->_items.empty());
  // The mark of the current car would be on the screen if any tile were drawn.
  EXPECT_EQ(Screen().find("●"), std::string::npos) << Screen();
  EXPECT_TRUE(OnScreen("[Button] Play (interactable)")) << "the rest of the menu is there";
}

TEST_F(CarStripTest, ACarNotOwnedIsDimmedUnderItsBadgeUntilBought) {
  StartStrip();
  CarStripItem* rio = Tile("Rio");
  CarStripItem* kitten = Tile("Kitten");
  EXPECT_FLOAT_EQ(IconAlpha(*rio), 1.0F);
  EXPECT_FALSE(rio->_lockedState->activeSelf());
  // The car isn't owned yet, so the icon is dimmed to 0.45, and the badge tells how the car is
  // obtained.
  EXPECT_FLOAT_EQ(IconAlpha(*kitten), 0.45F);
  EXPECT_TRUE(kitten->_lockedState->activeSelf());
  EXPECT_EQ(kitten->_badge->sprite()->name, "Badge_Money");
  EXPECT_EQ(Tile("BMWM3")->_badge->sprite()->name, "Badge_Ad");

  ShowCar("Kitten");
  PlayerData::AddMoney(10000);
  hub->BuyCar(true);
  Tick();
  // Buying updates the tile in place. The pointer taken before the purchase is therefore still
  // good for the checks below.
  ASSERT_EQ(Tile("Kitten"), kitten) << "the same tile, now owned";
  EXPECT_FLOAT_EQ(IconAlpha(*kitten), 1.0F);
  EXPECT_FALSE(kitten->_lockedState->activeSelf());
}

TEST_F(CarStripTest, TheCarInTheGarageCarriesTheMarkOwnedOrNot) {
  StartStrip();
  EXPECT_TRUE(OnScreen("[Button] Sprout ● (interactable)")) << Screen();
  EXPECT_TRUE(Tile("Rio")->_selectedState->activeSelf());
  // Two separate objects carry the mark: one for an owned car and one for a car not owned. Just
  // one of them is on for the current car.
  EXPECT_FALSE(Tile("Rio")->_selectedLockedState->activeSelf());

  ShowCar("Kitten");
  Frames(60);  // centred by now
  EXPECT_TRUE(OnScreen("[Button] Kitten ● (interactable)")) << Screen();
  EXPECT_TRUE(OnScreen("[Button] Sprout (interactable)")) << Screen();
  EXPECT_FALSE(Tile("Kitten")->_selectedState->activeSelf());
  EXPECT_TRUE(Tile("Kitten")->_selectedLockedState->activeSelf());
  // The index counts from zero in garage order, and Kitten comes right after the first car.
  EXPECT_EQ(strip->_selectedIndex, 1);
}

TEST_F(CarStripTest, ATapSwitchesThroughTheHubsRules) {
  StartStrip();
  // Waits out the 0.35 s in which the hub refuses another switch, so the taps below are judged by
  // the other rules.
  Seconds(0.4F);
  Tile("Rio")->_button->Press();  // the car shown
  EXPECT_TRUE(hub->CarArrowsEnabled()) << "no switch began";
  // Accepted at once: the tap on the car already shown began no switch and so started no new
  // waiting time.
  Tile("Bison")->_button->Press();
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Bison");
  Tile("Kitten")->_button->Press();  // within 0.35 s of the last switch
  WaitForCar();
  // The early tap is dropped, not put off: even after waiting, the shown car is still Bison.
  EXPECT_EQ(ShownCar(), "Bison");
  Seconds(0.4F);
  Tile("Kitten")->_button->Press();
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Kitten");
}

TEST_F(CarStripTest, TheRowGlidesToCentreTheCarAndADragStopsIt) {
  StartStrip();
  EXPECT_FLOAT_EQ(Position(), 0.0F) << "the first car sits at the start";
  ShowCar("AudiR8Premium");
  // Worked out by the strip itself, so the test doesn't depend on tile widths. The check that it
  // is above one half makes sure there is a real distance to glide.
  const float target = strip->GetCenteredPosition(*Tile("AudiR8Premium"));
  EXPECT_GT(target, 0.5F);
  Tick();
  const float early = Position();
  EXPECT_GT(early, 0.0F);
  EXPECT_LT(early, target) << "not a jump";
  Seconds(2.0F);
  // The glide ends exactly on the target and switches itself off, so it no longer holds the row
  // against the player.
  EXPECT_FLOAT_EQ(Position(), target);
  EXPECT_FALSE(strip->_isCentering);

  ShowCar("Rio");
  Tick();
  engine::ui::PointerEventData drag;
  // The handler is called directly in the middle of the glide back to the first car. From then on
  // the position must not move by itself.
  strip->OnBeginDrag(drag);
  const float held = Position();
  Seconds(0.5F);
  EXPECT_FLOAT_EQ(Position(), held) << "the player's drag wins";
}

TEST_F(CarStripTest, ContentNarrowerThanItsViewportCentresEveryTileAtTheStart) {
  StartStrip();
  strip->_leftNeighbour.Reset();  // no fitting: the strip keeps the width given here
  auto* rect = strip->gameObject()->GetComponent<engine::ui::RectTransform>();
  // Puts 4000 units between the two offsets, so all tiles fit into the viewport. With nothing left
  // to scroll, each tile's centred position is 0.
  rect->SetOffsetMin({-2000.0F, rect->offsetMin().y});
  rect->SetOffsetMax({2000.0F, rect->offsetMax().y});
  Tick();
  for (const auto& tile : strip->_items)
    EXPECT_FLOAT_EQ(strip->GetCenteredPosition(*tile), 0.0F) << tile->CarKey();
}

TEST_F(CarStripTest, TheStripFillsTheGapBetweenItsNeighboursWhileItIsWideEnough) {
  StartStrip();
  auto* rect = strip->gameObject()->GetComponent<engine::ui::RectTransform>();
  const auto* settings = strip->_leftNeighbour.Get();
  const auto* play = strip->_rightNeighbour.Get();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->gameObject()->name(), "PlayBtn");
  // Corner 0 is the lower left and corner 2 the upper right, so their x values are the left and
  // right edges.
  const float left = rect->worldCorners()[0].x;
  const float right = rect->worldCorners()[2].x;
  // A gap of 20 is kept on each side, which is the 40 in the width rule below.
  EXPECT_NEAR(left, settings->worldCorners()[2].x + 20.0F, 0.5F);
  EXPECT_NEAR(right, play->worldCorners()[0].x - 20.0F, 0.5F);

  // The right neighbour comes within 400 units and 40 of gap: the last size stays.
  auto* moved = strip->_rightNeighbour.Get();
  moved->SetAnchoredPosition(moved->anchoredPosition() + glm::vec2(-500.0F, 0.0F));
  Frames(2);
  EXPECT_NEAR(rect->worldCorners()[2].x, right, 0.5F);
  // The neighbour now stands at -500 + 200 = -300 from where it began, so the strip's right edge
  // follows to right - 300.
  moved->SetAnchoredPosition(moved->anchoredPosition() + glm::vec2(200.0F, 0.0F));
  Frames(2);
  EXPECT_NEAR(rect->worldCorners()[2].x, right - 300.0F, 0.5F) << "wide enough again";
}

TEST_F(CarStripTest, ATilePictureNamedLikeTheCarWinsOverTheLibrarysIcon) {
  StartStrip();
  // The empty first entry has to be skipped. The second is matched by the sprite's name, which
  // equals the car's key.
  strip->_tileIcons = {nullptr, engine::Sprite::Create("Kitten", 64.0F, 32.0F)};
  garage->OnVisibleCarsChanged();  // the strip rebuilds
  EXPECT_EQ(Tile("Kitten")->_icon->sprite()->name, "Kitten");
  EXPECT_EQ(Tile("Rio")->_icon->sprite()->name, "Icon_Rio");
  EXPECT_EQ(strip->_items.size(), garage->VisibleCars().size()) << "the old tiles are gone";
  Tick();
  // Counts the tiles in the scene after a frame, so old tiles that were just dropped from the list
  // and not destroyed would be noticed.
  EXPECT_EQ(engine::FindObjectsOfType<CarStripItem>().size(), garage->VisibleCars().size());
}

TEST_F(CarStripTest, TiersShowTheirBackgroundAndShineFromTheLibrary) {
  StartStrip();
  struct Case {
    const char* car;
    const char* background;  // null: none
    bool shine;
  };
  const Case cases[] = {{"Rio", nullptr, false}, {"Bison", "Tier_1", false}, {"BMWM1", "Tier_2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car);
    const CarStripItem* tile = Tile(c.car);
    EXPECT_EQ(tile->_tierBackground->gameObject()->activeSelf(), c.background != nullptr);
    // Without a background the tile's image is merely switched off, so there is no sprite name to
    // compare.
    if (c.background != nullptr) {
      EXPECT_EQ(tile->_tierBackground->sprite()->name, c.background);
    }
    EXPECT_EQ(tile->_shine->activeSelf(), c.shine);
  }
}

// ---- the library and a tile on their own ----

TEST(CarIconLibraryTest, LookupsTakeTheLaterOfTwoEntriesAndFindNothingForAnEmptyKey) {
  CarIconLibrary library;
  const auto first = engine::Sprite::Create("first", 1.0F, 1.0F);
  const auto second = engine::Sprite::Create("second", 1.0F, 1.0F);
  const auto background = engine::Sprite::Create("gold", 1.0F, 1.0F);
  // Fields are key, icon, name and tier. The later "Rio" replaces the earlier one as a whole: tier
  // 3 and no name, with "Old" not kept as a fallback. The entry without a key can't be looked up,
  // so its tier 2 never appears.
  library._entries = {{"Rio", first, "Old", 1}, {"", first, "Nameless", 2}, {"Rio", second, "", 3}};
  // Both styles are for tier 3. The first has no background and is passed over together with its
  // shine, so the result is "gold" without shine.
  library._tierStyles = {{3, nullptr, true}, {3, background, false}};
  engine::SpritePtr icon;
  std::string name;
  EXPECT_TRUE(library.TryGetIcon("Rio", icon));
  EXPECT_EQ(icon, second);
  EXPECT_FALSE(library.TryGetName("Rio", name)) << "the later entry has no name";
  EXPECT_EQ(library.GetTier("Rio"), 3);
  EXPECT_FALSE(library.TryGetIcon("", icon));
  EXPECT_EQ(library.GetTier(""), 0);
  EXPECT_EQ(library.GetTier("Kitten"), 0);
  engine::SpritePtr found;
  // Starts as true, so the false found below must have been written by the lookup.
  bool shine = true;
  EXPECT_TRUE(library.TryGetTierStyle(3, found, shine)) << "the first style with a background";
  EXPECT_EQ(found, background);
  EXPECT_FALSE(shine);
  EXPECT_FALSE(library.TryGetTierStyle(1, found, shine));
  // A miss clears the output: the background from the lookup before isn't left in it.
  EXPECT_EQ(found, nullptr);
}

TEST_F(CarStripTest, ATileWithABadgeImageButNoBadgeShowsNoLockedOverlay) {
  StartStrip();
  CarStripItem* kitten = Tile("Kitten");
  kitten->SetBadge(nullptr);
  EXPECT_FALSE(kitten->_lockedState->activeSelf());
  // With an image, a missing badge hides the overlay. Without one there is nothing to fill in, so
  // the overlay shows for a locked car regardless.
  kitten->_badge.Reset();  // no badge image at all: the overlay alone
  kitten->SetBadge(nullptr);
  EXPECT_TRUE(kitten->_lockedState->activeSelf());
}

}  // namespace
}  // namespace tarn
