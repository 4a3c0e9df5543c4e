/*
 * Checks the sizes and positions that layout components give to their rectangles. Each test builds
 * a small tree under the canvas, sets up a group or fitter, ticks a frame so that the layout runs,
 * and compares the result with numbers worked out by hand. Changes made afterwards show when a
 * layout is refreshed: on the next tick, or immediately through a forced rebuild.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UITestSupport.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

void ExpectVec(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3F) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3F) << what;
}

class LayoutTest : public UIFixture {
 protected:
  Canvas* canvas = MakeCanvas("Canvas");

  RectTransform* Child(RectTransform* parent, const std::string& name, glm::vec2 size) {
    RectTransform* rt = AddUIChild(parent, name);
    rt->SetSizeDelta(size);
    return rt;
  }
  // Left at -1, the flexible width claims no spare room: in the row test A and C stay at their
  // preferred 100 and 50.
  LayoutElement* Element(RectTransform* rt, float preferredWidth, float flexibleWidth = -1) {
    auto* e = rt->gameObject()->AddComponent<LayoutElement>();
    e->SetPreferredWidth(preferredWidth);
    e->SetFlexibleWidth(flexibleWidth);
    return e;
  }
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTopInsideItsPadding) {
  RectTransform* list = Place(canvas, "List", {0, 0}, {300, 400});
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, so the children get 300 - 10 - 10 = 280 of width and
  // start 20 below the top.
  group->SetPadding({10, 10, 20, 20});
  group->SetSpacing(5);
  group->SetChildAlignment(TextAnchor::UpperCenter);
  // With height control and forced expansion both off, the children keep their 50 and 70 and the
  // unused height of the list stays empty.
  group->SetChildControlHeight(false);
  group->SetChildForceExpandHeight(false);
  RectTransform* first = Child(list, "First", {0, 50});
  // This child and the ignored one are 500 tall, so counting either would push Second down and
  // inflate the preferred height.
  Child(list, "Skipped", {0, 500})->gameObject()->SetActive(false);
  Element(Child(list, "Ignored", {0, 500}), -1)->SetIgnoreLayout(true);
  RectTransform* second = Child(list, "Second", {0, 70});
  Tick();

  // Widths fill the padded width (forced to expand); heights are the children's own.
  for (RectTransform* rt : {first, second}) {
    ExpectVec(rt->anchorMin(), {0, 1}, rt->gameObject()->name() + " anchors");
    EXPECT_FLOAT_EQ(rt->rect().width, 280.0F);
  }
  // Anchored at the top left with the pivot in the middle: x is 10 + 280 / 2 = 150, y is -(20 + 50
  // / 2) = -45. For Second, half of its 70 adds to the 75 above it, giving -110.
  ExpectVec(first->anchoredPosition(), {150, -45}, "first");     // top at 20 below the list's top
  ExpectVec(second->anchoredPosition(), {150, -110}, "second");  // 20 + 50 + 5 below the top
  EXPECT_FLOAT_EQ(group->preferredHeight(), 20 + 50 + 5 + 70 + 20);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareWidthByFlexibility) {
  RectTransform* row = Place(canvas, "Row", {0, 0}, {500, 60});
  auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetSpacing(10);
  // Forced expansion would hand A and C a share of the spare width as well.
  group->SetChildForceExpandWidth(false);
  RectTransform* a = Child(row, "A", {0, 0});
  RectTransform* b = Child(row, "B", {0, 0});
  RectTransform* c = Child(row, "C", {0, 0});
  Element(a, 100);
  Element(b, 100, 1);
  Element(c, 50);
  Tick();
  // 270 preferred, 230 spare, all of it to B.
  EXPECT_FLOAT_EQ(a->rect().width, 100.0F);
  // Preferred widths and two gaps make 100 + 100 + 50 + 20 = 270, and B adds the remaining 230 to
  // its own 100.
  EXPECT_FLOAT_EQ(b->rect().width, 330.0F);
  EXPECT_FLOAT_EQ(c->rect().width, 50.0F);
  // The centre of C, whose right edge touches the end of the row: 500 - 50 / 2.
  EXPECT_FLOAT_EQ(c->anchoredPosition().x, 475.0F);
  EXPECT_FLOAT_EQ(a->rect().height, 60.0F);

  // A child added later is laid out on the next frame, or at once when forced.
  Element(Child(row, "D", {0, 0}), 40);
  Tick();
  // D costs its 40 and one more gap of 10, which comes out of B's share; E takes another 50 the
  // same way.
  EXPECT_FLOAT_EQ(b->rect().width, 280.0F);
  Element(Child(row, "E", {0, 0}), 40);
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  EXPECT_FLOAT_EQ(b->rect().width, 230.0F);
}

TEST_F(LayoutTest, ContentSizeFitterFollowsTheTextNextFrame) {
  TextLabel* label = MakeLabel(canvas, "Label", "Hello");
  label->SetFontSize(20);  // 10 units a character, 24 a line
  auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  Tick();
  ExpectVec(label->rectTransform()->sizeDelta(), {50, 24}, "fitted");
  label->SetText("Hello world");
  EXPECT_FLOAT_EQ(label->rectTransform()->sizeDelta().x, 50.0F);  // not before the canvas update
  Tick();
  // Eleven characters at 10 units each; the width follows the text, so it stays on one line and
  // the height does not change.
  ExpectVec(label->rectTransform()->sizeDelta(), {110, 24}, "refitted");
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
  RectTransform* frame = Place(canvas, "Frame", {0, 0}, {400, 300});
  RectTransform* picture = Child(frame, "Picture", {300, 100});
  auto* fitter = picture->gameObject()->AddComponent<AspectRatioFitter>();
  fitter->SetAspectRatio(2.0F);
  struct Case {
    AspectRatioFitter::AspectMode mode;
    glm::vec2 size;
  };
  using M = AspectRatioFitter::AspectMode;
  // The ratio is width over height. The first mode keeps the picture's own width, 300 / 2 = 150,
  // so it has to run before the others replace that width. Fitting takes the frame's full width,
  // as 400 / 2 = 200 is within 300; enveloping takes its full height, 300 * 2 = 600.
  for (const Case& c : {Case{M::WidthControlsHeight, {300, 150}}, Case{M::FitInParent, {400, 200}},
                        Case{M::EnvelopeParent, {600, 300}}}) {
    fitter->SetAspectMode(c.mode);
    Tick();
    ExpectVec(picture->rect().size(), c.size, "mode " + std::to_string(static_cast<int>(c.mode)));
  }
  // Fitting follows the parent.
  fitter->SetAspectMode(M::FitInParent);
  Tick();
  // Nothing is set on the fitter itself; the frame's new width of 200 alone has to bring the
  // picture to 200 by 100.
  frame->SetSizeDelta({200, 300});
  Tick();
  ExpectVec(picture->rect().size(), {200, 100}, "fit after the parent shrank");
}

}  // namespace
}  // namespace tarn::test
