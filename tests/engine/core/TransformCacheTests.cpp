/*
 * Checks that the world values a Transform serves stay bit-identical to values recomputed from
 * local pose and parent links alone. The Ref functions do that recomputation by recursion, and
 * ExpectMatchesReference compares a transform's getters with them. The fixture builds a small
 * scene graph; the tests read world values first so there is something cached, then change or
 * reparent a node, and compare again. Because the changes build on one another, their order is
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// World values recomputed through the parents on every call, the arithmetic the cached
// transform must reproduce bit for bit.
glm::mat4 Trs(const Transform& t) {
  // Scaling the three rotation columns in place equals multiplying by a scale matrix on the right,
  // so the result is translation * rotation * scale. The comparison is bitwise, so a
  // mathematically equal form that rounds differently would make the tests fail.
  glm::mat4 m = glm::mat4_cast(t.localRotation());
  m[0] *= t.localScale().x;
  m[1] *= t.localScale().y;
  m[2] *= t.localScale().z;
  m[3] = glm::vec4(t.localPosition(), 1.0f);
  return m;
}
// The recursion fixes the grouping: for the leaf it gives (Trs(root) * Trs(mid)) * Trs(leaf).
// Float multiplication is not associative, so grouping from the leaf upwards could differ in the
// last bits.
glm::mat4 RefMatrix(const Transform& t) { return t.parent() ? RefMatrix(*t.parent()) * Trs(t) : Trs(t); }
// A child's position is its local position sent through the parent's matrix, so its own rotation
// and scale play no part. Without a parent the local value is returned untouched.
glm::vec3 RefPosition(const Transform& t) {
  return t.parent() ? glm::vec3(RefMatrix(*t.parent()) * glm::vec4(t.localPosition(), 1.0f))
                    : t.localPosition();
}
glm::quat RefRotation(const Transform& t) {
  return t.parent() ? RefRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// Multiplies the scales component by component and ignores rotations between the levels, so under
// a rotated parent it can differ from the real stretch in the matrix.
glm::vec3 RefScale(const Transform& t) {
  return t.parent() ? RefScale(*t.parent()) * t.localScale() : t.localScale();
}

// Compares object bytes instead of using ==: 0.0 and -0.0 count as different, while two NaNs with
// the same bits count as equal. T must be trivially copyable for bit_cast to compile.
template <class T>
bool SameBits(const T& a, const T& b) {
  using Bytes = std::array<std::byte, sizeof(T)>;
  return std::bit_cast<Bytes>(a) == std::bit_cast<Bytes>(b);
}

// Every world value of `t`, read in the given order so a value cached by one getter
// is checked through the others.
void ExpectMatchesReference(const Transform& t, const std::string& when) {
  const glm::mat4 m = RefMatrix(t);
  const glm::vec3 p(1.25f, -0.5f, 3.0f);
  EXPECT_TRUE(SameBits(t.position(), RefPosition(t))) << t.gameObject()->name() << " position after " << when;
  EXPECT_TRUE(SameBits(t.rotation(), RefRotation(t))) << t.gameObject()->name() << " rotation after " << when;
  EXPECT_TRUE(SameBits(t.lossyScale(), RefScale(t))) << t.gameObject()->name() << " scale after " << when;
  EXPECT_TRUE(SameBits(t.localToWorldMatrix(), m)) << t.gameObject()->name() << " matrix after " << when;
  EXPECT_TRUE(SameBits(t.worldToLocalMatrix(), glm::inverse(m)))
      << t.gameObject()->name() << " inverse after " << when;
  // The point gets w = 1 so that the inverse translation applies to it as well.
  EXPECT_TRUE(SameBits(t.InverseTransformPoint(p), glm::vec3(glm::inverse(m) * glm::vec4(p, 1.0f))))
      << t.gameObject()->name() << " inverse point after " << when;
  // The expected direction comes from the rotation alone; scale must not leak into it.
  EXPECT_TRUE(SameBits(t.up(), RefRotation(t) * glm::vec3(0, 1, 0)))
      << t.gameObject()->name() << " up after " << when;
}

class TransformCacheTest : public test::AppFixture {
 protected:
  // root - mid - leaf, a sibling under root and a separate root `other`.
  void SetUp() override {
    for (const char* name : {"root", "mid", "leaf", "sibling", "other"}) {
      GameObject* go = GameObject::Create(name);
      nodes.push_back(go->transform());
    }
    nodes[1]->SetParent(nodes[0], false);
    nodes[2]->SetParent(nodes[1], false);
    nodes[3]->SetParent(nodes[0], false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // f runs from 1 to 5, giving the nodes different poses; mid has f = 2, so position (0.6,
      // 0.9, 1.35), angle 0.74 and scale (1.2, 1, 0.9). Uneven scales together with rotations make
      // a wrong multiplication order show up.
      const float f = static_cast<float>(i + 1);
      nodes[i]->SetLocalPosition({0.3f * f, -1.1f + f, 2.7f / f});
      nodes[i]->SetLocalRotation(glm::angleAxis(0.37f * f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f * f))));
      nodes[i]->SetLocalScale({1.0f + 0.1f * f, 1.0f, 0.9f});
    }
  }
  // Covers nodes the change should not have touched too, and its reads leave world values cached
  // for the next change.
  void ExpectAllMatch(const std::string& when) {
    for (Transform* t : nodes) ExpectMatchesReference(*t, when);
  }
  // Tests pick nodes by index, in creation order: 0 root, 1 mid, 2 leaf, 3 sibling, 4 other.
  std::vector<Transform*> nodes;
};

// Each change is made after every world value was read (and so cached), and must reach
// the changed transform and all its descendants.
TEST_F(TransformCacheTest, EveryKindOfChangeReachesTheTransformAndItsDescendants) {
  Transform*& root = nodes[0];
  Transform*& mid = nodes[1];
  Transform*& leaf = nodes[2];
  Transform*& other = nodes[4];
  // The entries run in order on one scene, each starting from what the previous ones left. Moving
  // other affects leaf, for instance, only because the entry before hung leaf under it; reordering
  // them changes what is covered.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"root local position",
       [&] {
         root->SetLocalPosition({5.0f, 1.0f, -2.0f});
       }},
      {"root local rotation", [&] { root->SetLocalRotation(glm::angleAxis(1.1f, glm::vec3(0, 0, 1))); }},
      {"root local scale",
       [&] {
         root->SetLocalScale({2.0f, 0.5f, 1.5f});
       }},
      {"mid local euler",
       [&] {
         mid->SetLocalEulerAngles({10.0f, 20.0f, 30.0f});
       }},
      {"mid world position",
       [&] {
         mid->SetPosition({-3.0f, 4.0f, 0.5f});
       }},
      {"mid world rotation", [&] { mid->SetRotation(glm::angleAxis(-0.6f, glm::vec3(1, 0, 0))); }},
      {"mid euler",
       [&] {
         mid->SetEulerAngles({5.0f, -40.0f, 12.0f});
       }},
      {"mid pose",
       [&] {
         mid->SetPositionAndRotation({1, 2, 3}, glm::angleAxis(0.2f, glm::vec3(0, 1, 0)));
       }},
      {"mid rotate self",
       [&] {
         mid->Rotate({0.0f, 33.0f, 0.0f}, true);
       }},
      {"mid rotate world",
       [&] {
         mid->Rotate({12.0f, 0.0f, 0.0f}, false);
       }},
      {"mid translate",
       [&] {
         mid->Translate({0.5f, 0.0f, 1.0f});
       }},
      {"mid look at",
       [&] {
         mid->LookAt({10.0f, 0.0f, 10.0f});
       }},
      {"leaf to other keeping world pose", [&] { leaf->SetParent(other, true); }},
      {"other local position with leaf",
       [&] {
         other->SetLocalPosition({-7.0f, 0.0f, 3.0f});
       }},
      {"leaf back under mid keeping local", [&] { leaf->SetParent(mid, false); }},
      {"mid to root of scene", [&] { mid->SetParent(nullptr, true); }},
      {"root moved after mid left",
       [&] {
         // Only sibling is still below root here, so mid and leaf must keep their world values.
         root->SetLocalPosition({0.0f, 9.0f, 0.0f});
       }},
      {"mid under other", [&] { mid->SetParent(other, false); }},
      {"other rotated two levels above leaf",
       [&] { other->SetLocalRotation(glm::angleAxis(2.0f, glm::vec3(0, 1, 0))); }},
  };
  // Fills the caches before the first change; without this read a missing invalidation there could
  // go unnoticed.
  ExpectAllMatch("setup");
  for (const auto& [name, change] : changes) {
    change();
    ExpectAllMatch(name);
  }
}

// A value cached on a deep child while the parent's cache is cold, then a change above;
// each read goes through one getter only, so no other getter warms the chain.
TEST_F(TransformCacheTest, ReadingOnlyTheLeafThenChangingTheRoot) {
  Transform* root = nodes[0];
  Transform* leaf = nodes[2];
  const std::vector<std::pair<std::string, std::function<void()>>> reads = {
      {"up", [&] { (void)leaf->up(); }},
      {"rotation", [&] { (void)leaf->rotation(); }},
      {"scale", [&] { (void)leaf->lossyScale(); }},
      {"position", [&] { (void)leaf->position(); }},
      {"inverse",
       [&] {
         (void)leaf->InverseTransformPoint({1, 2, 3});
       }},
  };
  // Grows between the rotation and the scale of a round: the first uses angle 0.1, then scale x
  // 1.4 and position x 0.4, and the next round starts at angle 0.4. New values each round keep a
  // stale result from matching by chance.
  float turn = 0.1f;
  for (const auto& [name, read] : reads) {
    read();
    root->SetLocalRotation(glm::angleAxis(turn, glm::vec3(0, 0, 1)));
    turn += 0.3f;
    // Reading again after a change refills the cache, so the next change has to invalidate it
    // anew.
    read();
    root->SetLocalScale({1.0f + turn, 2.0f, 0.5f});
    read();
    root->SetLocalPosition({turn, -1.0f, 4.0f});
    ExpectMatchesReference(*leaf, "the root changed after reading the leaf's " + name);
    // Fresh transforms with nothing cached anywhere.
    root->SetParent(nodes[4], false);
    // Makes root a scene root again for the next reader. With false in both moves its local pose
    // is kept, so the detour leaves the hierarchy as it was.
    root->SetParent(nullptr, false);
  }
}

TEST_F(TransformCacheTest, ReadingOnlyTheLeafThenChangingTheRootAfterAPoint) {
  Transform* root = nodes[0];
  Transform* leaf = nodes[2];
  (void)leaf->InverseTransformPoint({1, 2, 3});
  root->SetLocalPosition({0.0f, -4.0f, 1.0f});
  ExpectMatchesReference(*leaf, "root moved");
  (void)leaf->up();
  // The comparison above read the leaf's world values through all its getters, so this turn meets
  // a warm cache, whereas the move before it met only what one point conversion had left.
  root->SetLocalRotation(glm::angleAxis(0.9f, glm::vec3(0, 0, 1)));
  ExpectMatchesReference(*leaf, "root turned");
}

}  // namespace
}  // namespace tarn::engine
