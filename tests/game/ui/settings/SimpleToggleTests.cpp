/*
 * Drives a toggle whose click raises an event and changes nothing else. Its state and its marker
 * object change together through OnCheckMark and OffCheckmark, or at start when startClicked is
 * set. The fixture's click counter tells real clicks apart from marking.
 */
#include <gtest/gtest.h>

#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/settings/SimpleToggle.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class MarkerToggleTest : public test::AppFixture {
 protected:
  // The marker begins inactive, so finding it active later proves that the toggle switched it on.
  // The counter is shared by every toggle made in one test.
  SimpleToggle* Make(bool startClicked) {
    engine::GameObject* go = engine::ui::CreateUIObject("Toggle");
    engine::GameObject* mark = engine::ui::CreateUIObject("Marker", go->transform());
    mark->SetActive(false);
    auto* toggle = go->AddComponent<SimpleToggle>();
    toggle->marker = mark;
    toggle->startClicked = startClicked;
    toggle->click.AddListener([this] { ++clicks; });
    return toggle;
  }
  static void Click(SimpleToggle& toggle) {
    engine::ui::PointerEventData data(nullptr);
    toggle.OnPointerClick(data);
  }
  int clicks = 0;
};

TEST_F(MarkerToggleTest, AClickOnlyTellsTheListenersAndAMarkedToggleIgnoresIt) {
  SimpleToggle* toggle = Make(false);
  Click(*toggle);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(toggle->clicked) << "the scene's binding marks it, not the click";
  EXPECT_FALSE(toggle->marker->activeSelf());

  toggle->OnCheckMark();
  EXPECT_TRUE(toggle->clicked);
  EXPECT_TRUE(toggle->marker->activeSelf());
  // The count stays at 1, which shows both that marking raised no event and that a marked toggle
  // swallows the click.
  Click(*toggle);
  EXPECT_EQ(clicks, 1);

  toggle->OffCheckmark();
  // Repeated on purpose: unmarking an unmarked toggle must leave the same state as unmarking once.
  toggle->OffCheckmark();
  EXPECT_FALSE(toggle->clicked);
  EXPECT_FALSE(toggle->marker->activeSelf());
}

TEST_F(MarkerToggleTest, AToggleAskedToStartMarkedShowsItsMarkerWithoutAClick) {
  SimpleToggle* marked = Make(true);
  SimpleToggle* plain = Make(false);
  Tick();
  EXPECT_TRUE(marked->clicked);
  EXPECT_TRUE(marked->marker->activeSelf());
  EXPECT_FALSE(plain->clicked);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace tarn
