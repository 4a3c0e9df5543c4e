// The immediate-mode interface: its pass, text metrics, automatic layout, the
// pointer's presses and drags, and what the screen view shows of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/ScreenView.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// Draws whatever the test gives it, and counts its calls by kind.
class Drawer : public Component, public IGuiDrawer {
 public:
  void OnGUI() override {
    ++(Gui::IsLayoutPass() ? layoutCalls : drawCalls);
    if (draw) draw();
  }
  std::function<void()> draw;
  int layoutCalls = 0;
  int drawCalls = 0;
};

// Updates only: never drawn.
class Plain : public Component {};

class GuiTest : public UIFixture {
 protected:
  GuiTest() {
    app().State<UIInputFeed>().pointers = [this] { return pointers; };
  }

  Drawer* MakeDrawer(std::function<void()> draw) {
    auto* d = GameObject::Create("Drawer")->AddComponent<Drawer>();
    d->draw = std::move(draw);
    return d;
  }

  // The mouse at `fromTop` (pixels from the top left), held or not, for the next frames.
  void Mouse(glm::vec2 fromTop, bool held) {
    PointerSample s;
    s.pointerId = -1;
    s.position = {fromTop.x, 1080.0F - fromTop.y};
    s.held = held;
    pointers = {s};
  }
  // A click: down for one frame, up the next.
  void Click(glm::vec2 fromTop) {
    Mouse(fromTop, true);
    Tick();
    Mouse(fromTop, false);
    Tick();
  }

  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const ScreenElement& e : ScreenView::Capture()) out.push_back(e.line());
    return out;
  }

  std::vector<PointerSample> pointers;
};

TEST(GuiStyleTest, MeasuresTextOnTheFixedAdvanceMetric) {
  Application app;
  Application::Scope scope(app);
  struct Case {
    const char* text;
    int fontSize;
    RectOffset padding;
    bool rich;
    glm::vec2 size;
  };
  const Case cases[] = {
      {"Ag", 20, {}, true, {20.0F, 24.0F}},
      {"Ag", 0, {}, true, {14.0F, 16.8F}},  // 0 is the default size
      {"", 10, {}, true, {0.0F, 12.0F}},    // an empty text is one line high
      {"<b>ab</b>", 10, {}, true, {10.0F, 12.0F}},
      {"<b>ab</b>", 10, {}, false, {45.0F, 12.0F}},
      {"a\nbcd", 10, {}, true, {15.0F, 24.0F}},
      {"a<br>bcd", 10, {}, true, {15.0F, 24.0F}},
      {"collecting\u2026", 10, {}, true, {55.0F, 12.0F}},  // characters, not bytes
      {"ab", 10, {3, 5, 1, 2}, true, {18.0F, 15.0F}},
  };
  for (const Case& c : cases) {
    GuiStyle style;
    style.fontSize = c.fontSize;
    style.padding = c.padding;
    style.richText = c.rich;
    const glm::vec2 size = style.CalcSize(c.text);
    EXPECT_FLOAT_EQ(size.x, c.size.x) << c.text;
    EXPECT_FLOAT_EQ(size.y, c.size.y) << c.text;
  }
  GuiStyle fixed;
  fixed.fixedWidth = 40.0F;
  fixed.fixedHeight = 9.0F;
  EXPECT_EQ(fixed.CalcSize("anything at all"), glm::vec2(40.0F, 9.0F));
  EXPECT_FLOAT_EQ(fixed.CalcHeight("anything", 1.0F), 9.0F);
}

TEST(GuiStyleTest, WrapsAtSpacesAndBreaksWordsLongerThanALine) {
  Application app;
  Application::Scope scope(app);
  GuiStyle style;
  style.fontSize = 10;  // 5 pixels a character, lines 12 high
  style.padding = {2, 2, 1, 1};
  struct Case {
    const char* text;
    float width;
    bool wrap;
    int lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 24.0F, true, 3},                                     // four characters a line
      {"aaa bbb ccc", 44.0F, true, 2},                                     // eight: "aaa bbb" and "ccc"
      {"aaa bbb ccc", 64.0F, true, 1},    {"abcdefghij", 24.0F, true, 3},  // broken at four
      {"ab\ncd ef", 24.0F, true, 3},                                       // a break starts a line
      {"aaa bbb ccc", 24.0F, false, 1},                                    // no wrapping: one line per break
      {"<b>aaaa</b> bb", 24.0F, true, 2},
  };
  for (const Case& c : cases) {
    style.wordWrap = c.wrap;
    EXPECT_FLOAT_EQ(style.CalcHeight(c.text, c.width), static_cast<float>(c.lines) * 12.0F + 2.0F)
        << c.text << " in " << c.width;
  }
  EXPECT_EQ(style.VisibleText("<color=red>14</color> FPS"), "14 FPS");
}

TEST_F(GuiTest, TheSkinFindsItsStylesByNameInAnyCase) {
  GuiSkin& skin = Gui::skin();
  EXPECT_EQ(&skin.GetStyle("Button"), &skin.button);
  EXPECT_EQ(&skin.GetStyle("label"), &skin.label);
  EXPECT_EQ(&skin.GetStyle("HorizontalSlider"), &skin.horizontalSlider);
  GuiStyle mine("MyRow");
  skin.customStyles.push_back(mine);
  EXPECT_EQ(skin.GetStyle("myrow").name, "MyRow");
  EXPECT_EQ(&skin.GetStyle("nothing"), &GuiStyle::none());
  EXPECT_TRUE(log().Contains("Unable to find style 'nothing' in skin"));
  // A copy is the caller's own.
  GuiStyle copy = skin.GetStyle("Button");
  copy.fontSize = 30;
  EXPECT_EQ(skin.button.fontSize, 0);
}

TEST_F(GuiTest, ThePassCallsEachDrawingComponentToLayOutThenToDraw) {
  std::vector<std::string> order;
  Drawer* first =
      MakeDrawer([&] { order.emplace_back(Gui::IsLayoutPass() ? "first layout" : "first draw"); });
  Drawer* second =
      MakeDrawer([&] { order.emplace_back(Gui::IsLayoutPass() ? "second layout" : "second draw"); });
  GameObject::Create("Plain")->AddComponent<Plain>();
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"first layout", "second layout", "first draw", "second draw"}));
  EXPECT_EQ(first->layoutCalls, 1);
  EXPECT_EQ(first->drawCalls, 1);

  // Disabled or inactive: not called, and nothing is left on the screen.
  order.clear();
  first->SetEnabled(false);
  second->gameObject()->SetActive(false);
  second->draw = [] { Gui::Label({0, 0, 100, 20}, "gone"); };
  Tick();
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(Gui::DrawnItems().empty());
  // Outside the pass the controls answer nothing.
  EXPECT_FALSE(Gui::Button({0, 0, 100, 100}, "Outside"));
}

TEST_F(GuiTest, AutomaticLayoutStacksRowsAndSharesSpareRoom) {
  GuiStyle label;
  label.fontSize = 10;  // 5 x 12 a character
  label.margin = {4, 4, 2, 2};
  label.stretchWidth = false;
  MakeDrawer([&] {
    GuiLayout::Label("first", label);
    GuiLayout::Space(10);
    GuiLayout::BeginHorizontal();
    GuiLayout::Label("left", label);
    GuiLayout::FlexibleSpace();
    GuiLayout::Label("right", label, {GuiLayout::Width(50)});
    GuiLayout::EndHorizontal();
    GuiLayout::Label("last", label);
  });
  Tick();
  const auto items = Gui::DrawnItems();
  ASSERT_EQ(items.size(), 4U);
  // Margins keep the first line 4 in and 2 down; the row starts after the larger of
  // the margins between them and the space, its labels 2 further down by their own.
  EXPECT_EQ(items[0].rect, (Rect{4, 2, 25, 12}));
  EXPECT_EQ(items[1].rect, (Rect{4, 28, 20, 12}));
  // The flexible space pushes "right" against the screen's right edge, less its margin.
  EXPECT_EQ(items[2].rect, (Rect{1920 - 4 - 50, 28, 50, 12}));
  EXPECT_EQ(items[3].rect, (Rect{4, 26 + 16 + 2, 20, 12}));
}

TEST_F(GuiTest, AWindowGrowsToItsContentButNotBelowItsGivenSize) {
  Rect small{100, 200, 50, 30};
  Rect large{100, 400, 600, 300};
  MakeDrawer([&] {
    const auto content = [](int) {
      GuiLayout::Label("a label thirty characters wide");  // 210 + padding 4
      GuiLayout::Button("Go");
    };
    small = Gui::Window(1, small, content, "Small");
    large = GuiLayout::Window(2, large, content, "Large");
  });
  Tick();
  // Window padding 8 left and right, 20 on top, 8 below.
  const GuiSkin& skin = Gui::skin();
  const float labelWidth = skin.label.CalcSize("a label thirty characters wide").x;
  const float labelHeight = skin.label.CalcSize("x").y;
  const float buttonHeight = skin.button.CalcSize("Go").y;
  EXPECT_FLOAT_EQ(small.width, 8 + 4 + labelWidth + 4 + 8);
  EXPECT_FLOAT_EQ(small.height, 20 + 2 + labelHeight + 2 + buttonHeight + 2 + 8);
  EXPECT_EQ(small.position(), glm::vec2(100, 200));
  EXPECT_EQ(large, (Rect{100, 400, 600, 300}));

  // The content sits in window coordinates, moved onto the screen; a stretching button
  // spans the window's inner width.
  const auto items = Gui::DrawnItems();
  ASSERT_EQ(items.size(), 6U);
  EXPECT_EQ(items[0].kind, GuiItem::Kind::Window);
  EXPECT_EQ(items[0].text, "Small");
  EXPECT_EQ(items[1].rect.position(), glm::vec2(100 + 8 + 4, 200 + 20 + 2));
  EXPECT_EQ(items[1].window, 1);
  EXPECT_FLOAT_EQ(items[5].rect.width, 600 - 16 - 8);
}

TEST_F(GuiTest, AButtonAnswersWhenThePointerIsReleasedOverIt) {
  int clicks = 0;
  bool changed = false;
  MakeDrawer([&] {
    if (Gui::Button({100, 100, 200, 50}, "Hide")) ++clicks;
    changed = changed || Gui::changed();
  });
  Tick();
  Click({150, 120});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(changed);

  // Pressed elsewhere, released over it; pressed on it, released elsewhere; held still.
  Mouse({10, 10}, true);
  Tick();
  Mouse({150, 120}, true);
  Tick();
  Mouse({150, 120}, false);
  Tick();
  Mouse({150, 120}, true);
  Tick();
  Mouse({500, 500}, true);
  Tick();
  Mouse({500, 500}, false);
  Tick();
  Mouse({150, 120}, true);
  Frames(5);
  Mouse({500, 500}, true);
  Tick();
  Mouse({500, 500}, false);
  Tick();
  EXPECT_EQ(clicks, 1);

  // A touch works as the mouse does.
  PointerSample finger;
  finger.pointerId = 0;
  finger.position = {150, 1080 - 120};
  finger.held = true;
  pointers = {finger};
  Tick();
  pointers[0].held = false;
  Tick();
  EXPECT_EQ(clicks, 2);
}

TEST_F(GuiTest, APressGoesToTheTopMostControlUnderIt) {
  int under = 0;
  int over = 0;
  MakeDrawer([&] {
    if (Gui::Button({0, 0, 400, 400}, "Under")) ++under;
    Gui::Window(
        7, Rect{100, 100, 200, 200},
        [&](int) {
          if (Gui::Button({10, 30, 50, 20}, "Over")) ++over;
        },
        "Top");
  });
  Tick();
  Click({120, 140});  // on the window's button
  Click({250, 250});  // on the window, on no control of it
  Click({50, 50});    // beside the window
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(Gui::ItemAt({250, 250})->kind, GuiItem::Kind::Window);
  EXPECT_EQ(Gui::ItemAt({5000, 5000}), nullptr);
}

TEST_F(GuiTest, TogglesFlipSlidersFollowTheHeldPointerAndWindowsAreDragged) {
  bool on = false;
  float value = 1.0F;
  Rect window{500, 500, 300, 100};
  std::vector<bool> changes;
  MakeDrawer([&] {
    on = Gui::Toggle({0, 0, 100, 20}, on, "TestingStats");
    value = Gui::HorizontalSlider({0, 100, 212, 20}, value, 0.0F, 6.0F);
    window = Gui::Window(
        3, window, [](int) { Gui::DragWindow(); }, "Stats");
    if (!Gui::IsLayoutPass()) changes.push_back(Gui::changed());
  });
  Tick();
  Click({50, 10});
  EXPECT_TRUE(on);
  EXPECT_TRUE(changes.back());
  // The track is the width less the thumb (12): x = 6 + 200 t.
  Mouse({6 + 100, 110}, true);
  Tick();
  EXPECT_FLOAT_EQ(value, 3.0F);
  Mouse({6 + 150, 110}, true);
  Tick();
  EXPECT_FLOAT_EQ(value, 4.5F);
  Mouse({5000, 110}, true);
  Tick();
  EXPECT_FLOAT_EQ(value, 6.0F);
  Mouse({5000, 110}, false);
  Tick();
  EXPECT_FALSE(changes.back());

  Mouse({600, 550}, true);
  Tick();
  Mouse({650, 530}, true);
  Tick();
  Mouse({700, 560}, true);
  Tick();
  Mouse({700, 560}, false);
  Tick();
  EXPECT_EQ(window.position(), glm::vec2(600, 510));
  EXPECT_FLOAT_EQ(window.width, 300);
}

TEST_F(GuiTest, AScrollViewClampsClipsAndFollowsTheWheel) {
  glm::vec2 scroll{0, 10000};  // "to the end"
  glm::vec2 wheel{0, 0};
  app().State<GuiInputFeed>().scroll = [&] { return wheel; };
  MakeDrawer([&] {
    scroll = Gui::BeginScrollView({0, 0, 500, 100}, scroll, {0, 0, 400, 300});
    Gui::Label({0, 0, 400, 20}, "top line");
    Gui::Label({0, 280, 400, 20}, "bottom line");
    Gui::EndScrollView();
  });
  Tick();
  EXPECT_EQ(scroll, glm::vec2(0, 200));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[GUI Label] bottom line"}));
  EXPECT_EQ(Gui::DrawnItems()[1].rect.y, 80);

  Mouse({10, 10}, false);
  wheel = {0, 3};  // up: three notches of 20
  Tick();
  EXPECT_EQ(scroll, glm::vec2(0, 140));
  wheel = {0, 0};
  scroll = {0, 0};
  Tick();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[GUI Label] top line"}));
}

TEST_F(GuiTest, TheScreenViewListsItsItemsTopMostFirstBeforeTheCanvases) {
  Canvas* menu = MakeCanvas("Menu");
  MakeButton(menu, "PlayBtn", {0, 0}, {300, 100}, "Play");
  bool stats = true;
  MakeDrawer([&] {
    Gui::Box({0, 0, 200, 100}, "");  // a plain background shows no line
    Gui::Button({0, 0, 100, 40}, "Hide");
    Gui::Label({0, 50, 300, 40}, "Scene: <b>Free</b>\nTime: 00:01");
    Gui::HorizontalSlider({0, 90, 100, 20}, 2.0F, 0.0F, 6.0F);
    Gui::Window(
        91, Rect{0, 0, 200, 60}, [&](int) { stats = GuiLayout::Toggle(stats, "TestingStats"); },
        "StatsManagerGUI");
  });
  Tick();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "[GUI Toggle] TestingStats (on)",
                         "[GUI Window] StatsManagerGUI",
                         "[GUI Slider] (2)",
                         "[GUI Label] Scene: Free Time: 00:01",
                         "[GUI Button] Hide (covered)",  // the window is over its centre
                         "[Button] Play (interactable) <PlayBtn>",
                     }));
  const ScreenElement hide = ScreenView::Capture()[4];
  EXPECT_TRUE(hide.gui);
  EXPECT_EQ(hide.object.Get(), nullptr);
  EXPECT_EQ(hide.point, glm::vec2(50, 1080 - 20));
}

}  // namespace
}  // namespace tarn::test
