/*
 * Checks the vector helpers for box normalisation, 2D normals and rotation against values worked
 * out by hand, within a small tolerance where rounding can creep in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/traffic/sensors/VectorExtensions.h"

namespace tarn::Vistel {
namespace {

constexpr float kTol = 1e-5f;

TEST(VectorExtensionsTest, BoxNormalisationLandsOnTheUnitBoxAndKeepsZero) {
  struct Case2 {
    glm::vec2 in, out;
  };
  // Each vector is divided by its largest absolute component: (2, -4) over 4 gives (0.5, -1). Zero
  // has nothing to divide by and stays zero.
  for (const Case2 c : {Case2{{2, -4}, {0.5f, -1}}, Case2{{3, 0}, {1, 0}}, Case2{{0, 0}, {0, 0}}}) {
    glm::vec2 v = c.in;
    Vector2Extensions::NormalizeBox(v);
    EXPECT_NEAR(v.x, c.out.x, kTol);
    EXPECT_NEAR(v.y, c.out.y, kTol);
  }
  struct Case3 {
    glm::vec3 in, out;
  };
  for (const Case3 c : {Case3{{1, -8, 2}, {0.125f, -1, 0.25f}}, Case3{{0, 0, 0}, {0, 0, 0}}}) {
    const glm::vec3 v = Vector3Extensions::normalizedBox(c.in);
    EXPECT_NEAR(v.x, c.out.x, kTol);
    EXPECT_NEAR(v.y, c.out.y, kTol);
    EXPECT_NEAR(v.z, c.out.z, kTol);
  }
}

TEST(VectorExtensionsTest, GetNormalIsTheUnitLeftNormal) {
  struct Case {
    glm::vec2 first, second, normal;
  };
  const float r5 = 1.0f / std::sqrt(5.0f);
  const float r2 = 1.0f / std::sqrt(2.0f);
  // The normal is (-d.y, d.x) over the length of d = second - first. For d = (1, -2) that is (2,
  // 1) / √5. Equal points have no direction and give zero.
  for (const Case c :
       {Case{{0, 0}, {1, -1}, {r2, r2}},  // d.x + d.y = 0 here
        Case{{0, 0}, {1, -2}, {2 * r5, r5}}, Case{{1, 1}, {1, 3}, {-1, 0}}, Case{{2, 2}, {2, 2}, {0, 0}}}) {
    const glm::vec2 n = Vector2Extensions::GetNormal(c.first, c.second);
    EXPECT_NEAR(n.x, c.normal.x, kTol);
    EXPECT_NEAR(n.y, c.normal.y, kTol);
  }
}

TEST(VectorExtensionsTest, RotationsTurnAboutTheirPivot) {
  const glm::vec2 quarter = Vector2Extensions::RotateBy({1, 0}, std::numbers::pi_v<float> / 2);
  EXPECT_NEAR(quarter.x, 0, kTol);
  EXPECT_NEAR(quarter.y, 1, kTol);
  // Sine of the first angle, cosine of the second.
  const glm::vec2 mixed = Vector2Extensions::RotateBy({1, 0}, std::numbers::pi_v<float> / 2, 0.0f);
  EXPECT_NEAR(mixed.x, 1, kTol);
  EXPECT_NEAR(mixed.y, 1, kTol);

  // Angles are in degrees here, while RotateBy takes radians. The offset from the pivot, (1, 0,
  // 0), turns into (0, 0, -1), and adding the pivot back gives (1, 0, 0).
  const glm::vec3 turned = Vector3Extensions::Rotate({2, 0, 1}, {1, 0, 1}, 0.0f, 90.0f, 0.0f);
  EXPECT_NEAR(turned.x, 1, kTol);
  EXPECT_NEAR(turned.z, 0, kTol);  // +x turned a quarter about y is -z (left-handed)
  const glm::vec3 same = Vector3Extensions::Rotate({2, 0, 1}, {1, 0, 1}, glm::vec3(0, 90, 0));
  EXPECT_NEAR(same.z, turned.z, kTol);
  EXPECT_EQ(Vector3Extensions::Multiply({1, 2, 3}, {2, 3, 4}), glm::vec3(2, 6, 12));
}

}  // namespace
}  // namespace tarn::Vistel
