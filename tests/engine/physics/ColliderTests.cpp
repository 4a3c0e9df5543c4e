/*
 * Builds small scenes of boxes, spheres, capsules, meshes and terrain, then compares bounds,
 * closest points, ray hits and resting heights with values worked out by hand. The tests create
 * objects through the fixture's helpers, advance the app in ticks of 0.02 s and read the result
 * from physics queries or transforms. Outcomes that depend on falling or settling need enough
 * ticks before they are read, while some setters are checked at once, with no tick between. The
 * materials test recreates the app between its cases, and its materials outlive that because the
 * test holds them by shared pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class ColliderTest : public test::AppFixture {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tick(kDt);
  }
  GameObject* Object(const glm::vec3& p, const glm::quat& q = glm::quat(1, 0, 0, 0)) {
    GameObject* go = GameObject::Create("thing");
    go->transform()->SetPositionAndRotation(p, q);
    return go;
  }
  // The slab is 1 m thick and centred at y = -0.5, so its top face lies at y = 0 and a ball of
  // radius 0.5 rests with its centre at 0.5. The resting heights in the tests count on this.
  BoxCollider* Ground(PhysicMaterialPtr material = nullptr) {
    auto* box = Object({0, -0.5f, 0})->AddComponent<BoxCollider>();
    box->SetSize({60, 1, 60});
    box->SetSharedMaterial(std::move(material));
    return box;
  }
  // A flat square of two triangles facing up, at height y.
  static MeshPtr Quad(float half, float y) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
    // The winding decides which side is the front: for 0, 1, 2 the edges run along +z and then +x,
    // and their cross product points to +y. Swapping two indices would turn the face down, and
    // rays from above would miss it.
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
  }
  // Bits 0, 1 and 2 of the index pick the sign on x, y and z: corner 5 (binary 101) is (half,
  // -half, half). No triangles are filled in, so the mesh serves as a point set for a convex hull.
  static MeshPtr Cube(float half) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i)
      mesh->vertices.emplace_back((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
    return mesh;
  }
};

// A body whose object goes inactive (a parked traffic car) takes its colliders, on it and
// below it, out of the world with it; back on, they are the body's again, not static.
TEST_F(ColliderTest, ABodyParkedAndBroughtBackHasItsCollidersAgain) {
  Ground();
  GameObject* car = Object({0, 1, 0});
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* part = GameObject::Create("part");
  part->transform()->SetParent(car->transform(), false);
  auto* box = part->AddComponent<BoxCollider>();
  auto* sensor = car->AddComponent<SphereCollider>();
  sensor->SetIsTrigger(true);
  Steps(2);
  RaycastHit hit;
  // From y = 10 a ray of 9 m ends at y = 1, above the ground's top at 0. A hit can therefore come
  // from the car alone, and a miss means that the car's shapes are gone.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 9.0f));
  EXPECT_EQ(hit.collider(), box);

  car->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 9.0f));
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 9.0f));

  car->SetActive(true);
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 9.0f));
  EXPECT_EQ(hit.collider(), box);
  // Shapes that came back as static ones would still stop the ray, so the hit's body and both
  // colliders' attached bodies are checked as well.
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(sensor->attachedRigidbody(), rb);
}

TEST_F(ColliderTest, BoundsAndClosestPointsFollowShapePoseAndScale) {
  auto* box = Object({1, 2, 3}, Euler(0, 45, 0))->AddComponent<BoxCollider>();
  box->SetSize({2, 1, 2});
  GameObject* scaled = Object({10, 0, 0});
  scaled->transform()->SetLocalScale({2, 2, 2});
  auto* sphere = scaled->AddComponent<SphereCollider>();
  sphere->SetCenter({0, 1, 0});  // scaled with the object: 2 m up
  auto* capsule = Object({-10, 0, 0})->AddComponent<CapsuleCollider>();
  // Direction 2 lays the capsule along z. The height of 4 includes the round caps, which gives a
  // half-length of 2 on z and the radius of 0.5 on x and y.
  capsule->SetDirection(2);
  capsule->SetHeight(4.0f);

  // Half-extent of the 2 m wide box on x and z once turned by 45 degrees: 1·cos 45° + 1·sin 45° =
  // √2, about 1.414. On y the turn changes nothing.
  const float r2 = std::sqrt(2.0f);
  ExpectNear(box->bounds().center, {1, 2, 3}, 1e-5f);
  ExpectNear(box->bounds().extents, {r2, 0.5f, r2}, 1e-5f);
  ExpectNear(sphere->bounds().center, {10, 2, 0}, 1e-5f);
  ExpectNear(sphere->bounds().extents, {1, 1, 1}, 1e-5f);
  ExpectNear(capsule->bounds().extents, {0.5f, 0.5f, 2.0f}, 1e-5f);

  struct Case {
    Collider* collider;
    glm::vec3 query;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {box, {1, 10, 3}, {1, 2.5f, 3}},             // above the top face
      {box, {1, 2, 3}, {1, 2, 3}},                 // inside: itself
      {box, {1 + 5, 2, 3}, {1 + r2, 2, 3}},        // toward a corner of the turned box
      {sphere, {10, 10, 0}, {10, 3, 0}},           // radius 0.5 × 2
      {capsule, {-10, 0, 10}, {-10, 0, 2}},        // the cap's tip
      {capsule, {-7, 0, 0.5f}, {-9.5f, 0, 0.5f}},  // beside the straight part
  };
  for (const Case& c : cases) ExpectNear(c.collider->ClosestPoint(c.query), c.expected, 1e-4f);
  ExpectNear(box->ClosestPointOnBounds({1, 10, 3}), {1, 2.5f, 3}, 1e-5f);

  // Geometry and scale changes are picked up.
  box->SetSize({2, 3, 2});
  ExpectNear(box->bounds().extents, {r2, 1.5f, r2}, 1e-5f);
  scaled->transform()->SetLocalScale({1, 1, 1});
  // The new scale is read after a tick, unlike the new box size above, which has to show at once.
  Tick(kDt);
  ExpectNear(sphere->bounds().extents, {0.5f, 0.5f, 0.5f}, 1e-5f);
}

TEST_F(ColliderTest, MaterialsSetFrictionAndBounceAndAreSharedByIdentity) {
  auto ice = std::make_shared<PhysicMaterial>();
  ice->name = "ice";
  ice->dynamicFriction = ice->staticFriction = 0.0f;
  // The box sliding on the ice has no material of its own. Taking the smaller friction of the pair
  // lets the ice's 0 decide, so giving the material to the ground is enough.
  ice->frictionCombine = PhysicMaterialCombine::Minimum;
  auto rubber = std::make_shared<PhysicMaterial>();
  rubber->bounciness = 1.0f;
  rubber->bounceCombine = PhysicMaterialCombine::Maximum;

  struct Case {
    PhysicMaterialPtr ground;
    float minSlide, maxSlide;  // how far a box pushed at 5 m/s slides in 2 s
  };
  // Without friction the box covers 5 m/s × 2 s = 10 m, inside 9 to 10.5. With friction it stops
  // after v²/(2·μ·g) = 25/(19.62·μ), so 0.5 to 3 m allows any μ from about 2.5 down to 0.42.
  const Case cases[] = {{nullptr, 0.5f, 3.0f}, {ice, 9.0f, 10.5f}};
  for (const Case& c : cases) {
    Recreate(DefaultOptions());
    Ground(c.ground);
    GameObject* go = Object({0, 0.5f, 0});
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    Steps(5);
    rb->SetVelocity({5, 0, 0});
    Steps(100);
    const float slid = go->transform()->position().x;
    EXPECT_GT(slid, c.minSlide);
    EXPECT_LT(slid, c.maxSlide);
  }

  // A rubber ball comes back up; a plain one stays down.
  Recreate(DefaultOptions());
  BoxCollider* ground = Ground();
  float peaks[2] = {};
  for (int i = 0; i < 2; ++i) {
    GameObject* go = Object({static_cast<float>(i) * 5, 3, 0});
    auto* ball = go->AddComponent<SphereCollider>();
    if (i == 1) ball->SetSharedMaterial(rubber);
    go->AddComponent<Rigidbody>();
  }
  // The balls fall 2.5 m, from centre height 3 to 0.5, in about 0.71 s or 36 steps, so 45 steps
  // are past the landing. The bouncing ball peaks near 1.43 s, within the 60 steps (0.9 to 2.1 s)
  // watched next.
  Steps(45);  // both have landed
  for (int s = 0; s < 60; ++s) {
    Tick(kDt);
    for (int i = 0; i < 2; ++i) {
      RaycastHit hit;
      // The ray comes down on top of the ball, so the peak is the height of its top and not of its
      // centre: a ball at rest reads 1.0, and one back at its starting height would read 3.5.
      ASSERT_TRUE(Physics::Raycast({i * 5.0f, 10, 0}, {0, -1, 0}, hit, 20.0f));
      peaks[i] = std::max(peaks[i], hit.point.y);
      if (i == 1) {
        // This also shows that the ray met the ball: had it rolled aside, the hit would be the
        // ground, whose material is null.
        EXPECT_EQ(hit.collider()->sharedMaterial(), rubber);
      }
    }
  }
  EXPECT_LT(peaks[0], 1.1f);
  EXPECT_GT(peaks[1], 2.0f);
  EXPECT_EQ(ground->sharedMaterial(), nullptr);
}

TEST_F(ColliderTest, TriangleMeshesAreHitFromTheFrontAndHoldThingsUp) {
  auto* road = Object({0, 0, 0})->AddComponent<MeshCollider>();
  road->SetSharedMesh(Quad(10, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), road);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_FALSE(Physics::Raycast({1, -5, 2}, {0, 1, 0}, 20.0f));  // from behind

  GameObject* ball = Object({0, 2, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);

  // Moved and scaled with its object.
  road->transform()->SetPosition({0, -3, 0});
  road->transform()->SetLocalScale({0.1f, 1, 0.1f});
  Tick(kDt);
  EXPECT_FALSE(Physics::Raycast({5, 5, 5}, {0, -1, 0}, 20.0f));
  // The scale of 0.1 shrinks the half-width from 10 m to 1 m, so x = 5 misses and x = 0.5 still
  // hits. The ball near the origin is not in the way: the ray passes 0.71 m from its axis, beyond
  // its radius of 0.5.
  ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, hit, 20.0f));
  EXPECT_NEAR(hit.point.y, -3.0f, 1e-4f);
}

TEST_F(ColliderTest, ConvexMeshesMoveWithBodiesButTriangleMeshesAreLeftOut) {
  Ground();
  GameObject* crate = Object({0, 2, 0});
  auto* hull = crate->AddComponent<MeshCollider>();
  hull->SetSharedMesh(Cube(0.5f));
  hull->SetConvex(true);
  crate->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  // Queried from straight above, the closest point lies on the hull's top face, half a metre over
  // the crate's centre wherever it came to rest.
  EXPECT_NEAR(hull->ClosestPoint({0, 10, 0}).y, crate->transform()->position().y + 0.5f, 0.02f);

  GameObject* slab = Object({5, 2, 0});
  slab->AddComponent<MeshCollider>()->SetSharedMesh(Quad(1, 0));
  auto* rb = slab->AddComponent<Rigidbody>();
  // In 2 s a free fall covers about 19.6 m, so a slab without a usable shape ends far below -5
  // although the ground lies under it.
  Steps(100);
  EXPECT_TRUE(
      log().Contains("A non-convex mesh or terrain collider cannot be part of a simulated rigid body; it is "
                     "left out of thing."));
  EXPECT_LT(slab->transform()->position().y, -5.0f);  // nothing to stand on
  // As a kinematic body it may keep its triangles.
  rb->SetIsKinematic(true);
  rb->SetPosition({5, 0.5f, 0});
  Tick(kDt);
  EXPECT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, 10.0f));
}

TEST_F(ColliderTest, TerrainsCarryHeightsSplatWeightsAndCollide) {
  auto data = std::make_shared<TerrainData>();
  const int res = 17;
  data->heightmapResolution = res;
  data->size = {160, 20, 160};
  // Heights are stored row by row, x running fastest, as fractions of the terrain's 20 m height.
  // The last sample of a row is 0.5, which gives 10 m.
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      data->heights.push_back(static_cast<float>(x) / (res - 1) * 0.5f);  // up to 10 m
  data->alphamapWidth = 4;
  data->alphamapHeight = 2;
  data->alphamapLayers = 2;
  // Each cell stores its two layer weights side by side. The first four cells, row 0, hold (1, 0)
  // and the next four, row 1, hold (0.25, 0.75).
  for (int i = 0; i < 8; ++i) {
    data->alphamaps.push_back(i < 4 ? 1.0f : 0.25f);
    data->alphamaps.push_back(i < 4 ? 0.0f : 0.75f);
  }
  GameObject* go = Object({-80, 0, -80});
  auto* terrain = go->AddComponent<Terrain>();
  terrain->SetTerrainData(data);
  auto* collider = go->AddComponent<TerrainCollider>();
  collider->SetTerrainData(data);

  EXPECT_EQ(Terrain::activeTerrains(), std::vector<Terrain*>{terrain});
  EXPECT_FLOAT_EQ(data->GetAlphamap(3, 1, 1), 0.75f);
  EXPECT_EQ(data->GetAlphamaps(1, 0, 2, 2), (std::vector<float>{1, 0, 1, 0, 0.25f, 0.75f, 0.25f, 0.75f}));
  // The object stands at x = -80, so world x = 0 is 80 m into the 160 m width: 0.5 × 0.5 × 20 = 5
  // m. In the same way x = 60 gives 140/160 × 10 = 8.75 m for the second ray below.
  EXPECT_NEAR(terrain->SampleHeight({0, 0, 0}), 5.0f, 1e-4f);  // half-way across

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider(), collider);
  EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
  EXPECT_LT(hit.normal.x, 0.0f);  // facing down the slope
  ASSERT_TRUE(Physics::Raycast({60, 50, 20}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 8.75f, 1e-3f);

  GameObject* ball = Object({-60, 5, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  Steps(60);
  // The ball may roll down the slope, so it is compared with the surface under its present
  // position. A free fall of 1.2 s from y = 5 would have taken it to about -2.
  EXPECT_GT(ball->transform()->position().y, terrain->SampleHeight(ball->transform()->position()));

  go->SetActive(false);
  EXPECT_TRUE(Terrain::activeTerrains().empty());
}

TEST_F(ColliderTest, TurningIntoATriggerLetsThingsThrough) {
  BoxCollider* ground = Ground();
  GameObject* ball = Object({0, 0.5f, 0});
  ball->AddComponent<SphereCollider>();
  auto* rb = ball->AddComponent<Rigidbody>();
  Steps(20);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
  ground->SetIsTrigger(true);
  // In 0.6 s the ball falls about 1.8 m, from 0.5 to roughly -1.3, well past the limit checked
  // next.
  Steps(30);
  EXPECT_LT(ball->transform()->position().y, -0.5f);
  EXPECT_EQ(rb->colliders().size(), 1u);

  // A collider on a body can switch too, and stays part of the body.
  auto* sensor = ball->AddComponent<BoxCollider>();
  sensor->SetIsTrigger(true);
  Tick(kDt);
  EXPECT_EQ(sensor->attachedRigidbody(), rb);
  EXPECT_EQ(rb->colliders().size(), 2u);
  sensor->SetIsTrigger(false);
  Tick(kDt);
  EXPECT_EQ(sensor->attachedRigidbody(), rb);
}

}  // namespace
}  // namespace tarn::engine
