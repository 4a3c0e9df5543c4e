// The moving decor: balloons that face the camera, icons that spin, trees that sway.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/Math.h"
#include "game/scene/world/IconAnimation.h"
#include "game/scene/world/MontgolfiereMovment.h"
#include "game/scene/world/TreeAnimation.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// The parent is set first and without keeping the world pose, so `at` is always an offset from the
// parent. With no parent it is simply the world position.
GameObject* Place(const char* name, glm::vec3 at, GameObject* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent != nullptr) go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

class AmbienceTest : public test::AppFixture {};

TEST_F(AmbienceTest, BalloonBasketsFaceTheCameraLevelAndTheEnvelopeSpins) {
  GameObject* holder = Place("Balloons", glm::vec3(0.0f));
  // Inactive until its entry is complete, so the component first runs with the list filled. The
  // other tests here build their objects the same way.
  holder->SetActive(false);
  auto* balloons = holder->AddComponent<MontgolfiereMovment>();
  GameObject* envelope = Place("Envelope", {0.0f, 40.0f, 0.0f}, holder);
  GameObject* basket = Place("Basket", {0.0f, -5.0f, 0.0f}, envelope);
  Montgolfiere entry;
  entry.montgolfiereTransform = envelope->transform();
  entry.childTransform = basket->transform();
  entry.rotationSpeed = 30.0f;
  balloons->montgolfieres.push_back(entry);
  holder->SetActive(true);

  // No camera: a warning and no turning.
  Frames(2);
  // At least one, since two frames pass without a camera and the test does not fix how often the
  // warning repeats.
  EXPECT_GE(log().Count(MontgolfiereMovment::NoCameraWarning), 1U);
  EXPECT_EQ(envelope->transform()->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  GameObject* camera = Place("Camera", {100.0f, 2.0f, 35.0f});
  camera->SetTag(engine::Camera::kMainCameraTag);
  camera->AddComponent<engine::Camera>();
  Tick();  // finds it: still no turn in that frame
  // Taken after the frame that finds the camera, so the second measured below holds only turning
  // frames.
  const glm::quat before = envelope->transform()->rotation();
  Seconds(1.0f);
  // Level towards the camera, though the camera is far below.
  const glm::vec3 facing = basket->transform()->forward();
  // Height is left out of the direction. The basket starts at y = 40 - 5 = 35 and the camera is at
  // y = 2, so a direction that kept the 33 units of difference would tip the basket and fail the
  // check on facing.y.
  const glm::vec3 towards =
      glm::normalize(glm::vec3(camera->transform()->position().x - basket->transform()->position().x, 0.0f,
                               camera->transform()->position().z - basket->transform()->position().z));
  EXPECT_NEAR(glm::dot(facing, towards), 1.0f, 1e-3f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-4f);
  // 30 degrees per second for one second gives 30 degrees, with one degree allowed for frame
  // rounding.
  EXPECT_NEAR(engine::Angle(before, envelope->transform()->rotation()), 30.0f, 1.0f);
}

TEST_F(AmbienceTest, IconsTurnTheirStepEveryPeriodForEver) {
  GameObject* holder = Place("Icons", glm::vec3(0.0f));
  holder->SetActive(false);
  auto* icons = holder->AddComponent<IconAnimation>();
  GameObject* icon = Place("Icon", glm::vec3(0.0f), holder);
  icons->animObject.emplace_back(icon);
  icons->animationSpeed = 1.0f;
  icons->rotationY = 90.0f;
  holder->SetActive(true);
  // Each sample falls in the middle of a 90 degree step that lasts one second: 45 after 0.5 s,
  // then 90 + 45 = 135 and 180 + 45 = 225. The rising values show that each step starts where the
  // last one ended instead of returning to zero.
  for (float expected : {45.0f, 135.0f, 225.0f}) {
    // The comparison is exact because `expected` is a copy of the same literal. Only the first
    // wait is half a period.
    Seconds(expected == 45.0f ? 0.5f : 1.0f);
    EXPECT_NEAR(engine::Repeat(icon->transform()->eulerAngles().y, 360.0f), expected, 2.0f);
  }
}

TEST_F(AmbienceTest, TreesSwayInsideTheirRangesAndTheSameSeedSwaysTheSame) {
  // Both ranges, the swing time and the seed are set while the tree is inactive, so they are in
  // place before the component first runs.
  auto tree = [](int seed) {
    GameObject* go = Place("Palm", glm::vec3(0.0f));
    go->SetActive(false);
    auto* sway = go->AddComponent<TreeAnimation>();
    sway->rotationXOrder = {2.0f, 6.0f};
    sway->rotationZOrder = {-4.0f, -1.0f};
    sway->animTime = 1.0f;
    sway->seed = seed;
    go->SetActive(true);
    return sway;
  };
  // Two separate trees with equal seeds and ranges must pick the same tilt, which is compared
  // after the swing.
  TreeAnimation* a = tree(7);
  TreeAnimation* b = tree(7);
  Seconds(1.0f);  // one whole swing: at the picked tilt
  const glm::quat tilt = a->transform()->localRotation();
  EXPECT_NEAR(engine::Angle(tilt, b->transform()->localRotation()), 0.0f, 1e-3f);
  const glm::vec3 euler = a->transform()->localEulerAngles();
  EXPECT_GE(euler.x, 2.0f - 1e-3f);
  EXPECT_LE(euler.x, 6.0f + 1e-3f);
  // The z range is negative and Euler angles may come back as 0 to 360. DeltaAngle turns 356 into
  // -4, so the bounds can be compared with signs. The x range is positive and needs no such step.
  EXPECT_GE(engine::DeltaAngle(0.0f, euler.z), -4.0f - 1e-3f);
  EXPECT_LE(engine::DeltaAngle(0.0f, euler.z), -1.0f + 1e-3f);
  Seconds(1.0f);  // and back
  EXPECT_NEAR(engine::Angle(a->transform()->localRotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.2f);
  // Repeated so that every returned value is held to the range. The bounds are exact here, as
  // these values have not been through a quaternion like the angles above.
  for (int i = 0; i < 20; ++i) {
    const float x = a->rotationX();
    EXPECT_GE(x, 2.0f);
    EXPECT_LE(x, 6.0f);
  }
}

}  // namespace
}  // namespace tarn
