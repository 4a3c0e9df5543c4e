/*
 * Checks the arithmetic that turns anchors, pivot, size delta and anchored position into
 * rectangles, local positions and screen pixels, and back again. Most tests start from a canvas
 * scaled by 2, so a canvas unit is two pixels and a mix-up of the two spaces shows as a wrong
 * number. Setters are mostly read back at once, while a screen resize is followed by a Tick first.
 * The remaining tests cover reparenting, setting the anchors in one call, the scaler's modes and
 * the conversion of screen points.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "UITestSupport.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// The tolerance of 1e-3 per axis absorbs float rounding; the label tells which of several checks
// in a test failed.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3F) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3F) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3F) << what;
}

void ExpectVec(glm::vec2 actual, glm::vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3F) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3F) << what;
}

class RectTransformTest : public UIFixture {
 protected:
  // A canvas scaled by 2: a 960 x 540 reference on the 1920 x 1080 screen.
  Canvas* ScaledCanvas() {
    // Expand takes the smaller ratio, and here both agree: 1920 / 960 = 1080 / 540 = 2.
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    scaler->SetReferenceResolution({960, 540});
    return canvas;
  }
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaGiveTheRectAndWorldCorners) {
  Canvas* canvas = ScaledCanvas();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0F);
  ExpectVec(RectOf(canvas)->sizeDelta(), {960, 540}, "canvas size");

  // A bar stretched along the bottom, 20 units in from each side, 20 up.
  RectTransform* bar = AddUIChild(RectOf(canvas), "Bar");
  // The anchors span the full width but no height, so the size delta is relative in x and absolute
  // in y: 960 - 40 = 920 wide and 0 + 100 = 100 high.
  bar->SetAnchorMin({0, 0});
  bar->SetAnchorMax({1, 0});
  bar->SetPivot({0.5F, 0});
  bar->SetSizeDelta({-40, 100});
  bar->SetAnchoredPosition({0, 20});

  // The rectangle is measured from the pivot, which sits at the middle of the bottom edge, so x
  // starts at -920 / 2 = -460 and y at 0. The local position is measured from the canvas centre:
  // the bottom edge is at -270, plus 20 gives -250.
  const Rect r = bar->rect();
  EXPECT_EQ(r, (Rect{-460, 0, 920, 100}));
  ExpectVec(bar->transform()->localPosition(), {0, -250, 0}, "local position");
  // Corners are in pixels and run clockwise from the bottom left. The left edge is at 480 - 460 =
  // 20 units, hence 40 pixels; the top is at 20 + 100 = 120 units, hence 240.
  const auto corners = bar->worldCorners();
  ExpectVec(corners[0], {40, 40, 0}, "bottom left");
  ExpectVec(corners[1], {40, 240, 0}, "top left");
  ExpectVec(corners[2], {1880, 240, 0}, "top right");
  ExpectVec(corners[3], {1880, 40, 0}, "bottom right");

  // Offsets are the distances of the corners from their anchors: x is 0 - (-40) * 0.5 = 20 for the
  // min and 0 + (-40) * 0.5 = -20 for the max.
  ExpectVec(bar->offsetMin(), {20, 20}, "offset min");
  ExpectVec(bar->offsetMax(), {-20, 120}, "offset max");
  // Moving one corner keeps the other where it was.
  bar->SetOffsetMin({10, 10});
  ExpectVec(bar->offsetMax(), {-20, 120}, "offset max after moving the min");
  // Size delta is offset max minus offset min: -20 - 10 = -30 and 120 - 10 = 110. The anchored
  // position follows the pivot: 10 + (-30) * 0.5 = -5.
  ExpectVec(bar->sizeDelta(), {-30, 110}, "size delta");
  ExpectVec(bar->anchoredPosition(), {-5, 10}, "anchored position");
}

TEST_F(RectTransformTest, AScreenResizeReplacesChildrenOnTheNextFrame) {
  Canvas* canvas = ScaledCanvas();
  RectTransform* top = AddUIChild(RectOf(canvas), "TopBar");
  top->SetAnchorMin({0.5F, 1});
  top->SetAnchorMax({0.5F, 1});
  top->SetPivot({0.5F, 1});
  top->SetSizeDelta({200, 50});
  top->SetAnchoredPosition({0, -10});
  // The canvas is 540 units high, so the bar's top edge is at (540 - 10) * 2 = 1060 pixels.
  EXPECT_NEAR(top->transform()->position().y, 1060.0F, 1e-3F);

  // Taller screen: the factor stays 2 (the width limits it), the canvas grows to
  // 600 units, and the bar keeps 10 units (20 pixels) below the top edge.
  Screen::SetResolution(1920, 1200, true);
  Tick();
  // Checked before the canvas rectangle is read below, so that the Tick alone must have moved the
  // bar: (600 - 10) * 2 = 1180.
  EXPECT_NEAR(top->transform()->position().y, 1180.0F, 1e-3F);  // read from the Transform alone
  ExpectVec(RectOf(canvas)->sizeDelta(), {960, 600}, "canvas size");
}

TEST_F(RectTransformTest, ReparentingKeepsLocalValuesOrTheWorldPose) {
  Canvas* canvas = ScaledCanvas();
  RectTransform* left = Place(canvas, "Left", {-200, 0}, {300, 300});
  RectTransform* right = Place(canvas, "Right", {200, 0}, {300, 300});
  RectTransform* item = Place(left, "Item", {10, 20}, {50, 50});

  // With false the local values stay and the item moves on screen: the right panel's centre is 200
  // units from the middle, plus 10 gives 210 units or 420 pixels.
  item->transform()->SetParent(right->transform(), false);
  ExpectVec(item->anchoredPosition(), {10, 20}, "kept anchored position");
  ExpectVec(item->transform()->position(), {960 + 2 * 210, 540 + 2 * 20, 0}, "moved with the new parent");

  // With true the screen place stays and the local values change: 210 units from the middle is 210
  // + 200 = 410 from the left panel's centre.
  item->transform()->SetParent(left->transform(), true);
  ExpectVec(item->transform()->position(), {960 + 2 * 210, 540 + 2 * 20, 0}, "kept world position");
  ExpectVec(item->anchoredPosition(), {410, 20}, "anchored position follows");

  // A direct write to the Transform (a tween moving local x) is taken back.
  glm::vec3 p = item->transform()->localPosition();
  p.x = -30;
  item->transform()->SetLocalPosition(p);
  ExpectVec(item->anchoredPosition(), {-30, 20}, "after a Transform write");
}

// One write of the anchors (with the position and size where given) places the rectangle
// and its children where the separate writes do.
TEST_F(RectTransformTest, AnchorsInOneWritePlaceAsSeparateWritesDo) {
  Canvas* canvas = ScaledCanvas();
  struct Case {
    glm::vec2 min, max;
    std::optional<glm::vec2> position, size;
  };
  // Point anchors with only a position, point anchors with both, and stretched anchors with only a
  // size. The last gives 960 - 40 = 920 by 270 + 10 = 280. A value left out must keep what the
  // rectangle had.
  const Case cases[] = {
      {{0.25F, 0.5F}, {0.25F, 0.5F}, glm::vec2(3, -4), std::nullopt},
      {{0, 1}, {0, 1}, glm::vec2(10, -20), glm::vec2(80, 30)},
      {{0, 0}, {1, 0.5F}, std::nullopt, glm::vec2(-40, 10)},
  };
  for (const Case& c : cases) {
    RectTransform* separate = AddUIChild(RectOf(canvas), "Separate");
    RectTransform* once = AddUIChild(RectOf(canvas), "Once");
    RectTransform* inner = AddUIChild(once, "Inner");
    // Stretched over its parent with no size of its own, so its rectangle equals the parent's only
    // if the single write also reaches the children.
    inner->SetAnchorMin({0, 0});
    inner->SetAnchorMax({1, 1});
    inner->SetSizeDelta({0, 0});
    separate->SetAnchorMin(c.min);
    separate->SetAnchorMax(c.max);
    if (c.position) separate->SetAnchoredPosition(*c.position);
    if (c.size) separate->SetSizeDelta(*c.size);
    once->SetAnchors(c.min, c.max, c.position, c.size);
    EXPECT_EQ(once->rect(), separate->rect());
    ExpectVec(once->transform()->localPosition(), separate->transform()->localPosition(), "local position");
    ExpectVec(once->anchorMin(), c.min, "anchor min");
    ExpectVec(once->anchorMax(), c.max, "anchor max");
    EXPECT_EQ(inner->rect(), once->rect());
  }
}

TEST_F(RectTransformTest, ScalerFactorsForEveryMode) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  struct Case {
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchValue;
    glm::vec2 screen;
    float dpi;
    float expected;
  };
  using M = CanvasScaler::ScaleMode;
  using S = CanvasScaler::ScreenMatchMode;
  // Matching blends the two ratios by their logarithms. At 960 x 1080 they are 0.5 and 1, so half
  // way is 2^-0.5 = 0.7071, not the plain mean 0.75; at 3840 x 540 the ratios 2 and 0.5 cancel to
  // 1.
  const Case cases[] = {
      {M::ScaleWithScreenSize, S::Expand, 0, {2560, 1080}, 96, 1.0F},             // min of 4/3 and 1
      {M::ScaleWithScreenSize, S::Shrink, 0, {2560, 1080}, 96, 4.0F / 3.0F},      // max
      {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, {960, 1080}, 96, 0.5F},  // width only
      {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, {960, 1080}, 96, 1.0F},  // height only
      {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5F, {960, 1080}, 96, 0.70710678F},  // log-space half
      {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5F, {3840, 540}, 96, 1.0F},  // 2x wide, half high
      {M::ConstantPhysicalSize, S::Expand, 0, {1920, 1080}, 144, 2.0F},              // 144 dpi / 72 points
  };
  for (const Case& c : cases) {
    scaler->SetUiScaleMode(c.mode);
    scaler->SetScreenMatchMode(c.match);
    scaler->SetMatchWidthOrHeight(c.matchValue);
    scaler->SetReferenceResolution({1920, 1080});
    // Screen size and dpi are passed in, so the table needs no change to the real screen.
    EXPECT_NEAR(scaler->ScaleFactorFor(c.screen.x, c.screen.y, c.dpi), c.expected, 1e-5F)
        << "mode " << static_cast<int>(c.mode) << " match " << static_cast<int>(c.match) << " m "
        << c.matchValue;
  }
  scaler->SetUiScaleMode(M::ConstantPixelSize);
  scaler->SetScaleFactor(1.5F);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5F);
  // The canvas is measured in units, so a larger factor makes it smaller: 1920 / 1.5 = 1280 and
  // 1080 / 1.5 = 720.
  ExpectVec(RectOf(canvas)->sizeDelta(), {1280, 720}, "canvas size at factor 1.5");
}

TEST_F(RectTransformTest, ScreenPointsConvertIntoRectangles) {
  Canvas* canvas = ScaledCanvas();
  RectTransform* panel = Place(canvas, "Panel", {100, 50}, {200, 100});  // centre at screen (1160, 640)

  glm::vec2 local;
  // The result is in canvas units from the panel's pivot, so 150 pixels right and 20 down become
  // 75 and -10.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {1160 + 150, 640 - 20},
                                                                       nullptr, local));
  ExpectVec(local, {75, -10}, "local point");
  // Left and bottom edges belong to the rectangle, right and top do not.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*panel, {1160 - 200, 640 - 100}));
  // The panel is 200 x 100 units, so its edges lie 200 and 100 pixels from its centre. Half-open
  // edges let two adjoining rectangles share a border without both claiming the point.
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*panel, {1160 + 200, 640}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*panel, {1160, 640 + 100}));
  // Padding shrinks it.
  EXPECT_FALSE(
      RectTransformUtility::RectangleContainsScreenPoint(*panel, {1160 - 190, 640}, nullptr, {20, 0, 0, 0}));
  // For an overlay, without a camera, world positions already are pixels.
  ExpectVec(RectTransformUtility::WorldToScreenPoint(nullptr, panel->transform()->position()), {1160, 640},
            "overlay world to screen");
}

}  // namespace
}  // namespace tarn::test
