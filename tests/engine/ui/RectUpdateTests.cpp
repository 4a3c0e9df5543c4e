// Rectangles, layouts and clipping keep what they looked up between frames; whatever
// changes after a frame has placed everything must still show in the next frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/LayoutElement.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// Each test ticks once so that everything is placed, makes a change, ticks again and compares.
// Without that first Tick there would be no kept values to go stale, and the tests would prove
// little.
class RectUpdateTest : public UIFixture {
 protected:
  // A 400 x 200 panel in the middle of a 1920 x 1080 overlay, and a 100 x 50 item
  // in its top-right corner, 10 in and 20 down: corners (1050, 570) and (1150, 620).
  struct Scene {
    Canvas* canvas;
    RectTransform* panel;
    RectTransform* other;  // 200 x 200, left of the panel: x 460 to 660, y 440 to 640
    RectTransform* item;
  };

  // Everything hangs below the canvas, so destroying the canvas object removes the whole scene and
  // leaves the pointers in it dangling.
  Scene Build() {
    Scene s{};
    s.canvas = MakeCanvas("Canvas");
    s.panel = Place(s.canvas, "Panel", {0, 0}, {400, 200});
    s.other = Place(s.canvas, "Other", {-400, 0}, {200, 200});
    s.item = AddUIChild(s.panel, "Item");
    // Anchors and pivot both at the top right: the item's own top-right corner is placed relative
    // to the panel's, which is at (1160, 640). Changes to the panel's size therefore move the item
    // without resizing it.
    s.item->SetAnchorMin({1, 1});
    s.item->SetAnchorMax({1, 1});
    s.item->SetPivot({1, 1});
    s.item->SetSizeDelta({100, 50});
    s.item->SetAnchoredPosition({-10, -20});
    return s;
  }

  // Read from the Transform alone, as drawing does.
  static std::pair<glm::vec2, glm::vec2> Corners(const RectTransform& rt) {
    // The rectangle is relative to the pivot, so its lower and upper bounds have to go through the
    // Transform to become screen positions. Two opposite corners are enough because nothing here
    // is rotated.
    const Rect r = rt.rect();
    const Transform* t = rt.transform();
    return {glm::vec2(t->TransformPoint({r.xMin(), r.yMin(), 0})),
            glm::vec2(t->TransformPoint({r.xMax(), r.yMax(), 0}))};
  }
};

TEST_F(RectUpdateTest, AChangeAfterAFrameShowsInTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    glm::vec2 bottomLeft;
    glm::vec2 topRight;
  };
  // Expected corners are absolute pixels, each worked out from a fresh scene, so the cases do not
  // depend on one another. The first case changes nothing and guards the starting values.
  const std::vector<Case> cases{
      {"nothing", [](Scene&) {}, {1050, 570}, {1150, 620}},
      {"anchored position",
       [](Scene& s) {
         // The top-right corner moves to (1160 - 30, 640 - 40) = (1130, 600).
         s.item->SetAnchoredPosition({-30, -40});
       },
       {1030, 550},
       {1130, 600}},
      {"anchored position 3D",
       [](Scene& s) {
         s.item->SetAnchoredPosition3D({-30, -40, 5});
       },
       {1030, 550},
       {1130, 600}},
      {"size delta",
       [](Scene& s) {
         // With the pivot at the top right, the item grows to the left and down.
         s.item->SetSizeDelta({200, 100});
       },
       {950, 520},
       {1150, 620}},
      {"pivot",
       [](Scene& s) {
         // The pivot point stays at (1150, 620), since the anchored position is kept; the item now
         // extends right and up from it.
         s.item->SetPivot({0, 0});
       },
       {1150, 620},
       {1250, 670}},
      {"anchor min",
       [](Scene& s) {
         // The anchors now span the whole panel and the size delta is added to that span: 400 +
         // 100 = 500 wide and 200 + 50 = 250 high.
         s.item->SetAnchorMin({0, 0});
       },
       {650, 370},
       {1150, 620}},
      {"anchor max",
       [](Scene& s) {
         // Both anchors are at the panel's bottom left, (760, 440), so the top-right corner is at
         // (750, 420) and the size is 100 x 50 again.
         s.item->SetAnchorMin({0, 0});
         s.item->SetAnchorMax({0, 0});
       },
       {650, 370},
       {750, 420}},
      {"offset min",
       [](Scene& s) {
         // Measured from the anchor: (1160 - 300, 640 - 150) = (860, 490), while the opposite
         // corner stays.
         s.item->SetOffsetMin({-300, -150});
       },
       {860, 490},
       {1150, 620}},
      {"offset max",
       [](Scene& s) {
         s.item->SetOffsetMax({0, 0});
       },
       {1050, 570},
       {1160, 640}},
      {"size with current anchors",
       [](Scene& s) { s.item->SetSizeWithCurrentAnchors(Axis::Horizontal, 300); },
       {850, 570},
       {1150, 620}},
      {"inset from an edge",
       [](Scene& s) { s.item->SetInsetAndSizeFromParentEdge(Edge::Left, 20, 80); },
       {780, 570},
       {860, 620}},
      {"a direct Transform write",
       [](Scene& s) {
         // The write goes past the RectTransform, which must take it over instead of restoring its
         // old position.
         glm::vec3 p = s.item->transform()->localPosition();
         p.x -= 25;
         s.item->transform()->SetLocalPosition(p);
       },
       {1025, 570},
       {1125, 620}},
      {"the parent's size",
       [](Scene& s) {
         // The panel grows about its centre, so its top-right corner goes from (1160, 640) to
         // (1260, 690) and the item follows by (100, 50).
         s.panel->SetSizeDelta({600, 300});
       },
       {1150, 620},
       {1250, 670}},
      {"the parent's position",
       [](Scene& s) {
         s.panel->SetAnchoredPosition({100, 0});
       },
       {1150, 570},
       {1250, 620}},
      {"a move to another parent",
       [](Scene& s) { s.item->transform()->SetParent(s.other->transform(), false); },
       {550, 570},
       {650, 620}},
      {"the parent's size while it is inactive",
       [](Scene& s) {
         // Order matters: the size changes while the panel is inactive, so the item must catch up
         // once it is active again.
         s.panel->gameObject()->SetActive(false);
         s.panel->SetSizeDelta({600, 300});
         s.panel->gameObject()->SetActive(true);
       },
       {1150, 620},
       {1250, 670}},
      {"the screen", [](Scene&) { Screen::SetResolution(1280, 720, true); }, {730, 390}, {830, 440}},
      {"the screen while the canvas is disabled",
       [](Scene& s) {
         // The resize happens while the canvas is disabled, so enabling it must bring in the new
         // screen size. The centre is then (640, 360), and the item's corner is at 640 + 190 = 830
         // and 360 + 80 = 440.
         s.canvas->SetEnabled(false);
         Screen::SetResolution(1280, 720, true);
         s.canvas->SetEnabled(true);
       },
       {730, 390},
       {830, 440}},
      {"somebody moving the canvas",
       [](Scene& s) {
         // The canvas places itself, so the next frame puts it back and the item ends where it
         // started.
         s.canvas->transform()->SetPosition({0, 0, 0});
       },
       {1050, 570},
       {1150, 620}},
      {"a scaler added",
       [](Scene& s) { s.canvas->gameObject()->AddComponent<CanvasScaler>()->SetScaleFactor(2); },
       {1140, 600},
       {1340, 700}},
      {"a scaler disabled",
       [](Scene& s) {
         auto* scaler = s.canvas->gameObject()->AddComponent<CanvasScaler>();
         // The read below places everything at factor 2, so that the doubled values are the ones
         // to be replaced when the scaler stops having a say.
         scaler->SetScaleFactor(2);
         (void)Corners(*s.item);
         scaler->SetEnabled(false);
       },
       {1050, 570},
       {1150, 620}},
      {"a scaler destroyed",
       [](Scene& s) {
         auto* scaler = s.canvas->gameObject()->AddComponent<CanvasScaler>();
         scaler->SetScaleFactor(2);
         (void)Corners(*s.item);
         DestroyImmediate(scaler);
       },
       {1050, 570},
       {1150, 620}},
  };
  for (const Case& c : cases) {
    // Some cases leave the screen at 1280 x 720, so the size is reset before each scene is built.
    Screen::SetResolution(1920, 1080, true);
    Scene s = Build();
    Tick();
    (void)Corners(*s.item);  // everything looked up and placed
    // Nothing is read between the change and the Tick, so the frame itself has to pick the change
    // up.
    c.change(s);
    Tick();
    const auto [bottomLeft, topRight] = Corners(*s.item);
    EXPECT_NEAR(bottomLeft.x, c.bottomLeft.x, 1e-3F) << c.what;
    EXPECT_NEAR(bottomLeft.y, c.bottomLeft.y, 1e-3F) << c.what;
    EXPECT_NEAR(topRight.x, c.topRight.x, 1e-3F) << c.what;
    EXPECT_NEAR(topRight.y, c.topRight.y, 1e-3F) << c.what;
    // Takes the panels and item along, so that no scene outlives its case.
    DestroyImmediate(s.canvas->gameObject());
  }
}

TEST_F(RectUpdateTest, ACanvasAddedToAnObjectAlreadyReadDrivesIt) {
  GameObject* root = CreateUIObject("Root");
  RectTransform* rootRect = root->GetComponent<RectTransform>();
  RectTransform* panel = AddUIChild(rootRect, "Panel");
  panel->SetSizeDelta({400, 200});
  EXPECT_EQ(rootRect->rect(), (Rect{-50, -50, 100, 100}));  // a plain rectangle, read once
  Tick();

  root->AddComponent<Canvas>();
  Tick();
  // Driven by the canvas, the rectangle takes the size of the screen, measured from its centre:
  // 1920 / 2 = 960 and 1080 / 2 = 540.
  EXPECT_EQ(rootRect->rect(), (Rect{-960, -540, 1920, 1080}));
  EXPECT_NEAR(panel->transform()->position().x, 960.0F, 1e-3F);

  // Taken away again, the canvas no longer follows the screen.
  DestroyImmediate(root->GetComponent<Canvas>());
  // The screen changes only after the canvas is gone, so the rectangle must keep the last size it
  // was given.
  Screen::SetResolution(1280, 720, true);
  Tick();
  EXPECT_EQ(rootRect->rect(), (Rect{-960, -540, 1920, 1080}));
}

TEST_F(RectUpdateTest, ARectangleGivenToAPlainParentPlacesItsChildren) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* holder = GameObject::Create("Holder");
  // The holder sits at the canvas centre, (960, 540), with only a plain Transform.
  holder->transform()->SetParent(RectOf(canvas)->transform(), false);
  RectTransform* item = CreateUIObject("Item", holder->transform())->GetComponent<RectTransform>();
  item->SetAnchorMin({1, 1});
  item->SetAnchorMax({1, 1});
  item->SetSizeDelta({10, 10});
  // Under a parent without a rectangle the anchors have nothing to span.
  EXPECT_NEAR(item->transform()->position().x, 960.0F, 1e-3F);
  Tick();

  // The item's anchors now mean the top-right corner of a 200 x 100 rectangle, 100 right and 50 up
  // from the centre: (1060, 590).
  holder->AddComponent<RectTransform>()->SetSizeDelta({200, 100});
  Tick();
  EXPECT_NEAR(item->transform()->position().x, 1060.0F, 1e-3F);
  EXPECT_NEAR(item->transform()->position().y, 590.0F, 1e-3F);
}

// The rectangle comes when the parent has as many components as when the child last
// found none there, because another one went meanwhile: only which ones differ.
TEST_F(RectUpdateTest, ARectangleGivenWhereAnotherComponentJustWentPlacesTheChildren) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetParent(RectOf(canvas)->transform(), false);
  RectTransform* item = CreateUIObject("Item", holder->transform())->GetComponent<RectTransform>();
  item->SetAnchorMin({1, 1});
  item->SetAnchorMax({1, 1});
  item->SetSizeDelta({10, 10});
  Tick();

  // Destroy takes effect only at the end of the frame, so the group still counts among the
  // holder's components during the lookup that follows.
  Destroy(holder->AddComponent<CanvasGroup>());
  // A new value, so that the item is placed again while the group is still there and finds no
  // rectangle on its parent.
  item->SetSizeDelta({12, 12});
  EXPECT_NEAR(item->transform()->position().x, 960.0F, 1e-3F);  // looked for the parent's rectangle again
  Tick();                                                       // the group is gone at the frame's end
  // One component went and one came, so the holder has as many as at the last lookup. Comparing
  // counts alone would leave the item at 960.
  holder->AddComponent<RectTransform>()->SetSizeDelta({200, 100});
  Tick();
  EXPECT_NEAR(item->transform()->position().x, 1060.0F, 1e-3F);
  EXPECT_NEAR(item->transform()->position().y, 590.0F, 1e-3F);
}

TEST_F(RectUpdateTest, AGroupReplacesItsChildrenWhenTheirSetChanges) {
  struct Case {
    const char* what;
    std::function<void(std::vector<RectTransform*>&)> change;
    std::vector<float> ys;  // the anchored y of A, B and C afterwards
  };
  // Children are stacked from the top, and y is the middle of each. With heights 10, 20 and 30
  // that gives -5, -10 - 10 = -20 and -30 - 15 = -45. A child that leaves the layout keeps its old
  // y, while those after it close the gap: C goes to -10 - 15 = -25.
  const std::vector<Case> cases{
      {"nothing", [](std::vector<RectTransform*>&) {}, {-5, -20, -45}},
      {"the middle one deactivated",
       [](std::vector<RectTransform*>& c) { c[1]->gameObject()->SetActive(false); },
       {-5, -20, -25}},
      {"the last one moved first",
       [](std::vector<RectTransform*>& c) { c[2]->transform()->SetAsFirstSibling(); },
       {-35, -50, -15}},
      {"the middle one ignoring layout",
       [](std::vector<RectTransform*>& c) {
         c[1]->gameObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
       },
       {-5, -20, -25}},
      {"the middle one destroyed",
       [](std::vector<RectTransform*>& c) {
         DestroyImmediate(c[1]->gameObject());
         // Marks the child as gone so the check skips it; the 0 expected for it is never compared.
         c[1] = nullptr;
       },
       {-5, 0, -25}},
      {"a fourth one added first",
       [](std::vector<RectTransform*>& c) {
         // The new child pushes the others down by its height of 40. It is not added to the
         // vector, so its own position is not checked.
         RectTransform* d = AddUIChild(c[0]->parentRectTransform(), "D");
         d->SetSizeDelta({0, 40});
         d->transform()->SetAsFirstSibling();
       },
       {-45, -60, -85}},
  };
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* list = Place(canvas, "List", {0, 0}, {300, 400});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The children keep their own heights and are not spread over the list's 400 units, which
    // makes the expected positions plain sums.
    group->SetChildControlHeight(false);
    group->SetChildForceExpandHeight(false);
    std::vector<RectTransform*> children;
    for (const auto& [name, height] :
         std::vector<std::pair<std::string, float>>{{"A", 10}, {"B", 20}, {"C", 30}}) {
      children.push_back(AddUIChild(list, name));
      children.back()->SetSizeDelta({0, height});
    }
    Tick();
    c.change(children);
    Tick();
    // The index follows the order of creation, not the sibling order, so A's value comes first
    // even after C has moved to the front.
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] == nullptr) continue;
      EXPECT_NEAR(children[i]->anchoredPosition().y, c.ys[i], 1e-3F) << c.what << ", child " << i;
    }
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(RectUpdateTest, AGraphicLeavingItsMaskIsShownAgain) {
  struct Case {
    const char* what;
    std::function<void(RectMask2D&, Image& culled, Canvas&)> change;
    bool culledAfter;
  };
  // Each change except the first takes the graphic out of the mask's reach or into its view, and
  // the cull flag must be cleared; the first shows that it otherwise stays set.
  const std::vector<Case> cases{
      {"nothing", [](RectMask2D&, Image&, Canvas&) {}, true},
      {"moved under the canvas",
       [](RectMask2D&, Image& g, Canvas& canvas) { g.transform()->SetParent(canvas.transform(), false); },
       false},
      {"the mask disabled", [](RectMask2D& mask, Image&, Canvas&) { mask.SetEnabled(false); }, false},
      {"the mask destroyed", [](RectMask2D& mask, Image&, Canvas&) { DestroyImmediate(&mask); }, false},
      {"scrolled into view",
       [](RectMask2D&, Image& g, Canvas&) {
         // At the centre the graphic lies fully inside the 400 x 200 mask.
         g.rectTransform()->SetAnchoredPosition({0, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas("Canvas");
    Image* list = MakeImage(canvas, "List", {0, 0}, {400, 200});
    auto* mask = list->gameObject()->AddComponent<RectMask2D>();
    // Two levels down, so the pass has to walk through an object of its own.
    RectTransform* row = Place(list, "Row", {0, 0}, {400, 200});
    Image* shown = MakeImage(row, "Shown", {0, 0}, {100, 100}, "a");
    // Spans y from -350 to -250, while the mask ends at -100, so it is fully outside and gets
    // culled.
    Image* below = MakeImage(row, "Below", {0, -300}, {100, 100}, "b");
    Tick();
    // Without this, a graphic that was never culled would pass the cases that expect it to be
    // shown.
    ASSERT_TRUE(below->canvasRenderer().cull()) << c.what;
    // One case destroys the mask here, so the pointer must not be used afterwards.
    c.change(*mask, *below, *canvas);
    Tick();
    EXPECT_EQ(below->canvasRenderer().cull(), c.culledAfter) << c.what;
    EXPECT_FALSE(shown->canvasRenderer().cull()) << c.what;
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(RectUpdateTest, ACulledGraphicDestroyedLeavesThePassWorking) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* list = MakeImage(canvas, "List", {0, 0}, {400, 200});
  list->gameObject()->AddComponent<RectMask2D>();
  Image* gone = MakeImage(list, "Gone", {0, -300}, {100, 100}, "a");
  Image* later = MakeImage(list, "Later", {0, 0}, {100, 100}, "b");
  Tick();
  ASSERT_TRUE(gone->canvasRenderer().cull());
  // The object lives until the end of the frame, so the next Tick still starts with it and the one
  // after runs without it.
  Destroy(gone->gameObject());
  // Moved to y 250 to 350, above the mask's edge at 100. It is culled only if the pass still
  // reaches the graphics that come after the destroyed one.
  later->rectTransform()->SetAnchoredPosition({0, 300});
  Tick();
  Tick();
  EXPECT_TRUE(later->canvasRenderer().cull());
}

}  // namespace
}  // namespace tarn::test
