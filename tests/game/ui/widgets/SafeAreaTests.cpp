/*
 * Checks how a menu adapts to a screen's safe area and aspect ratio. Boot starts a game on a given
 * screen and builds the menu; a scan then adds SafeAreaCanvas to root canvases that need
 * correcting, which sets the scaler's match and, a frame later, shifts the elements by the insets.
 * The tests snapshot the offsets before that walk and compare the differences afterwards, so the
 * order of Boot, Tick and Snapshot matters. Further tests drive SafeAreaContainer, which works by
 * anchors instead of offsets, and the world-space corners of the safe area.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/widgets/BackgroundAspectCover.h"
#include "game/ui/widgets/SafeAreaCanvas.h"
#include "game/ui/widgets/SafeAreaContainer.h"
#include "game/ui/widgets/SafeAreaService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Rect;
using engine::ui::CanvasScaler;
using engine::ui::RectTransform;

constexpr float kTol = 1e-3F;

// Comparing both corners tells a shift from a resize: a shift changes min and max by the same
// amount, a resize does not.
struct Offsets {
  glm::vec2 min, max;
};
Offsets OffsetsOf(const RectTransform& rect) { return {rect.offsetMin(), rect.offsetMax()}; }

// The canvas has no parent and so is a root canvas until a caller reparents it. The match runs
// from 0, scaling by width, to 1, scaling by height.
engine::ui::Canvas* MakeCanvas(
    const std::string& name, glm::vec2 reference, float match,
    CanvasScaler::ScreenMatchMode mode = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight) {
  engine::GameObject* go = engine::ui::CreateUIObject(name);
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(reference);
  scaler->SetScreenMatchMode(mode);
  scaler->SetMatchWidthOrHeight(match);
  return canvas;
}

RectTransform* Child(RectTransform* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                     glm::vec2 position, glm::vec2 size) {
  RectTransform* rect = engine::ui::AddUIChild(parent, name);
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

RectTransform* Anchored(RectTransform* parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 position) {
  return Child(parent, name, anchor, anchor, position, {100, 100});
}

RectTransform* Stretched(RectTransform* parent, const std::string& name) {
  return Child(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// The menu of a phone game: buttons on each side, a centred title, a full-width top
// banner with items on its left and right, a row laid out by a layout group, a
// scroll view, a panel that anchors itself to the safe area and a background.
class SafeAreaTest : public test::AppFixture {
 protected:
  static constexpr float kW = 2160.0F, kH = 1080.0F;  // 2:1, the canvas's design size

  // A fresh game on a screen of w x h with that safe area, started with the menu.
  void Boot(int w, int h, Rect safe) {
    Restart();
    // The pointers belong to the game that Restart has just ended, so they go before BuildMenu
    // fills the map again.
    rects.clear();
    engine::ScreenData screen;
    screen.width = w;
    screen.height = h;
    screen.safeArea = safe;
    engine::Screen::Set(screen);
    engine::SceneManager::RegisterScene(0, "Menu", [this] { BuildMenu(); });
    engine::SceneManager::RegisterScene(1, "Race", [this] {
      raceCanvas = MakeCanvas("RaceCanvas", {kW, kH}, 0.5F);
    });
    InstallSafeAreaHooks(app());
    changed = 0;
    app().Start(0);
    // Subscribing after Start keeps announcements made during start-up out of the count.
    changedSub = SafeAreaService::Changed().Subscribe([this] { ++changed; });
  }

  void BuildMenu() {
    canvas = MakeCanvas("MenuCanvas", {kW, kH}, 0.5F);
    RectTransform* root = canvas->gameObject()->GetComponent<RectTransform>();
    Add(Anchored(root, "Back", {0, 0.5F}, {80, 0}));
    Add(Anchored(root, "Settings", {1, 0.5F}, {-80, 0}));
    Add(Anchored(root, "Title", {0.5F, 0.5F}, {0, 0}));
    RectTransform* banner = Add(Child(root, "Banner", {0, 1}, {1, 1}, {0, -75}, {0, 150}));
    Add(Anchored(banner, "Money", {0, 0.5F}, {100, 0}));
    Add(Anchored(banner, "Shop", {1, 0.5F}, {-100, 0}));
    RectTransform* row = Add(Stretched(root, "Row"));
    row->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
    Add(Anchored(row, "RowItem", {0, 0.5F}, {0, 0}));
    RectTransform* scroll = Add(Stretched(root, "Scroll"));
    scroll->gameObject()->AddComponent<engine::ui::ScrollRect>();
    Add(Anchored(scroll, "ScrollItem", {0, 0.5F}, {50, 0}));
    RectTransform* panel = Add(Stretched(root, "SafePanel"));
    panel->gameObject()->AddComponent<SafeAreaContainer>();
    RectTransform* background = Add(Anchored(root, "Background", {0, 0.5F}, {0, 0}));
    background->gameObject()->AddComponent<BackgroundAspectCover>()->m_referenceSize = {kW, kH};
  }

  // Names are the keys, so they must be unique within the menu; a second element of the same name
  // would replace the first and go unchecked.
  RectTransform* Add(RectTransform* rect) {
    rects[rect->gameObject()->name()] = rect;
    return rect;
  }
  std::map<std::string, Offsets> Snapshot() const {
    std::map<std::string, Offsets> out;
    for (const auto& [name, rect] : rects) out[name] = OffsetsOf(*rect);
    return out;
  }
  // Every element moved by `moves` (offset x, y) from `before`; all others unmoved.
  // The layout group's item is skipped where the canvas changed size, since the
  // group then lays it out anew.
  void ExpectMoved(const std::map<std::string, Offsets>& before,
                   const std::map<std::string, glm::vec2>& moves, const std::string& when,
                   bool canvasResized = false) {
    for (const auto& [name, rect] : rects) {
      if (canvasResized && name == "RowItem") continue;
      // A name missing from moves means that no movement is allowed, so the five entries of the
      // notched test also pin down the other seven elements.
      const auto it = moves.find(name);
      const glm::vec2 d = it == moves.end() ? glm::vec2(0.0F) : it->second;
      const Offsets now = OffsetsOf(*rect);
      const Offsets& was = before.at(name);
      EXPECT_NEAR(now.min.x - was.min.x, d.x, kTol) << name << " x, " << when;
      EXPECT_NEAR(now.max.x - was.max.x, d.x, kTol) << name << " x, " << when;
      EXPECT_NEAR(now.min.y - was.min.y, d.y, kTol) << name << " y, " << when;
      EXPECT_NEAR(now.max.y - was.max.y, d.y, kTol) << name << " y, " << when;
    }
  }
  float Match() const { return canvas->gameObject()->GetComponent<CanvasScaler>()->matchWidthOrHeight(); }
  bool Tracked(const engine::ui::Canvas* c) const {
    return c->gameObject()->GetComponent<SafeAreaCanvas>() != nullptr;
  }

  engine::ui::Canvas* canvas = nullptr;
  engine::ui::Canvas* raceCanvas = nullptr;
  std::map<std::string, RectTransform*> rects;
  int changed = 0;
  engine::Subscription changedSub;
};

// The notch of this phone: 120 px on the left, 40 on the right, 30 at the bottom.
const Rect kNotched{120, 30, 2000, 1050};
const Rect kFull{0, 0, 2160, 1080};

TEST_F(SafeAreaTest, FullSafeAreaOnAPhoneShapeIsLeftAloneWhileANotchMovesTheElementsIn) {
  Boot(2160, 1080, kFull);
  Tick();
  const auto designed = Snapshot();
  Frames(60);
  EXPECT_FALSE(Tracked(canvas));
  EXPECT_FLOAT_EQ(Match(), 0.5F);
  ExpectMoved(designed, {}, "full safe area");

  Boot(2160, 1080, kNotched);
  Tick();
  ASSERT_TRUE(Tracked(canvas));
  // The first Tick has added the component but the elements have not moved yet; the next Tick
  // walks them. This snapshot therefore holds the designed offsets.
  const auto before = Snapshot();
  Tick();
  // The canvas scale is 1 here, 2160 x 1080 on a design of the same size, so pixels equal canvas
  // units. The right inset is 2160 - (120 + 2000) = 40 and the top inset 1080 - (30 + 1050) = 0. A
  // centred element moves by half the difference, (120 - 40) / 2 = 40 across and (30 - 0) / 2 = 15
  // up.
  const std::map<std::string, glm::vec2> moves = {
      {"Back", {120, 15}},      // left side in by the left inset; vertically centred: half of 30
      {"Settings", {-40, 15}},  // right side in by the right inset
      {"Title", {40, 15}},      // centred: half the difference
      {"Money", {120, 0}},      // inside the full-width banner, which itself takes no x correction
      {"Shop", {-40, 0}},
  };
  ExpectMoved(before, moves, "notched");
  EXPECT_FLOAT_EQ(Match(), 0.5F) << "2:1 is a phone aspect";

  // Later walks only add what changed, so nothing creeps.
  canvas->gameObject()->GetComponent<SafeAreaCanvas>()->Refresh();
  Frames(3);
  ExpectMoved(before, moves, "walked again");

  RectTransform* panel = rects.at("SafePanel");
  // The panel takes the insets through its anchors, as fractions of the screen: its right edge is
  // at 120 + 2000 = 2120 px and its top at 30 + 1050 = 1080 px, which is 1.
  EXPECT_NEAR(panel->anchorMin().x, 120.0F / 2160.0F, 1e-6F);
  EXPECT_NEAR(panel->anchorMin().y, 30.0F / 1080.0F, 1e-6F);
  EXPECT_NEAR(panel->anchorMax().x, 2120.0F / 2160.0F, 1e-6F);
  EXPECT_NEAR(panel->anchorMax().y, 1.0F, 1e-6F);
}

TEST_F(SafeAreaTest, AChangeOfScreenIsAnnouncedOnceAndEveryCanvasAdaptsAndReWalksNextFrame) {
  Boot(2160, 1080, kNotched);
  Tick();
  const auto designed = Snapshot();
  Frames(2);
  ASSERT_NEAR(OffsetsOf(*rects.at("Back")).min.x - designed.at("Back").min.x, 120.0F, kTol);

  // Wider than any phone, with the whole screen safe.
  engine::ScreenData& screen = engine::Screen::Data();
  // The data is changed in place, with no call that tells the service; the next Tick has to notice
  // the difference itself.
  screen.width = 2560;
  screen.safeArea = Rect{0, 0, 2560, 1080};
  Tick();
  EXPECT_EQ(changed, 1);
  // The value fits base + (1 - base) * ln(a / 2.24) / ln(a / r) for screen aspect a = 2.3704,
  // design aspect r = 2 and base 0.5: 0.05657 / 0.16990 = 0.333, and 0.5 + 0.5 * 0.333 = 0.666.
  EXPECT_NEAR(Match(), 0.66648F, 1e-4F) << "towards the height on a wider screen";
  EXPECT_NEAR(OffsetsOf(*rects.at("Back")).min.x - designed.at("Back").min.x, 120.0F, kTol)
      << "the walk waits a frame for the layout";
  Tick();
  ExpectMoved(designed, {}, "back to the designed layout", true);
  Frames(30);
  EXPECT_EQ(changed, 1);

  // A canvas of a scene loaded later is found by the scan after the load.
  engine::SceneManager::LoadScene(1);
  Frames(2);
  ASSERT_NE(raceCanvas, nullptr);
  EXPECT_TRUE(Tracked(raceCanvas));
}

TEST_F(SafeAreaTest, OnlyScreensOutsideThePhoneRangeOrWithAPartialSafeAreaAreTracked) {
  struct Case {
    int w, h;
    Rect safe;
    bool tracked;
    const char* why;
  };
  // The limits are inclusive. 1591 / 900 is exactly 16/9 - 0.01, about 1.7678, and is left alone,
  // while 1.76 is below it; 2.24 is left alone and 2.25 is not. The last three rows have a phone
  // aspect and miss a full safe area by one pixel on one edge.
  const std::vector<Case> cases = {
      {2000, 1000, {0, 0, 2000, 1000}, false, "2:1"},
      {1591, 900, {0, 0, 1591, 900}, false, "exactly 16:9 less the margin"},
      {224, 100, {0, 0, 224, 100}, false, "exactly 2.24"},
      {1760, 1000, {0, 0, 1760, 1000}, true, "1.76: below the margin"},
      {2250, 1000, {0, 0, 2250, 1000}, true, "2.25"},
      {1024, 768, {0, 0, 1024, 768}, true, "a tablet"},
      {2000, 1000, {0, 1, 2000, 999}, true, "bottom edge above 0"},
      {2000, 1000, {0, 0, 2000, 999}, true, "top edge below the screen height"},
      {2000, 1000, {0, 0, 1999, 1000}, true, "right edge left of the screen width"},
  };
  for (const Case& c : cases) {
    Boot(c.w, c.h, c.safe);
    Frames(2);
    EXPECT_EQ(Tracked(canvas), c.tracked) << c.why;
  }
}

TEST_F(SafeAreaTest, TrackedDevicesFindNewRootScreenCanvasesWithinHalfASecond) {
  Boot(2160, 1080, kNotched);
  Tick(0.1F);
  engine::ui::Canvas* late = MakeCanvas("Popup", {kW, kH}, 0.5F);
  // From here on come three canvases that the scan has to pass over: one in world space, one below
  // another canvas and one without a scaler, which has no match to set.
  engine::ui::Canvas* world = MakeCanvas("Nameplate", {kW, kH}, 0.5F);
  world->SetRenderMode(engine::ui::RenderMode::WorldSpace);
  engine::ui::Canvas* nested = MakeCanvas("Nested", {kW, kH}, 0.5F);
  nested->transform()->SetParent(late->transform(), false);
  auto* bare = engine::ui::CreateUIObject("NoScaler")->AddComponent<engine::ui::Canvas>();

  // Three frames of 0.1 s make 0.3 s since the canvases were created, and five make 0.5 s, the
  // longest a new canvas may wait.
  Frames(3, 0.1F);
  EXPECT_FALSE(Tracked(late)) << "not before the next scan";
  Frames(2, 0.1F);
  EXPECT_TRUE(Tracked(late));
  EXPECT_FALSE(Tracked(world));
  EXPECT_FALSE(Tracked(nested));
  EXPECT_FALSE(Tracked(bare));
}

// ---- the match for the screen's aspect ----

TEST_F(SafeAreaTest, MatchKeepsTheDesignInThePhoneRangeAndLeansOutsideIt) {
  struct Case {
    int w, h;
    glm::vec2 reference;
    float base;
    CanvasScaler::ScreenMatchMode mode;
    float expected;
    const char* why;
  };
  using Mode = CanvasScaler::ScreenMatchMode;
  // Below the phone range the expected match falls from base towards 0 and fits base * (1 -
  // ln((16/9) / a) / ln(r / a)). For a = 4/3, r = 2.2222 and base 0.3 that is 0.3 * (1 - 0.28768 /
  // 0.51083) = 0.13105. A 16:9 design makes the two logarithms equal, hence 0; a 2.24 design does
  // the same at the upper limit, hence 1.
  const std::vector<Case> cases = {
      {2000, 1000, {1920, 1080}, 0.5F, Mode::MatchWidthOrHeight, 0.5F, "phone: as designed"},
      {1024, 768, {1920, 1080}, 0.5F, Mode::MatchWidthOrHeight, 0.0F, "tablet under a 16:9 design: width"},
      {1024, 768, {2400, 1080}, 0.3F, Mode::MatchWidthOrHeight, 0.131049F, "tablet under a wide design"},
      {2560, 1080, {1920, 1080}, 0.5F, Mode::MatchWidthOrHeight, 0.598321F, "wider than phones"},
      {3000, 1000, {2240, 1000}, 0.5F, Mode::MatchWidthOrHeight, 1.0F, "design at the widest phone: height"},
      {3000, 1000, {1920, 1080}, 0.5F, Mode::Expand, 0.5F, "another mode is left alone"},
  };
  for (const Case& c : cases) {
    Restart();
    engine::Screen::SetResolution(c.w, c.h, true);
    engine::ui::Canvas* subject = MakeCanvas("Canvas", c.reference, c.base, c.mode);
    // No frame runs before the check, so adding the component must set the match by itself.
    subject->gameObject()->AddComponent<SafeAreaCanvas>();
    EXPECT_NEAR(subject->gameObject()->GetComponent<CanvasScaler>()->matchWidthOrHeight(), c.expected, 1e-5F)
        << c.why;
  }
}

// ---- the self-anchoring panel ----

TEST_F(SafeAreaTest, ContainerFollowsTheSafeAreaOnTheAxesItDoesNotIgnore) {
  engine::ScreenData screen;
  screen.width = 2160;
  screen.height = 1080;
  screen.safeArea = kNotched;
  engine::Screen::Set(screen);
  engine::ui::Canvas* c = MakeCanvas("Canvas", {kW, kH}, 0.5F);
  RectTransform* root = c->gameObject()->GetComponent<RectTransform>();

  struct Case {
    bool ignoreX, ignoreY;
    glm::vec2 anchorMin, anchorMax;
  };
  // An ignored axis is expected to stretch over the full 0 to 1, not to stay at the authored 0.2
  // to 0.4.
  const std::vector<Case> cases = {
      {false, false, {120.0F / 2160, 30.0F / 1080}, {2120.0F / 2160, 1}},
      {false, true, {120.0F / 2160, 0}, {2120.0F / 2160, 1}},
      {true, false, {0, 30.0F / 1080}, {1, 1}},
      {true, true, {0, 0}, {1, 1}},
  };
  std::vector<RectTransform*> panels;
  for (const Case& k : cases) {
    // The flags are set inside the construction bracket, before the component first applies
    // itself; the checks follow EndConstruction directly, with no Tick in between.
    app().world().BeginConstruction();
    RectTransform* panel = Child(root, "Panel", {0.2F, 0.2F}, {0.4F, 0.4F}, {0, 0}, {0, 0});
    panel->SetOffsetMin({5, 6});
    panel->SetOffsetMax({-7, -8});
    auto* container = panel->gameObject()->AddComponent<SafeAreaContainer>();
    container->ignoreX = k.ignoreX;
    container->ignoreY = k.ignoreY;
    app().world().EndConstruction();
    panels.push_back(panel);
    EXPECT_NEAR(panel->anchorMin().x, k.anchorMin.x, 1e-6F);
    EXPECT_NEAR(panel->anchorMin().y, k.anchorMin.y, 1e-6F);
    EXPECT_NEAR(panel->anchorMax().x, k.anchorMax.x, 1e-6F);
    EXPECT_NEAR(panel->anchorMax().y, k.anchorMax.y, 1e-6F);
    EXPECT_EQ(panel->offsetMin(), glm::vec2(5, 6)) << "offsets stay as they are";
    EXPECT_EQ(panel->offsetMax(), glm::vec2(-7, -8));
  }

  // The safe area changes (the phone turned round): the next frame follows it.
  engine::Screen::Data().safeArea = Rect{40, 0, 2000, 1050};
  Tick();
  // Panel 1 ignores y, so its lower anchor stays 0 whatever the safe area; panel 0 follows both
  // axes, and its top is now (0 + 1050) / 1080.
  EXPECT_NEAR(panels[1]->anchorMin().x, 40.0F / 2160, 1e-6F);
  EXPECT_NEAR(panels[1]->anchorMin().y, 0.0F, 1e-6F);
  EXPECT_NEAR(panels[0]->anchorMax().y, 1050.0F / 1080, 1e-6F);
  EXPECT_EQ(SafeAreaContainer::SafeArea(), (Rect{40, 0, 2000, 1050}));

  // An object without a rectangle says so and does nothing.
  engine::GameObject::Create("Plain")->AddComponent<SafeAreaContainer>();
  Tick();
  EXPECT_TRUE(log().Contains("Cannot apply safe area - no RectTransform found on Plain"));

  // Any rectangle can be anchored to a given safe area.
  RectTransform* loose = engine::ui::AddUIChild(root, "Loose");
  // On the 2160 x 1080 screen this gives 216 / 2160 = 0.1 on the left and (108 + 864) / 1080 = 0.9
  // at the top.
  SafeAreaContainer::Refresh(Rect{216, 108, 1728, 864}, *loose, false, false);
  EXPECT_NEAR(loose->anchorMin().x, 0.1F, 1e-6F);
  EXPECT_NEAR(loose->anchorMax().y, 0.9F, 1e-6F);
}

TEST_F(SafeAreaTest, WorldCornersOfTheSafeAreaComeThroughTheMainCamera) {
  engine::ScreenData screen;
  screen.width = 2000;
  screen.height = 1000;
  screen.safeArea = Rect{100, 0, 1800, 1000};
  engine::Screen::Set(screen);
  EXPECT_EQ(SafeAreaContainer::MinSafeAreaWorld(), glm::vec3(0.0F)) << "no main camera";

  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  go->SetTag(engine::Camera::kMainCameraTag);
  auto* camera = go->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  // The size is half the view's height, and the 2:1 screen makes the width twice the height. One
  // pixel is then 20 / 2000 = 0.01 units: the left edge at 100 px lies at -10 + 1 = -9 and the
  // right edge at 1900 px at -10 + 19 = 9.
  camera->SetOrthographicSize(5.0F);
  // An orthographic view 20 x 10 world units wide, centred on the origin.
  EXPECT_NEAR(SafeAreaContainer::left(), -9.0F, 1e-4F);
  EXPECT_NEAR(SafeAreaContainer::right(), 9.0F, 1e-4F);
  EXPECT_NEAR(SafeAreaContainer::bottom(), -5.0F, 1e-4F);
  EXPECT_NEAR(SafeAreaContainer::top(), 5.0F, 1e-4F);
  EXPECT_NEAR(SafeAreaContainer::CenterSafeAreaWorld().x, 0.0F, 1e-4F);
}

}  // namespace
}  // namespace tarn
