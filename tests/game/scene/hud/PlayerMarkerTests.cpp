/*
 * Places a target, a car and a camera in the world and reads back where the on-screen marker ends
 * up. The marker follows a visible target with its image; otherwise it is held inside the panel's
 * edges and an arrow takes over. Each test moves the transforms, runs a frame and compares
 * positions, the arrow's turn or the distance text. A last test covers a separate icon that copies
 * the camera's facing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/PlayerMarker.h"
#include "game/ui/UiBuilder.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// A 1920 x 1080 overlay panel with a 100 x 100 marker, its arrow and distance label; the
// main camera at the origin looking along +Z, the player's car beside it.
class PlayerMarkerTest : public test::AppFixture {
 protected:
  PlayerMarkerTest() {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->SetTag(engine::Camera::kMainCameraTag);
    camera = cam->AddComponent<engine::Camera>();
    car = engine::GameObject::Create("Car")->transform();
    target = engine::GameObject::Create("Target")->transform();

    engine::GameObject* root = engine::ui::CreateUIObject("Hud");
    UiBuilder::AddCanvas(root, 0);
    engine::ui::RectTransform* panel =
        UiBuilder::Stretched(root->GetComponent<engine::ui::RectTransform>(), "Markers");
    engine::ui::RectTransform* markerRect =
        UiBuilder::Child(panel, "Marker", UiBuilder::Center, {0.0f, 0.0f}, {100.0f, 100.0f});
    image = UiBuilder::AddImage(markerRect, UiBuilder::Sprite("Marker", {100.0f, 100.0f}));
    engine::ui::RectTransform* arrowRect =
        UiBuilder::Child(markerRect, "Arrow", UiBuilder::Center, {0.0f, 0.0f}, {40.0f, 40.0f});
    arrow = UiBuilder::AddImage(arrowRect, UiBuilder::Sprite("Arrow", {40.0f, 40.0f}));
    distance = UiBuilder::AddLabel(markerRect, "Distance", "", "", {0.0f, -70.0f}, {160.0f, 40.0f});

    // The panel is inactive while the marker gets its references, so the component is first
    // enabled with all of them set. A missing reference would make it hide itself.
    panel->gameObject()->SetActive(false);
    marker = panel->gameObject()->AddComponent<PlayerMarker>();
    marker->markerRoot = markerRect;
    marker->arrowImage = arrow;
    marker->distanceText = distance;
    marker->SetTarget(target);
    marker->SetPlayer(car);
    marker->rotationSpeed = 1000.0f;  // the arrow turns all the way in one frame
    panel->gameObject()->SetActive(true);
  }
  glm::vec2 Place() const { return glm::vec2(marker->markerRoot->transform()->localPosition()); }
  // Compares rotations by the angle between them and not by their Euler values, so -180 and 180
  // degrees count as the same turn.
  float ArrowTurnFrom(float degrees) const {
    return engine::Angle(arrow->transform()->rotation(), engine::Euler(0.0f, 0.0f, degrees));
  }

  engine::Camera* camera = nullptr;
  engine::Transform* car = nullptr;
  engine::Transform* target = nullptr;
  engine::ui::Image* image = nullptr;
  engine::ui::Image* arrow = nullptr;
  engine::ui::TextLabel* distance = nullptr;
  PlayerMarker* marker = nullptr;
};

TEST_F(PlayerMarkerTest, TheMarkerFollowsTheTargetOnScreenAndKeepsInsideTheEdgesOffScreen) {
  struct Case {
    const char* name;
    glm::vec3 at;
    glm::vec2 place;  // NaN: only inside the bounds
    bool onScreen;
  };
  // NaN serves as a wildcard for a coordinate. It has to be detected with isnan, because NaN
  // compares unequal even to itself.
  const float any = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"ahead", {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f}, true},
      {"far right", {200.0f, 0.0f, 10.0f}, {860.0f, 0.0f}, false},
      {"far left", {-200.0f, 0.0f, 10.0f}, {-860.0f, 0.0f}, false},
      {"far up", {0.0f, 200.0f, 10.0f}, {0.0f, 440.0f}, false},
      {"far down right", {300.0f, -300.0f, 10.0f}, {860.0f, -440.0f}, false},
      {"near the right edge", {5.5f, 0.0f, 10.0f}, {any, 0.0f}, true},
      {"behind and right", {30.0f, 0.0f, -10.0f}, {860.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target->SetPosition(c.at);
    Tick();
    const glm::vec2 place = Place();
    // The limits are half the panel less the edge offset and half the marker: 960 - 50 - 50 = 860
    // across and 540 - 50 - 50 = 440 up.
    EXPECT_GE(place.x, -860.0f);
    EXPECT_LE(place.x, 860.0f);
    EXPECT_GE(place.y, -440.0f);
    EXPECT_LE(place.y, 440.0f);
    if (!std::isnan(c.place.x)) {
      EXPECT_NEAR(place.x, c.place.x, 0.01f);
    }
    if (!std::isnan(c.place.y)) {
      EXPECT_NEAR(place.y, c.place.y, 0.01f);
    }
    // Exactly one of the two images is shown: the marker's own on screen, the arrow off screen.
    EXPECT_EQ(image->enabled(), c.onScreen);
    EXPECT_EQ(arrow->enabled(), !c.onScreen);
  }
}

TEST_F(PlayerMarkerTest, ATargetStraightBehindShowsTheArrowTurnedAHalfTurnMore) {
  // Straight behind there is no sideways direction, so the base angle is 0 and the half turn for
  // targets behind brings it to -180.
  target->SetPosition({0.0f, 0.0f, -10.0f});
  Tick();
  EXPECT_FALSE(image->enabled());
  EXPECT_TRUE(arrow->enabled());
  EXPECT_LT(ArrowTurnFrom(-180.0f), 0.01f);

  // Behind and to the right: the marker sits on the right edge; the target's own
  // (unmirrored) point is far left of it, so the arrow's 180 degrees lose the half turn.
  target->SetPosition({30.0f, 0.0f, -10.0f});
  Tick();
  EXPECT_NEAR(Place().x, 860.0f, 0.01f);
  EXPECT_LT(ArrowTurnFrom(0.0f), 0.01f);
}

TEST_F(PlayerMarkerTest, TheDistanceIsInWholeMetresRoundedHalfAwayFromZero) {
  // 12.5 is the telling case: rounding half to even would show 12. A car standing on the target
  // covers zero.
  const std::vector<std::pair<float, std::string>> cases{
      {12.6f, "13 m"}, {12.4f, "12 m"}, {12.5f, "13 m"}, {0.0f, "0 m"}};
  for (const auto& [metres, shown] : cases) {
    target->SetPosition({0.0f, 0.0f, 20.0f});
    // The car stands on the target's own line, so their distance is the plain difference: 20 - 7.4
    // = 12.6.
    car->SetPosition({0.0f, 0.0f, 20.0f - metres});
    Tick();
    EXPECT_EQ(distance->text(), shown) << metres;
  }
}

TEST_F(PlayerMarkerTest, AMissingReferenceHidesTheMarkerUntilSomethingShowsItAgain) {
  target->SetPosition({0.0f, 0.0f, 10.0f});
  Tick();
  ASSERT_TRUE(marker->gameObject()->activeSelf());
  marker->SetPlayer(nullptr);
  // The marker deactivates its own object here. It then gets no more updates, so giving the car
  // back cannot revive it.
  Tick();
  EXPECT_FALSE(marker->gameObject()->activeSelf());
  EXPECT_FALSE(marker->_isVisible);
  marker->SetPlayer(car);
  Frames(3);
  EXPECT_FALSE(marker->gameObject()->activeSelf()) << "it does not come back by itself";
  // Activating it from outside is enough: the next frame places the marker again, here on the
  // right edge.
  marker->gameObject()->SetActive(true);
  target->SetPosition({200.0f, 0.0f, 10.0f});
  Tick();
  EXPECT_NEAR(Place().x, 860.0f, 0.01f);
}

TEST_F(PlayerMarkerTest, AMarkerNotYetLaidOutReadsItsSizeWhenItFirstClamps) {
  Tick();
  // Zero stands for a size not yet read. The clamp then takes 100 x 100 from the rect and stores
  // it; with a size of zero the limit would be 910 and not 860.
  marker->_markerSize = glm::vec2(0.0f);
  EXPECT_NEAR(marker->ClampToPanel({5000.0f, 0.0f}).x, 860.0f, 0.01f);
  EXPECT_EQ(marker->_markerSize, glm::vec2(100.0f, 100.0f));
  // A panel narrower than its margins pins the marker to the low bound, not beyond.
  marker->edgeOffset = 2000.0f;
  // With an offset of 2000 the low bound, -960 + 2000 + 50 = 1090, lies above the high bound of
  // -1090. The low bound wins, whatever point is passed in.
  const glm::vec2 pinned = marker->ClampToPanel({300.0f, -300.0f});
  EXPECT_NEAR(pinned.x, -960.0f + 2000.0f + 50.0f, 0.01f);
  EXPECT_NEAR(pinned.y, -540.0f + 2000.0f + 50.0f, 0.01f);
}

class IconViewTest : public test::AppFixture {};

TEST_F(IconViewTest, AnIconFacesTheWayTheMainCameraFaces) {
  engine::GameObject* cam = engine::GameObject::Create("Camera");
  cam->SetTag(engine::Camera::kMainCameraTag);
  cam->AddComponent<engine::Camera>();
  // Camera and icon stand apart on purpose: an icon turned towards the camera's position would
  // face another way than one that copies its forward direction.
  cam->transform()->SetPositionAndRotation({5.0f, 3.0f, -2.0f}, engine::Euler(20.0f, 130.0f, 0.0f));
  auto* icon = engine::GameObject::Create("Icon")->AddComponent<IconView>();
  icon->transform()->SetPosition({-40.0f, 1.0f, 12.0f});
  Tick();
  const glm::vec3 facing = icon->transform()->forward();
  const glm::vec3 camForward = cam->transform()->forward();
  EXPECT_NEAR(facing.x, camForward.x, 1e-4f);
  EXPECT_NEAR(facing.y, camForward.y, 1e-4f);
  EXPECT_NEAR(facing.z, camForward.z, 1e-4f);
}

}  // namespace
}  // namespace tarn
