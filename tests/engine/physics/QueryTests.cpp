/*
 * Checks rays, box and sphere sweeps, overlaps and batched rays against small scenes whose answers
 * can be worked out by hand. The tests place colliders through the fixture's helper or directly on
 * GameObjects, then query through the static Physics functions, or through PhysicsWorld where a
 * filter is needed. Some tick or sync in between, because a moved transform does not reach the
 * queries by itself unless automatic syncing is on. Collider sizes are full edge lengths while box
 * queries take half extents, so a unit box has its faces 0.5 from its centre.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;

class QueryTest : public test::AppFixture {
 protected:
  // The layer and pose are set before the collider is added, so the shape starts out where the
  // test wants it. Tests that query without a Tick rely on this. The default quaternion is the
  // identity, as glm takes w first.
  BoxCollider* Box(const glm::vec3& p, const glm::vec3& size = {1, 1, 1},
                   const glm::quat& q = glm::quat(1, 0, 0, 0), int layer = 0) {
    GameObject* go = GameObject::Create("box");
    go->SetLayer(layer);
    go->transform()->SetPositionAndRotation(p, q);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
  }
};

TEST_F(QueryTest, RayHitsOnAHugeBoxAreExactToAMillimetre) {
  struct Case {
    glm::quat rotation;
    glm::vec3 origin;
    glm::vec3 direction;
  };
  const glm::vec3 centre{300, -20, 700};
  // The unrotated box spans x -200 to 800, y -480 to 480 about its centre's own offsets, and z 200
  // to 1200, with its top at y = 480. In the last row the ray falls 420 to that face and drifts to
  // x = 790 + 8.4 = 798.4 and z = 1190 + 4.2 = 1194.2, so it lands less than 6 from two edges.
  const Case cases[] = {
      {glm::quat(1, 0, 0, 0), {300, 900, 700}, {0, -1, 0}},
      {glm::quat(1, 0, 0, 0), {-1500, -20, 700}, {1, 0, 0}},
      {Euler(0, 30, 0), {-1500, 100, 2500}, {1, -0.1f, -0.9f}},
      {Euler(10, 45, -5), {2000, 1500, -1000}, {-1, -1, 1}},
      {Euler(0, 0, 0), {790, 900, 1190}, {0.02f, -1, 0.01f}},  // near a corner
  };
  for (const Case& c : cases) {
    // Starts each case from a new app. A box left from an earlier case would share this centre and
    // could take the hit.
    Recreate(DefaultOptions());
    BoxCollider* box = Box(centre, {1000, 1000, 1000}, c.rotation);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 5000.0f));
    EXPECT_EQ(hit.collider(), box);
    // The hit lies on a face: |local coordinate| = 500 along the normal's axis.
    const glm::vec3 local = glm::inverse(c.rotation) * (hit.point - centre);
    const glm::vec3 n = glm::inverse(c.rotation) * hit.normal;
    // Picks the normal's largest component instead of looking for an exact 1, since rotating the
    // normal back leaves rounding noise in the other two.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(n[i]) > std::abs(n[axis])) axis = i;
    // Floats near 500 are about 0.00003 apart and those near 2000 about 0.0001, so a millimetre
    // leaves room for only a few rounding steps.
    EXPECT_NEAR(std::abs(local[axis]), 500.0f, 1e-3f);
    // Bounds the other two axes as well. A point on the face's plane but beyond its edges would
    // pass the check above.
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(local[i]), 500.0f + 1e-3f);
    EXPECT_LT(glm::dot(hit.normal, c.direction), 0.0f);
    // The distance agrees with the point.
    EXPECT_NEAR(glm::length(hit.point - c.origin), hit.distance, 1e-3f);
  }
}

TEST_F(QueryTest, RaycastReportsTheNearestHitAndAllHitsSorted) {
  // The far box is created first, so results in creation order would fail the sorting checks
  // below.
  BoxCollider* far = Box({0, 0, 20});
  BoxCollider* near = Box({0, 0, 10});
  GameObject* ballObject = GameObject::Create("ball");
  ballObject->transform()->SetPosition({0, 0, 15});
  auto* ball = ballObject->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit
  EXPECT_EQ(hit.collider(), near);
  // The near face is at 10 - 0.5 = 9.5. The direction has length 2, so a distance counted in
  // multiples of it would read 4.75.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-6f);
  EXPECT_EQ(hit.transform(), near->transform());
  EXPECT_EQ(hit.rigidbody(), nullptr);

  const std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider(), near);
  EXPECT_EQ(all[1].collider(), ball);
  // The ball keeps its default radius of 0.5, so its surface is met at 15 - 0.5.
  EXPECT_NEAR(all[1].distance, 14.5f, 1e-5f);
  EXPECT_EQ(all[2].collider(), far);

  // The near face is at 9.5, so a ray of length 9.4 ends just short of it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9.4f));
  // A zero direction is reported as a miss, although the boxes are well within the range given.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100.0f));
  // A linecast takes an end point where a raycast takes a direction: ending at 9.6 crosses the
  // face at 9.5, ending at 9.4 does not.
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 9.6f}, hit));
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 9.4f}));

  std::array<RaycastHit, 2> buffer;
  // Three colliders lie on the ray but the buffer holds two, so the return value is the number
  // written, not the number met.
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer), 2);
  EXPECT_EQ(buffer[1].collider(), ball);
}

TEST_F(QueryTest, LayerMasksAndTriggerChoiceSelectColliders) {
  const int traffic = LayerMask::NameToLayer("TrafficCar");
  // Stops the test if the name is unknown. The lookup would then give -1, and the shifts by this
  // index below would be undefined.
  ASSERT_GT(traffic, 7);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("no such layer"), -1);
  EXPECT_EQ(LayerMask::LayerToName(traffic), "TrafficCar");
  EXPECT_EQ(LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"}),
            (1 << traffic) | (1 << LayerMask::NameToLayer("Kestro_Vehicle")));
  // In two's complement, -5 is every bit set except bit 2, which is the "Ignore Raycast" layer
  // checked above.
  EXPECT_EQ(Physics::DefaultRaycastLayers, -5);

  // Four boxes stand in line at z = 5, 10, 15 and 20, each differing in trigger flag or layer. The
  // collider a ray reports therefore shows which ones the mask and trigger choice let through.
  BoxCollider* trigger = Box({0, 0, 5});
  trigger->SetIsTrigger(true);
  BoxCollider* car = Box({0, 0, 10}, {1, 1, 1}, glm::quat(1, 0, 0, 0), traffic);
  BoxCollider* hidden = Box({0, 0, 15}, {1, 1, 1}, glm::quat(1, 0, 0, 0), 2);
  BoxCollider* wall = Box({0, 0, 20});

  struct Case {
    int mask;
    QueryTriggerInteraction q;
    bool globalHitsTriggers;
    Collider* expected;
  };
  // UseGlobal follows the global flag, while Ignore and Collide override it. The third and fourth
  // rows set the flag against the explicit choice to show that.
  const Case cases[] = {
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, trigger},
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, car},
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, car},
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false, trigger},
      {1 << 0, QueryTriggerInteraction::Ignore, true, wall},  // skips the traffic and hidden layers
      {1 << 2, QueryTriggerInteraction::Ignore, true, hidden},
      {LayerMask::GetMask({"TrafficCar"}), QueryTriggerInteraction::Collide, true, car},
      {0, QueryTriggerInteraction::Collide, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " q " << static_cast<int>(c.q));
    // Set again for each case, so no row depends on the flag left by the one before.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    const bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, c.mask, c.q);
    EXPECT_EQ(found, c.expected != nullptr);
    // With the empty mask nothing is found, and the fresh hit must still have a null collider.
    EXPECT_EQ(hit.collider(), c.expected);
  }
  // The default mask leaves out "Ignore Raycast" even when asked for everything else.
  Physics::SetQueriesHitTriggers(true);
  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  // The trigger, the car and the wall are reported. The fourth box sits on layer 2, which the
  // default mask drops.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].collider(), wall);
}

TEST_F(QueryTest, RaysStartingInsideAConvexShapeDoNotHitIt) {
  // Spans z -2 to 2, so the first ray, from z = 1, starts inside it and must pass on to the box
  // ahead.
  BoxCollider* own = Box({0, 0, 0}, {2, 2, 4});
  BoxCollider* ahead = Box({0, 0, 10});
  GameObject* s = GameObject::Create("sphere");
  s->transform()->SetPosition({0, 0, -10});
  auto* sphere = s->AddComponent<SphereCollider>();
  sphere->SetRadius(2.0f);
  GameObject* c = GameObject::Create("capsule");
  c->transform()->SetPosition({10, 0, 0});
  auto* capsule = c->AddComponent<CapsuleCollider>();
  // Direction 0 lays the capsule along x. With height 2 and radius 0.5 it reaches from x = 9 to
  // 11, with cap centres at 9.5 and 10.5.
  capsule->SetDirection(0);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 1}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider(), ahead);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10.5f}, {0, 0, 1}, hit));  // from inside the sphere
  EXPECT_EQ(hit.collider(), own);
  // The sphere covers z -12 to -8, so it is skipped from -10.5. The next surface is the long box's
  // face at -2, which is 8.5 away.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-5f);
  EXPECT_FALSE(Physics::Raycast({10.2f, 0, 0}, {0, 1, 0}, 10.0f));  // from inside the capsule

  // From outside, sphere and capsule are exact too.
  ASSERT_TRUE(Physics::Raycast({0, 10, -10}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), sphere);
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
  ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.collider(), capsule);
  EXPECT_NEAR(hit.point.x, 11.0f, 1e-5f);  // height 2 along x
  ASSERT_TRUE(Physics::Raycast({10.4f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-5f);  // the straight part runs from x = 9.5 to 10.5
  ASSERT_TRUE(Physics::Raycast({10.8f, 5, 0}, {0, -1, 0}, hit));
  // The ray passes 0.3 from the cap's centre, so the surface height is the square root of 0.25 -
  // 0.09 = 0.16, which is 0.4.
  EXPECT_NEAR(hit.point.y, std::sqrt(0.25f - 0.09f), 1e-4f);  // on the cap centred at x = 10.5
}

TEST_F(QueryTest, ABoxCastTellsAStartJustOutsideFromOneJustInside) {
  BoxCollider* wall = Box({0, 1, 5}, {4, 2, 2});  // its near face at z = 4
  Tick(kDt);
  struct Case {
    float startZ;  // the cast box's centre; its front face is 0.5 m ahead
    bool reported;
  };
  // The front face starts at z = 3.95, 4.05 and 5.5 against a wall face at 4: 5 cm short, 5 cm in,
  // and deep inside. Only the first counts as a hit, since a sweep does not report a collider it
  // starts in.
  for (const Case c : {Case{3.45f, true}, Case{3.55f, false}, Case{5.0f, false}}) {
    SCOPED_TRACE(c.startZ);
    RaycastHit hit;
    const bool found =
        Physics::BoxCast({0, 1, c.startZ}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, glm::quat(1, 0, 0, 0), 10.0f);
    EXPECT_EQ(found && hit.collider() == wall, c.reported);
    if (c.reported) {
      // The first case expects 4 - 0.5 - 3.45 = 0.05. The tolerance is smaller than that, so a
      // distance of 0 would fail.
      EXPECT_NEAR(hit.distance, 4.0f - 0.5f - c.startZ, 0.02f);
    }
  }
}

// Around the centimetre within which the cast runs its exact tests on a shape whose box
// it barely reaches: beside the path it misses at any clearance, and from just behind
// the near face it hits at once.
TEST_F(QueryTest, ABoxCastBesideAShapeMissesItAndOneJustBehindItHitsIt) {
  BoxCollider* wall = Box({0, 1, 5}, {4, 2, 2});  // faces at x = +-2 and z = 4
  Tick(kDt);
  struct Case {
    const char* what;
    glm::vec3 start;  // the cast box's centre, half a metre each way
    bool reported;
    float distance;  // m, when reported
  };
  // The cast box's side is at start x - 0.5, compared with the wall's side at 2: 1.99 overlaps,
  // while 2.005 and 2.02 pass beside it. In the last two rows the front face is at z = 3.995 and
  // 3.98, leaving gaps of 0.005 and 0.02 before the wall at 4.
  for (const Case c : {Case{"overlapping the side by a centimetre", {2.49f, 1, 0}, true, 3.5f},
                       Case{"half a centimetre beside it", {2.505f, 1, 0}, false, 0},
                       Case{"two centimetres beside it", {2.52f, 1, 0}, false, 0},
                       Case{"half a centimetre behind its face", {0, 1, 3.495f}, true, 0.005f},
                       Case{"two centimetres behind its face", {0, 1, 3.48f}, true, 0.02f}}) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool found =
        Physics::BoxCast(c.start, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, glm::quat(1, 0, 0, 0), 10.0f);
    EXPECT_EQ(found && hit.collider() == wall, c.reported);
    if (c.reported) {
      // The tolerance exceeds the two shortest distances, so those rows check that a hit is
      // reported almost at once, not its exact length.
      EXPECT_NEAR(hit.distance, c.distance, 0.03f);  // the margins round the corners
    }
  }
}

TEST_F(QueryTest, CastsIgnoreCollidersTheyStartIn) {
  // A traffic car's forward box cast starts inside its own body collider.
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition({0, 0.75f, 0});
  car->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
  auto* body = car->AddComponent<Rigidbody>();
  // A kinematic body is not moved by gravity, so the car is still at its set pose after the Tick.
  body->SetIsKinematic(true);
  BoxCollider* ahead = Box({0, 0.75f, 8}, {2, 1.5f, 4});
  Tick(kDt);

  RaycastHit hit;
  ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, glm::quat(1, 0, 0, 0), 10.0f));
  EXPECT_EQ(hit.collider(), ahead);
  // The box ahead is centred at z = 8 with half length 2, so its rear is at 6, and the cast's
  // front face starts at 0.5.
  EXPECT_NEAR(hit.distance, 5.5f, 0.02f);  // the cast's front face meets the car's rear at z = 6
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // Oriented: turned to face +x, nothing is there.
  EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, Euler(0, 90, 0), 10.0f));

  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, hit, 10.0f));
  EXPECT_EQ(hit.collider(), ahead);
  EXPECT_NEAR(hit.distance, 5.5f, 0.02f);
  // A radius of 0 sweeps the default contact offset.
  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.0f, {0, 0, 1}, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 6.0f - Physics::defaultContactOffset(), 0.02f);

  // Started behind the car, the same sweep does report it: only the overlap at the start hid it
  // before. The centre travels 17.5 to meet the car's rear at z = -2, then 25.5 to meet the box
  // ahead.
  const std::vector<RaycastHit> all = Physics::SphereCastAll({0, 1, -20}, 0.5f, {0, 0, 1}, 40.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider(), car->GetComponent<BoxCollider>());
  EXPECT_EQ(all[0].rigidbody(), body);
  EXPECT_EQ(all[0].transform(), car->transform());
  EXPECT_EQ(all[1].collider(), ahead);
  EXPECT_LT(all[0].distance, all[1].distance);
  std::array<RaycastHit, 4> buffer;
  // The buffer has four slots but only two colliders are met, so the count returned is the hits
  // written, not the capacity.
  EXPECT_EQ(Physics::BoxCastNonAlloc({0, 1, -20}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, buffer,
                                     glm::quat(1, 0, 0, 0), 40.0f),
            2);
}

// A box tested against a mesh again from the same pose reads the last answer back; a
// mesh moved or rebuilt is tested afresh.
TEST_F(QueryTest, ABoxMeetingAMeshIsTestedAfreshWhenTheMeshMovesOrChanges) {
  const MeshPtr slab = CreateBoxMesh("slab", {10, 1, 10});
  GameObject* go = GameObject::Create("slab");
  auto* mesh = go->AddComponent<MeshCollider>();
  mesh->SetSharedMesh(slab);
  Tick(kDt);
  // The query box spans y 0.3 to 0.7 and so straddles the slab's top face at 0.5.
  const glm::vec3 at{0, 0.5f, 0}, half{0.2f, 0.2f, 0.2f};  // across the slab's top face
  EXPECT_TRUE(Physics::CheckBox(at, half));
  EXPECT_TRUE(Physics::CheckBox(at, half)) << "the same answer read back";
  EXPECT_FALSE(Physics::BoxCast(at, half, {0, 0, 1}, glm::quat(1, 0, 0, 0), 5.0f)) << "starts in it";

  // The query box's underside is at 0.3, clear of this mesh. A remembered answer from the slab
  // would still say true.
  mesh->SetSharedMesh(CreateBoxMesh("low", {1, 0.2f, 1}));  // top face at 0.1
  EXPECT_FALSE(Physics::CheckBox(at, half)) << "rebuilt in place";
  // Going back to the first mesh must give its answer again, not the one just found for the low
  // mesh.
  mesh->SetSharedMesh(slab);
  EXPECT_TRUE(Physics::CheckBox(at, half));

  // The slab now spans y 2.5 to 3.5, so the query pose is free. The upward cast below starts with
  // its top at 0.7 and meets the slab after about 1.8.
  go->transform()->SetPosition({0, 3, 0});
  Tick(kDt);
  EXPECT_FALSE(Physics::CheckBox(at, half)) << "moved away";
  EXPECT_TRUE(Physics::BoxCast(at, half, {0, 1, 0}, glm::quat(1, 0, 0, 0), 5.0f)) << "now ahead of the cast";
}

TEST_F(QueryTest, OverlapsFindWhatTheShapeTouches) {
  BoxCollider* a = Box({0, 0, 0});
  BoxCollider* b = Box({3, 0, 0});
  GameObject* s = GameObject::Create("sphere");
  s->transform()->SetPosition({0, 0, 3});
  auto* sphere = s->AddComponent<SphereCollider>();
  sphere->SetIsTrigger(true);

  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f), (std::vector<Collider*>{a}));
  // Creation order, whatever the distance.
  EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 1.5f}, 1.7f), (std::vector<Collider*>{a, b, sphere}));
  EXPECT_EQ(
      Physics::OverlapSphere({1.5f, 0, 1.5f}, 1.7f, Physics::AllLayers, QueryTriggerInteraction::Ignore),
      (std::vector<Collider*>{a, b}));
  // Both boxes are 1.41 from the centre at their nearest edges. The sphere's surface is 2.12 - 0.5
  // = 1.62 away, so radius 1.7 reaches it and 1.6 does not.
  EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 1.5f}, 1.6f), (std::vector<Collider*>{a, b}));
  // An axis-aligned box reaching 1 cm into both boxes, then 1 cm short of both.
  EXPECT_EQ(Physics::OverlapBox({1.5f, 0, 0}, {1.01f, 0.2f, 0.2f}), (std::vector<Collider*>{a, b}));
  // The gap between the boxes runs from x = 0.5 to 2.5. A half width of 1.01 about 1.5 covers 0.49
  // to 2.51, while 0.99 covers 0.51 to 2.49.
  EXPECT_TRUE(Physics::OverlapBox({1.5f, 0, 0}, {0.99f, 0.2f, 0.2f}).empty());
  // Oriented: the long thin box turned 90° no longer spans the gap.
  EXPECT_TRUE(Physics::OverlapBox({1.5f, 0, 0}, {1.01f, 0.2f, 0.2f}, Euler(0, 90, 0)).empty());
  EXPECT_TRUE(Physics::CheckBox({2.7f, 0, 0}, {0.25f, 0.25f, 0.25f}));
  EXPECT_FALSE(Physics::CheckBox({1.5f, 0, 0}, {0.25f, 0.25f, 0.25f}));
  // The query sphere ends at z = 2.2 + 0.3 = 2.5, where the trigger sphere begins, so bare contact
  // counts as an overlap.
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 2.2f}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::Collide));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 2.2f}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  std::array<Collider*, 1> one{};
  // Three colliders match but only one slot exists. The count stops at 1, and the slot holds the
  // first in creation order.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({1.5f, 0, 1.5f}, 1.7f, one), 1);
  EXPECT_EQ(one[0], a);
}

TEST_F(QueryTest, DisabledCollidersAndInactiveObjectsTakePartInNothing) {
  // Parked traffic waits inactive below the road.
  BoxCollider* parked = Box({0, -10, 0}, {2, 1.5f, 4});
  parked->gameObject()->SetActive(false);
  BoxCollider* off = Box({0, -20, 0}, {2, 1.5f, 4});
  off->SetEnabled(false);
  BoxCollider* floor = Box({0, -30, 0}, {10, 1, 10});
  RaycastHit hit;
  // The three boxes are stacked under the ray at y = -10, -20 and -30, so reaching the floor
  // proves that both upper ones were passed over.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), floor);
  EXPECT_FALSE(Physics::CheckBox({0, -10, 0}, {1, 1, 1}));
  // The sweep's lower face goes from y = -5.5 to -25.5, past both switched-off boxes but short of
  // the floor's top at -29.5.
  EXPECT_FALSE(Physics::BoxCast({0, -5, 0}, {0.5f, 0.5f, 0.5f}, {0, -1, 0}, glm::quat(1, 0, 0, 0), 20.0f));
  EXPECT_FALSE(parked->isInScene());
  // A collider outside the scene reports bounds of zero size, not those it last had.
  EXPECT_EQ(parked->bounds().extents, glm::vec3(0.0f));

  // Turning objects and colliders on or off takes effect in the next query, with no Tick between.
  parked->gameObject()->SetActive(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), parked);
  parked->SetEnabled(false);
  off->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), off);
}

TEST_F(QueryTest, FilterCanSkipABodysOwnColliders) {
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition({0, 1, 0});
  car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  GameObject* bumper = GameObject::Create("bumper");
  bumper->transform()->SetParent(car->transform());
  bumper->transform()->SetLocalPosition({0, -0.6f, 0});
  bumper->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 4});
  GameObject* sensor = GameObject::Create("sensor");
  sensor->transform()->SetParent(car->transform());
  auto* trigger = sensor->AddComponent<SphereCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetRadius(3.0f);
  // Added after the colliders, the body must still take in those already on the car and its
  // children, or the filter would not cover the bumper.
  auto* body = car->AddComponent<Rigidbody>();
  BoxCollider* road = Box({0, -0.5f, 0}, {20, 1, 20});

  QueryFilter filter;
  filter.ignoreBody = body;
  filter.triggers = QueryTriggerInteraction::Ignore;
  RaycastHit hit;
  ASSERT_TRUE(PhysicsWorld::Get().Raycast({0.9f, 1.0f, 1.9f}, {0, -1, 0}, 2.0f, &hit, filter));
  EXPECT_EQ(hit.collider(), road);
  // The ray starts at y = 1 and the road's top is at 0. The bumper, between y = 0.3 and 0.5, lies
  // in the way and is skipped because it belongs to the ignored body.
  EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
  // Without the filter the ray starting inside the body still meets the bumper below.
  ASSERT_TRUE(Physics::Raycast({0.9f, 1.0f, 1.9f}, {0, -1, 0}, hit, 2.0f, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore));
  // The bumper is a child without a body of its own, yet its hit names the car's body. It is met
  // after 0.5, before the road at 1.
  EXPECT_EQ(hit.rigidbody(), body);
}

TEST_F(QueryTest, BatchedRaysAreReadAfterCompletion) {
  BoxCollider* low = Box({0, 0, 0}, {10, 1, 10});
  BoxCollider* high = Box({0, 3, 0}, {1, 1, 1});
  const std::vector<RaycastCommand> commands = {
      {{0, 10, 0}, {0, -1, 0}, 20.0f},
      {{4, 10, 4}, {0, -1, 0}, 20.0f},
      {{40, 10, 0}, {0, -1, 0}, 20.0f},
  };
  // Each command owns two consecutive slots, so command i writes from index 2 * i. The second ray
  // meets only the low box and leaves slot 3 empty, and the third misses and leaves slots 4 and 5
  // empty.
  std::vector<RaycastHit> results(commands.size() * 2);
  RaycastBatch batch = ScheduleRaycastBatch(commands, results, 1, 2);
  EXPECT_FALSE(batch.IsCompleted());
  EXPECT_EQ(results[0].collider(), nullptr);  // nothing before completion
  batch.Complete();
  EXPECT_TRUE(batch.IsCompleted());
  EXPECT_EQ(results[0].collider(), high);
  EXPECT_EQ(results[1].collider(), low);
  EXPECT_EQ(results[2].collider(), low);
  EXPECT_EQ(results[3].collider(), nullptr);
  EXPECT_EQ(results[4].collider(), nullptr);
  EXPECT_NEAR(results[1].point.y, 0.5f, 1e-5f);
}

// The batch keeps views of the caller's buffers: it reads the commands as they are at
// completion, and a buffer reused for the next frame's batch gets that batch's hits.
TEST_F(QueryTest, BatchedRaysReadTheCallersBuffersWhenCompleted) {
  BoxCollider* low = Box({0, 0, 0}, {10, 1, 10});
  BoxCollider* high = Box({0, 3, 0}, {1, 1, 1});
  std::vector<RaycastCommand> commands = {{{4, 10, 4}, {0, -1, 0}, 20.0f}, {{40, 10, 0}, {0, -1, 0}, 20.0f}};
  // Both vectors must stay alive and keep their storage until Complete. Growing either after
  // scheduling could leave the batch's views dangling.
  std::vector<RaycastHit> results(commands.size() * 2);
  RaycastBatch batch = ScheduleRaycastBatch(commands, results, 8, 2);
  // This moves the ray from over the low box alone to over both. Commands copied at scheduling
  // would give the low box in slot 0.
  commands[0].from = {0, 10, 0};  // moved before the batch ran: it sees the move
  batch.Complete();
  EXPECT_EQ(results[0].collider(), high);
  EXPECT_EQ(results[1].collider(), low);
  EXPECT_EQ(results[2].collider(), nullptr);

  commands[0].from = {40, 10, 0};
  commands[1].from = {0, 10, 0};
  RaycastBatch next = ScheduleRaycastBatch(commands, results, 8, 2);
  next.Complete();
  next.Complete();  // a second completion runs nothing again
  // These slots still held the first batch's hits, so a command that misses must clear its own
  // slots.
  EXPECT_EQ(results[0].collider(), nullptr);
  EXPECT_EQ(results[1].collider(), nullptr);
  EXPECT_EQ(results[2].collider(), high);
  EXPECT_EQ(results[3].collider(), low);
}

TEST_F(QueryTest, QueriesSeeTransformWritesAfterASync) {
  BoxCollider* box = Box({0, 0, 0});
  // Puts the box into the scene at the origin first, so the move that follows is a pending change
  // to a known pose.
  Tick(kDt);
  box->transform()->SetPosition({0, 0, 10});
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));  // the scene has not seen the move yet
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));
  EXPECT_TRUE(Physics::Raycast({0, 5, 10}, {0, -1, 0}, 10.0f));

  Physics::SetAutoSyncTransforms(true);
  box->transform()->SetPosition({0, 0, 20});
  // With automatic syncing on, the query picks up the new position without a SyncTransforms call.
  EXPECT_TRUE(Physics::Raycast({0, 5, 20}, {0, -1, 0}, 10.0f));
  // Geometry changes are always seen.
  box->SetSize({1, 1, 30});
  // The box is centred at z = 20, so a length of 30 reaches from 5 to 35 and covers 34. At its
  // former length of 1 it ended at 20.5.
  EXPECT_TRUE(Physics::Raycast({0, 5, 34}, {0, -1, 0}, 10.0f));
}

}  // namespace
}  // namespace tarn::engine
