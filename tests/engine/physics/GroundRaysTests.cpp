// The wheels' batched suspension rays answer every ray as PhysicsWorld::Raycast does,
// while their per-wheel caches of mesh triangles follow the rays along a path: over a
// rolling mesh road, a finer mesh patch, a ramp mesh lying over the road, a box, a
// moving ball, a trigger and a collider on an ignored layer, with the road rebuilt and
// moved by code halfway through.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"
#include "engine/render/Mesh.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;
constexpr int kIgnoredLayer = 9;

// A square of `cells` × `cells` quads of `cell` metres at `origin`, rising by `lift`,
// rolling gently; front faces up.
MeshPtr Grid(glm::vec2 origin, int cells, float cell, float lift) {
  auto mesh = std::make_shared<Mesh>();
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      const float px = origin.x + x * cell, pz = origin.y + z * cell;
      mesh->vertices.emplace_back(px, lift + 0.2f * std::sin(px / 5.0f) * std::cos(pz / 7.0f), pz);
    }
  auto at = [cells](int x, int z) { return z * (cells + 1) + x; };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      mesh->triangles.insert(mesh->triangles.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->triangles.insert(mesh->triangles.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  return mesh;
}

class GroundRaysTest : public test::AppFixture {
 protected:
  GroundRaysTest() {
    road_ = GameObject::Create("Road")->AddComponent<MeshCollider>();
    road_->SetSharedMesh(Grid({-40.0f, -40.0f}, 80, 1.0f, 0.0f));
    // A patch of fine triangles: more than a wheel keeps around its ray.
    GameObject::Create("Fine")->AddComponent<MeshCollider>()->SetSharedMesh(
        Grid({10.0f, -3.0f}, 60, 0.1f, 0.05f));
    // A ramp lying over part of the road.
    GameObject::Create("Ramp")->AddComponent<MeshCollider>()->SetSharedMesh(
        Grid({-20.0f, -2.0f}, 6, 2.0f, 0.3f));
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0.0f, 0.3f, 12.0f});
    box->AddComponent<BoxCollider>()->SetSize({3.0f, 0.6f, 3.0f});
    GameObject* ignored = GameObject::Create("Ignored");
    ignored->SetLayer(kIgnoredLayer);
    ignored->transform()->SetPosition({-12.0f, 0.3f, 0.0f});
    ignored->AddComponent<BoxCollider>()->SetSize({3.0f, 0.6f, 3.0f});
    GameObject* trigger = GameObject::Create("Trigger");
    trigger->transform()->SetPosition({12.0f, 0.5f, 0.0f});
    auto* zone = trigger->AddComponent<BoxCollider>();
    zone->SetSize({4.0f, 1.0f, 4.0f});
    zone->SetIsTrigger(true);
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0.0f, 0.5f, -12.0f});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ball_ = ball->AddComponent<Rigidbody>();
    ball_->SetUseGravity(false);
    // The car whose rays these are: its own box must never be found.
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 4.0f});
    car_ = car->AddComponent<Rigidbody>();
    car_->SetIsKinematic(true);
  }

  // Where the car is at step i: around a circle through everything above, with a jump
  // now and then.
  static glm::vec3 PathAt(int i) {
    const float t = static_cast<float>(i) * kDt;
    const float radius = 12.0f + 8.0f * std::sin(0.13f * t);
    glm::vec3 p(radius * std::cos(0.35f * t), 0.8f, radius * std::sin(0.35f * t));
    if ((i / 150) % 2 == 1) p.x += 25.0f;  // a jump away and back
    return p;
  }

  MeshCollider* road_ = nullptr;
  Rigidbody* ball_ = nullptr;
  Rigidbody* car_ = nullptr;
};

TEST_F(GroundRaysTest, EveryRayFindsWhatRaycastFinds) {
  const glm::vec3 corners[4] = {
      {-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};
  std::array<detail::GroundCache, 4> caches;
  std::array<detail::GroundRay, 4> rays;
  PhysicsWorld& world = PhysicsWorld::Get();
  const int masks[2] = {kDefaultRaycastLayers, kDefaultRaycastLayers & ~(1 << kIgnoredLayer)};
  int hits = 0, misses = 0, onEdges = 0;
  for (int i = 0; i < 900; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (i == 330) road_->SetSharedMesh(Grid({-40.0f, -40.0f}, 80, 1.0f, 0.1f));  // rebuilt, higher
    if (i == 480) road_->transform()->SetPosition({0.0f, -0.15f, 0.0f});         // moved by code
    if (i == 620) ball_->SetVelocity({0.0f, 0.0f, 3.0f});                        // rolls through the path
    const glm::vec3 at = PathAt(i);
    const glm::vec3 velocity = (PathAt(i + 1) - at) / kDt;
    const glm::quat heading =
        glm::angleAxis(0.35f * static_cast<float>(i) * kDt, glm::vec3(0.0f, 1.0f, 0.0f));
    car_->transform()->SetPositionAndRotation(at, heading);
    world.SyncTransforms();
    for (int w = 0; w < 4; ++w) {
      detail::GroundRay& ray = rays[static_cast<std::size_t>(w)];
      ray = {};
      ray.origin = at + heading * corners[w];
      ray.direction = glm::normalize(glm::vec3(0.02f * static_cast<float>(w - 2), -1.0f, 0.01f));
      // Longer and shorter as a strut works, now and then short of the ground.
      ray.length =
          0.9f + 0.1f * static_cast<float>(w) + 0.5f * std::sin(20.0f * static_cast<float>(i) * kDt + w);
      ray.layerMask = masks[w % 2];
      ray.reach = velocity * (4.0f * kDt);
      ray.cache = &caches[static_cast<std::size_t>(w)];
    }
    world.impl().GroundRays(*car_, rays);
    for (const detail::GroundRay& ray : rays) {
      QueryFilter filter;
      filter.layerMask = ray.layerMask;
      filter.triggers = QueryTriggerInteraction::Ignore;
      filter.ignoreBody = car_;
      RaycastHit expected;
      const bool found = world.Raycast(ray.origin, ray.direction, ray.length, &expected, filter);
      ASSERT_EQ(ray.found, found);
      if (!found) {
        ++misses;
        continue;
      }
      ++hits;
      ASSERT_EQ(ray.hit.collider(), expected.collider()) << expected.collider()->gameObject()->name();
      EXPECT_NEAR(ray.hit.distance, expected.distance, 1e-4f);
      EXPECT_NEAR(glm::length(ray.hit.point - expected.point), 0.0f, 1e-4f);
      // A ray through the edge two triangles share may name either; the point is the same.
      if (ray.hit.triangleIndex != expected.triangleIndex) {
        ++onEdges;
        continue;
      }
      EXPECT_NEAR(glm::dot(ray.hit.normal, expected.normal), 1.0f, 1e-5f);
    }
    Tick(kDt);
  }
  // The path went over ground and off it.
  EXPECT_GT(hits, 1000);
  EXPECT_GT(misses, 100);
  EXPECT_LT(onEdges, hits / 100);
}

// A ray that is no ray (no length, no direction, not finite) finds nothing, as Raycast's does.
TEST_F(GroundRaysTest, ANonsenseRayFindsNothing) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    glm::vec3 origin, direction;
    float length;
  } cases[] = {
      {"negative length", {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, -1.0f},
      {"no direction", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f},
      {"origin not finite", {nan, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 2.0f},
      {"length not finite", {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, nan},
  };
  detail::GroundCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    detail::GroundRay good;
    good.origin = {0.0f, 1.0f, 0.0f};
    good.direction = {0.0f, -1.0f, 0.0f};
    good.length = 2.0f;
    good.layerMask = kDefaultRaycastLayers;
    good.cache = &cache;
    detail::GroundRay bad = good;
    bad.origin = c.origin;
    bad.direction = c.direction;
    bad.length = c.length;
    std::array<detail::GroundRay, 2> rays = {bad, good};
    PhysicsWorld::Get().impl().GroundRays(*car_, rays);
    EXPECT_FALSE(rays[0].found);
    EXPECT_TRUE(rays[1].found);  // the other rays of the batch are not disturbed
  }
}

}  // namespace
}  // namespace tarn::engine
