#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/camera/Camera.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;
using Names = std::vector<std::string>;

class RaycastTest : public UIFixture {};

TEST_F(RaycastTest, HitsComeTopMostFirstBySortingOrderThenHierarchy) {
  Canvas* menu = MakeCanvas("Menu", 0);
  MakeImage(menu, "Background", {0, 0}, {1920, 1080});
  MakeImage(menu, "Play", {0, 0}, {200, 100});
  MakeImage(menu, "Badge", {50, 0}, {60, 60});  // drawn after Play, over its right half
  Canvas* popup = MakeCanvas("Popup", 10);
  MakeImage(popup, "Dim", {0, 0}, {1920, 1080});
  Canvas* hud = MakeCanvas("Hud", -5);
  MakeImage(hud, "Speedo", {0, 0}, {300, 300});

  EXPECT_EQ(HitNames(kCentre + glm::vec2(50, 0)), (Names{"Dim", "Badge", "Play", "Background", "Speedo"}));
  EXPECT_EQ(HitNames(kCentre + glm::vec2(-50, 0)), (Names{"Dim", "Play", "Background", "Speedo"}));

  // Lowering the pop-up below the menu reorders whole canvases.
  popup->SetSortingOrder(-10);
  EXPECT_EQ(HitNames(kCentre + glm::vec2(50, 0)), (Names{"Badge", "Play", "Background", "Speedo", "Dim"}));

  // A nested canvas that overrides sorting draws (and is hit) in its own order; one
  // that does not sorts with its root but needs its own raycaster.
  auto* frame = Place(menu, "Frame", {0, 0}, {100, 100})->gameObject();
  auto* frameCanvas = frame->AddComponent<Canvas>();
  frameCanvas->SetOverrideSorting(true);
  frameCanvas->SetSortingOrder(32767);
  frame->AddComponent<GraphicRaycaster>();
  MakeImage(frameCanvas, "FrameBar", {0, 0}, {100, 100});
  auto* inner = Place(menu, "Inner", {0, 0}, {100, 100})->gameObject();
  inner->AddComponent<Canvas>();
  MakeImage(inner->GetComponent<Canvas>(), "Unreachable", {0, 0}, {100, 100});
  EXPECT_EQ(HitNames(kCentre + glm::vec2(-20, 0)),
            (Names{"FrameBar", "Play", "Background", "Speedo", "Dim"}));
  inner->AddComponent<GraphicRaycaster>();
  EXPECT_EQ(HitNames(kCentre + glm::vec2(-20, 0)),
            (Names{"FrameBar", "Unreachable", "Play", "Background", "Speedo", "Dim"}));
}

TEST_F(RaycastTest, GroupsDecideByBlocksRaycastsNotByAlpha) {
  Canvas* race = MakeCanvas("Race");
  MakeImage(race, "Track", {0, 0}, {1920, 1080});
  RectTransform* hud = Place(race, "Hud", {0, 0}, {1920, 1080});
  auto* hudGroup = hud->gameObject()->AddComponent<CanvasGroup>();
  Image* pause = MakeImage(hud, "Pause", {0, 0}, {120, 120});

  // Faded out but still taking taps: the pause button is hit.
  hudGroup->SetAlpha(0.005F);
  EXPECT_EQ(HitNames(kCentre), (Names{"Pause", "Track"}));

  // A group that lets taps through hides it from the raycast, whatever its alpha.
  hudGroup->SetAlpha(1.0F);
  hudGroup->SetBlocksRaycasts(false);
  EXPECT_EQ(HitNames(kCentre), (Names{"Track"}));

  // ...unless a group nearer the button ignores its parents.
  auto* own = pause->gameObject()->AddComponent<CanvasGroup>();
  own->SetIgnoreParentGroups(true);
  EXPECT_EQ(HitNames(kCentre), (Names{"Pause", "Track"}));
  own->SetBlocksRaycasts(false);
  EXPECT_EQ(HitNames(kCentre), (Names{"Track"}));
  // A disabled group has no say.
  own->SetEnabled(false);
  hudGroup->SetBlocksRaycasts(true);
  EXPECT_EQ(HitNames(kCentre), (Names{"Pause", "Track"}));
}

TEST_F(RaycastTest, MasksCutOffPointsOutsideThem) {
  Canvas* canvas = MakeCanvas("Canvas");
  struct Case {
    const char* name;
    bool rectMask;
  };
  for (const Case c : {Case{"Mask", false}, Case{"RectMask2D", true}}) {
    SCOPED_TRACE(c.name);
    Image* view = MakeImage(canvas, c.name, {0, 0}, {200, 200});
    if (c.rectMask) {
      view->gameObject()->AddComponent<RectMask2D>();
    } else {
      view->gameObject()->AddComponent<Mask>();
    }
    MakeImage(view, "Item", {0, 150}, {200, 200});  // sticks out 50 above the view
    EXPECT_EQ(HitNames(kCentre + glm::vec2(0, 80)), (Names{"Item", c.name}));
    EXPECT_EQ(HitNames(kCentre + glm::vec2(0, 120)), Names{});
    DestroyImmediate(view->gameObject());
  }
}

TEST_F(RaycastTest, CameraCanvasesAreHitThroughTheirCameraAndBelowOverlays) {
  auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  camera->transform()->SetPosition({5, 2, -10});
  Canvas* world = MakeCanvas("Garage", 100);
  world->SetRenderMode(RenderMode::ScreenSpaceCamera);
  world->SetWorldCamera(camera);
  world->SetPlaneDistance(50);
  Image* buy = MakeImage(world, "Buy", {300, -200}, {200, 100});
  Canvas* overlay = MakeCanvas("Toast", -100);
  MakeImage(overlay, "Toast", {300, -200}, {50, 50});

  // The canvas fills the camera's view at 50 m: one unit per pixel at that depth.
  EXPECT_NEAR(buy->transform()->position().z, 40.0F, 1e-3F);
  const glm::vec2 onScreen = RectTransformUtility::WorldToScreenPoint(camera, buy->transform()->position());
  EXPECT_NEAR(onScreen.x, 960.0F + 300.0F, 1e-2F);
  EXPECT_NEAR(onScreen.y, 540.0F - 200.0F, 1e-2F);
  // An overlay draws over every camera's image, whatever the sorting orders.
  EXPECT_EQ(HitNames(onScreen), (Names{"Toast", "Buy"}));
  EXPECT_EQ(HitNames(onScreen + glm::vec2(90, 40)), (Names{"Buy"}));
  EXPECT_EQ(HitNames(onScreen + glm::vec2(110, 0)), Names{});

  // Without its camera the canvas is drawn as an overlay.
  world->SetWorldCamera(nullptr);
  EXPECT_EQ(HitNames(kCentre + glm::vec2(300, -200)), (Names{"Buy", "Toast"}));
}

TEST_F(RaycastTest, OnlyActiveEnabledUnculledRaycastTargetsAreHit) {
  Canvas* canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Base", {0, 0}, {400, 400});
  Image* target = MakeImage(canvas, "Target", {0, 0}, {100, 100});
  ASSERT_EQ(HitNames(kCentre), (Names{"Target", "Base"}));

  const std::vector<std::pair<const char*, std::function<void(bool)>>> switches = {
      {"raycast target", [&](bool on) { target->SetRaycastTarget(on); }},
      {"enabled", [&](bool on) { target->SetEnabled(on); }},
      {"active", [&](bool on) { target->gameObject()->SetActive(on); }},
      {"culled", [&](bool on) { target->canvasRenderer().SetCull(!on); }},
      {"padding", [&](bool on) { target->SetRaycastPadding(on ? glm::vec4(0) : glm::vec4(60, 0, 0, 0)); }},
      {"raycaster", [&](bool on) { canvas->gameObject()->GetComponent<GraphicRaycaster>()->SetEnabled(on); }},
  };
  for (const auto& [what, set] : switches) {
    set(false);
    EXPECT_NE(HitNames(kCentre), (Names{"Target", "Base"})) << what;
    set(true);
    EXPECT_EQ(HitNames(kCentre), (Names{"Target", "Base"})) << what;
  }
  // Outside the screen nothing is hit.
  EXPECT_EQ(HitNames({-1, 540}), Names{});
}

// Casts that keep what they gathered (a screen read point by point) hit what casts that
// walk the canvases each time hit, at every point; what changes between two such runs
// is seen by the second.
TEST_F(RaycastTest, CastsInAReuseScopeHitWhatFreshCastsHit) {
  Canvas* menu = MakeCanvas("Menu", 0);
  MakeImage(menu, "Background", {0, 0}, {1920, 1080});
  Image* play = MakeImage(menu, "Play", {0, 0}, {200, 100});
  MakeImage(menu, "Badge", {50, 0}, {60, 60});
  Image* view = MakeImage(menu, "View", {-400, 0}, {200, 200});
  view->gameObject()->AddComponent<RectMask2D>();
  MakeImage(view, "Row", {0, 150}, {200, 200});
  auto* frame = Place(menu, "Frame", {300, 0}, {100, 100})->gameObject();
  auto* frameCanvas = frame->AddComponent<Canvas>();
  frameCanvas->SetOverrideSorting(true);
  frameCanvas->SetSortingOrder(5);
  frame->AddComponent<GraphicRaycaster>();
  MakeImage(frameCanvas, "FrameBar", {0, 0}, {100, 100});
  Canvas* popup = MakeCanvas("Popup", 10);
  MakeImage(popup, "Toast", {0, 300}, {600, 100});

  std::vector<glm::vec2> points;
  for (float x = -600.0F; x <= 600.0F; x += 50.0F)
    for (float y = -350.0F; y <= 350.0F; y += 50.0F) points.push_back(kCentre + glm::vec2(x, y));
  const auto readAll = [&] {
    std::vector<Names> seen;
    seen.reserve(points.size());
    for (const glm::vec2& point : points) seen.push_back(HitNames(point));
    return seen;
  };
  const std::vector<Names> fresh = readAll();
  {
    const RaycastReuse reuse;
    const RaycastReuse nested;
    EXPECT_EQ(readAll(), fresh);
  }
  // Changed between two runs, with no cast outside a run in between.
  play->SetRaycastTarget(false);
  std::vector<Names> inTheNextRun;
  {
    const RaycastReuse reuse;
    inTheNextRun = readAll();
  }
  const std::vector<Names> without = readAll();
  EXPECT_NE(without, fresh);
  EXPECT_EQ(inTheNextRun, without);
}

}  // namespace
}  // namespace tarn::test
