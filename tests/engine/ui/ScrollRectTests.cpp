#include <gtest/gtest.h>

#include <vector>

#include "UITestSupport.h"
#include "engine/ui/ContentSizeFitter.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// A 400 x 300 vertical list at the screen's centre whose content stacks 100-unit
// rows from the top and grows with them.
class ScrollRectTest : public UIFixture {
 protected:
  ScrollRectTest() {
    Image* view = MakeImage(canvas, "View", {0, 0}, {400, 300});
    view->gameObject()->AddComponent<Mask>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    content = AddUIChild(RectOf(view), "Content");
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5F, 1});
    content->SetSizeDelta({0, 0});
    auto* stack = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    stack->SetChildControlHeight(false);
    stack->SetChildForceExpandHeight(false);
    content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(
        ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(content);
    for (int i = 0; i < 9; ++i) AddRow();
    Tick();
  }

  Image* AddRow() {
    Image* row = MakeImage(content, "Row" + std::to_string(rows.size()), {0, 0}, {400, 100});
    rows.push_back(row);
    return row;
  }

  Canvas* canvas = MakeCanvas("Canvas");
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<Image*> rows;
};

TEST_F(ScrollRectTest, NormalisedPositionsStayRightWhenTheContentChangesSize) {
  ASSERT_FLOAT_EQ(content->rect().height, 900.0F);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0F);  // at the top

  scroll->SetVerticalNormalizedPosition(0.0F);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600.0F);  // 900 of content, 300 shown

  // Six more rows: still 600 from the top, now half way down a 1200 scroll.
  for (int i = 0; i < 6; ++i) AddRow();
  Tick();
  EXPECT_FLOAT_EQ(content->rect().height, 1500.0F);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5F, 1e-5F);
  // Rows added and the position set in the same frame: the new size counts.
  AddRow();
  scroll->SetVerticalNormalizedPosition(0.0F);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1300.0F);

  // Shrunk below the view: the clamped list snaps back to the top and its
  // auto-hiding scrollbar goes away.
  auto* bar = MakeImage(canvas, "Bar", {210, 0}, {20, 300})->gameObject()->AddComponent<Scrollbar>();
  bar->SetDirection(Scrollbar::Direction::BottomToTop);
  scroll->SetVerticalScrollbar(bar);
  scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
  Tick();
  EXPECT_NEAR(bar->value(), 0.0F, 1e-5F);
  EXPECT_NEAR(bar->size(), 300.0F / 1600.0F, 1e-5F);
  for (std::size_t i = 2; i < rows.size(); ++i) rows[i]->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_FLOAT_EQ(content->rect().height, 200.0F);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0F);
  EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(ScrollRectTest, DraggingMovesTheContentAndInertiaCarriesItOn) {
  EventSystem* es = MakeEventSystem();
  std::vector<glm::vec2> changes;
  scroll->onValueChanged.AddListener([&](glm::vec2 v) { changes.push_back(v); });

  // Four moves of 25: the drag begins at the first (past the 10-pixel threshold) and
  // the content follows the finger from there.
  es->Drag(kCentre, kCentre + glm::vec2(0, 100), 4);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 75.0F);
  EXPECT_FALSE(scroll->dragging());
  Tick();
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_NEAR(changes[0].y, 525.0F / 600.0F, 1e-5F);

  // A flick over frames keeps moving after the finger lifts, until stopped.
  es->PointerDown(kCentre);
  for (int i = 1; i <= 4; ++i) {
    es->PointerMove(kCentre + glm::vec2(0, 20.0F * static_cast<float>(i)));
    Tick();
  }
  es->PointerUp(kCentre + glm::vec2(0, 80));
  const float released = content->anchoredPosition().y;
  Tick();
  EXPECT_GT(content->anchoredPosition().y, released);
  scroll->StopMovement();
  const float stopped = content->anchoredPosition().y;
  Tick();
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, stopped);

  // The clamped list never leaves its range.
  es->Drag(kCentre, kCentre + glm::vec2(0, 2000));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600.0F);
}

}  // namespace
}  // namespace tarn::test
