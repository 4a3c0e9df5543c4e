/*
 * Drives two toggles that share a sprite-swapping base, by clicks and by direct mark calls. A
 * click on an unmarked toggle first raises its event and then marks the toggle, which swaps the
 * sprite and, for the settings kind, turns the label and second image from white to black. That
 * order lets an owner clear its whole row in the listener without undoing the new mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/settings/SimpleToggleSettings.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class SimpleToggleTest : public test::AppFixture {
 protected:
  // Wires a toggle by hand: clickSprites holds the marked look first and the unmarked look second.
  // Nothing ticks here, so a test can still set fields such as startClicked before the toggle
  // starts.
  template <class T>
  T* Make(const char* name) {
    engine::GameObject* go = engine::ui::CreateUIObject(name);
    auto* image = go->AddComponent<engine::ui::Image>();
    auto* toggle = go->AddComponent<T>();
    toggle->clickSprites = {on, off};
    toggle->mainImage = image;
    toggle->textToggle = UiBuilder::AddLabel(go->GetComponent<engine::ui::RectTransform>(), "Text", name, "",
                                             {0.0F, 0.0F}, {100.0F, 40.0F});
    return toggle;
  }
  // Calls the click handler directly, so no hit testing takes part.
  void Click(SpriteCheckmarkToggle& toggle) {
    engine::ui::PointerEventData data(nullptr);
    toggle.OnPointerClick(data);
  }
  static const engine::SpritePtr& Drawn(const SpriteCheckmarkToggle& t) { return t.mainImage->sprite(); }

  // Default member initialisers run after the AppFixture base is constructed, so the sprites are
  // made with the fixture already set up.
  engine::SpritePtr on = UiBuilder::Sprite("On", {10.0F, 10.0F});
  engine::SpritePtr off = UiBuilder::Sprite("Off", {10.0F, 10.0F});
};

TEST_F(SimpleToggleTest, AClickMarksAnUnmarkedToggleAfterTellingItsListenersAndAMarkedOneIgnoresIt) {
  auto* toggle = Make<SimpleToggleSettings>("Choice");
  auto* second = toggle->gameObject()->AddComponent<engine::ui::Image>();
  toggle->secondImage = second;
  std::vector<bool> seenMarked;
  // Records the state at the moment of the event: a single false shows that listeners ran before
  // the mark, and a size still at 1 later shows that the second click raised nothing.
  toggle->click.AddListener([&] { seenMarked.push_back(toggle->clicked); });

  Click(*toggle);
  EXPECT_EQ(seenMarked, std::vector<bool>{false})
      << "the owner unmarks its row before the toggle marks itself";
  EXPECT_TRUE(toggle->clicked);
  EXPECT_EQ(Drawn(*toggle), on);
  EXPECT_EQ(toggle->textToggle->color(), engine::Color::black());
  EXPECT_EQ(second->color(), engine::Color::black());

  Click(*toggle);
  EXPECT_EQ(seenMarked.size(), 1U);

  toggle->OffCheckmark();
  EXPECT_FALSE(toggle->clicked);
  EXPECT_EQ(Drawn(*toggle), off);
  EXPECT_EQ(toggle->textToggle->color(), engine::Color::white());
  EXPECT_EQ(second->color(), engine::Color::white());
}

TEST_F(SimpleToggleTest, UnmarkingDrawsTheLookEvenWhenAlreadyUnmarkedAndMarkingTwiceKeepsIt) {
  auto* toggle = Make<SimpleToggleSettings>("Choice");
  // The toggle is unmarked already, so the off sprite can come back only if unmarking redraws
  // without checking the state.
  toggle->mainImage->SetSprite(nullptr);
  toggle->OffCheckmark();
  EXPECT_EQ(Drawn(*toggle), off);
  toggle->OnCheckMark();
  // Plants the wrong sprite on a marked toggle; if the second marking redrew the look, the on
  // sprite would replace it.
  toggle->mainImage->SetSprite(off);
  toggle->OnCheckMark();  // marked already: the look is not drawn again
  EXPECT_EQ(Drawn(*toggle), off);
  EXPECT_TRUE(toggle->clicked);
}

TEST_F(SimpleToggleTest, ATabMarksItselfWhenItStartsOnlyWhenAskedTo) {
  auto* first = Make<SimpleTogglePart>("First");
  // Has to be set before the first tick, which is when the toggle starts and looks at it.
  first->startClicked = true;
  auto* other = Make<SimpleTogglePart>("Other");
  int clicks = 0;
  first->click.AddListener([&] { ++clicks; });
  Tick();
  EXPECT_TRUE(first->clicked);
  EXPECT_EQ(Drawn(*first), on);
  EXPECT_FALSE(other->clicked);
  EXPECT_EQ(clicks, 0) << "marking at start is not a click";
  Click(*other);
  EXPECT_TRUE(other->clicked);
}

}  // namespace
}  // namespace tarn
