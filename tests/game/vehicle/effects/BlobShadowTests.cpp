// The cars' blob shadows: the scene's system rays the ground under every registered
// car, keeps the nearest hit that is not the car's own, and draws one quad per car
// in a single mesh, fading with height and camera distance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/camera/Camera.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/effects/CarBlobShadow.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr float kTolerance = 1e-4f;
constexpr float kWidth = 2.2f, kLength = 4.47f;  // the shadow's default size, m

// Flat ground with its top at y = 0 and the scene's shadow system.
class BlobShadowTest : public test::VehicleFixture {
 protected:
  BlobShadowTest() {
    GameObject* holder = GameObject::Create("BlobShadows");
    holder->transform()->SetPosition({5.0f, 1.0f, 0.0f});  // the system puts itself at the origin
    holder->AddComponent<engine::MeshFilter>();
    renderer = holder->AddComponent<engine::MeshRenderer>();
    system = holder->AddComponent<BlobShadowSystem>();
  }

  // A car body (one box collider, 0.5 m to 1.1 m above its origin) with a shadow.
  CarBlobShadow* Car(glm::vec3 at, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPositionAndRotation(at, rotation);
    auto* box = car->AddComponent<engine::BoxCollider>();
    box->SetCenter({0.0f, 0.8f, 0.0f});
    box->SetSize({1.8f, 0.6f, 4.2f});
    return car->AddComponent<CarBlobShadow>();
  }

  engine::Camera* Camera(glm::vec3 at) {
    GameObject* go = GameObject::Create("Camera");
    go->SetTag(engine::Camera::kMainCameraTag);
    go->transform()->SetPosition(at);
    return go->AddComponent<engine::Camera>();
  }

  const engine::Mesh& Mesh() const { return *system->ShadowMesh(); }
  glm::vec3 Vertex(int quad, int corner) const { return Mesh().vertices.at(quad * 4 + corner); }
  float Width(int quad) const { return glm::length(Vertex(quad, 1) - Vertex(quad, 0)); }
  float Length(int quad) const { return glm::length(Vertex(quad, 2) - Vertex(quad, 0)); }
  int Alpha(int quad) const { return system->Colors()[static_cast<std::size_t>(quad) * 4].a; }

  engine::MeshRenderer* renderer = nullptr;
  BlobShadowSystem* system = nullptr;
};

TEST_F(BlobShadowTest, TheShadowFadesAndGrowsWithTheCarsHeightAboveTheGround) {
  struct Case {
    float height;  // m of the car's origin above the ground's top
    int alpha;     // -1: nothing drawn
    float scale;
  };
  const Case cases[] = {
      {-0.5f, 255, 1.0f},  // sunk into the ground: a full shadow
      {0.0f, 255, 1.0f},  {0.6f, 255, 1.0f}, {1.8f, 128, 1.175f}, {2.99f, 1, 1.0f + 0.35f * (2.39f / 2.4f)},
      {3.0f, -1, 0.0f},
  };
  CarBlobShadow* shadow = Car({0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    shadow->transform()->SetPosition({10.0f, c.height, -4.0f});
    Step();
    EXPECT_TRUE(shadow->HasGround());
    EXPECT_NEAR(shadow->GroundPoint().y, 0.0f, kTolerance);
    if (c.alpha < 0) {
      EXPECT_EQ(system->QuadCount(), 0);
      EXPECT_FALSE(renderer->enabled());
      EXPECT_TRUE(Mesh().vertices.empty());
      continue;
    }
    ASSERT_EQ(system->QuadCount(), 1);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_NEAR(Alpha(0), c.alpha, 1);
    EXPECT_NEAR(Width(0), kWidth * c.scale, 1e-3f);
    EXPECT_NEAR(Length(0), kLength * c.scale, 1e-3f);
    // Lifted off the ground, centred under the car, across x and along z, facing up.
    const glm::vec3 centre = (Vertex(0, 0) + Vertex(0, 3)) * 0.5f;
    EXPECT_NEAR(glm::distance(centre, glm::vec3(10.0f, 0.03f, -4.0f)), 0.0f, kTolerance);
    EXPECT_NEAR(Vertex(0, 1).x - Vertex(0, 0).x, kWidth * c.scale, 1e-3f);
    const glm::vec3 normal = glm::cross(Vertex(0, 2) - Vertex(0, 0), Vertex(0, 3) - Vertex(0, 0));
    EXPECT_GT(normal.y, 0.0f);
    EXPECT_EQ(Mesh().triangles, (std::vector<int>{0, 2, 3, 0, 3, 1}));
    EXPECT_NEAR(Mesh().bounds().center.y, 0.03f, kTolerance);
    EXPECT_NEAR(Mesh().bounds().size().x, kWidth * c.scale, 1e-3f);
  }
  EXPECT_EQ(system->transform()->position(), glm::vec3(0.0f)) << "the mesh is in world space";
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(BlobShadowTest, TheCameraFadesShadowsFrom45MetresAndDrawsNoneBeyond60) {
  struct Case {
    float distance;  // m from the camera
    int alpha;       // -1: nothing drawn
  };
  const Case cases[] = {{30.0f, 255}, {45.0f, 255}, {52.5f, 128}, {59.0f, 17}, {60.5f, -1}, {200.0f, -1}};
  CarBlobShadow* shadow = Car({0.0f, 0.0f, 0.0f});
  Step();
  ASSERT_EQ(system->QuadCount(), 1) << "without a camera nothing fades with distance";
  shadow->transform()->SetPosition({0.0f, 0.0f, 500.0f});
  Step();
  EXPECT_EQ(Alpha(0), 255);

  Camera({0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    shadow->transform()->SetPosition({0.0f, 0.0f, c.distance});
    Step();
    if (c.alpha < 0) {
      EXPECT_EQ(system->QuadCount(), 0);
      EXPECT_FALSE(renderer->enabled());
    } else {
      ASSERT_EQ(system->QuadCount(), 1);
      EXPECT_NEAR(Alpha(0), c.alpha, 1);
    }
  }
}

// Only the two nearest hits of each ray count: a car whose rays meet two of its own
// colliders has no ground that frame, while another car's roof is ground like any other.
TEST_F(BlobShadowTest, HitsOnTheCarsOwnCollidersAreNeverItsGround) {
  CarBlobShadow* plain = Car({-10.0f, 0.0f, 0.0f});
  CarBlobShadow* plated = Car({0.0f, 0.0f, 0.0f});
  GameObject* plate = GameObject::Create("UnderbodyPlate");
  plate->transform()->SetParent(plated->transform(), false);
  plate->AddComponent<engine::BoxCollider>()->SetSize({1.6f, 0.05f, 4.0f});
  plate->transform()->SetLocalPosition({0.0f, 0.3f, 0.0f});
  GameObject* spare = GameObject::Create("SpareCollider");  // inactive, still the car's own
  spare->transform()->SetParent(plated->transform(), false);
  spare->AddComponent<engine::BoxCollider>();
  spare->SetActive(false);
  plated->SetEnabled(false);  // re-enabled: it lists its colliders again
  plated->SetEnabled(true);
  CarBlobShadow* below = Car({20.0f, 0.0f, 0.0f});
  CarBlobShadow* onRoof = Car({20.0f, 1.2f, 0.0f});  // 0.1 m above the other car's roof
  Step();

  EXPECT_EQ(plated->OwnColliderIds().size(), 3u);
  EXPECT_TRUE(plain->HasGround());
  EXPECT_NEAR(plain->GroundPoint().y, 0.0f, kTolerance);
  EXPECT_FALSE(plated->HasGround()) << "its rays met the body and the plate";
  EXPECT_EQ(plated->GroundPoint(), plated->AnchorPosition());
  EXPECT_TRUE(below->HasGround());
  ASSERT_TRUE(onRoof->HasGround());
  EXPECT_NEAR(onRoof->GroundPoint().y, 1.1f, kTolerance) << "the roof of the car below";
  ASSERT_EQ(system->QuadCount(), 3) << "the plated car draws nothing";
  EXPECT_NEAR(Vertex(0, 0).x, -10.0f - kWidth * 0.5f, 1e-3f) << "in registration order";
}

TEST_F(BlobShadowTest, BuffersGrowInPowersOfTwoFromSixteenAndTheMeshStreamsKeepTheirPlace) {
  struct Case {
    int cars;
    int capacity;
  };
  const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {70, 128}};
  std::vector<CarBlobShadow*> shadows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cars);
    while (static_cast<int>(shadows.size()) < c.cars) {
      const int i = static_cast<int>(shadows.size());
      const int row = i / 10, column = i % 10;
      shadows.push_back(Car({static_cast<float>(column) * 5.0f, 0.0f, static_cast<float>(row) * 8.0f}));
    }
    Step();
    EXPECT_EQ(system->RegisteredCount(), c.cars);
    EXPECT_EQ(system->ProbedCount(), c.cars);
    EXPECT_EQ(system->Capacity(), c.capacity);
    EXPECT_EQ(system->CommandBufferSize(), static_cast<std::size_t>(c.capacity));
    EXPECT_EQ(system->HitBufferSize(), static_cast<std::size_t>(c.capacity) * 2);
    EXPECT_EQ(system->BuiltQuadCapacity(), c.capacity);
    EXPECT_EQ(system->QuadCount(), c.cars);
    EXPECT_EQ(Mesh().vertices.size(), static_cast<std::size_t>(c.cars) * 4);
    EXPECT_EQ(Mesh().triangles.size(), static_cast<std::size_t>(c.cars) * 6);
  }
  // Fewer cars afterwards: nothing shrinks, and the streams are rewritten where they are.
  const glm::vec3* vertices = Mesh().vertices.data();
  const int* triangles = Mesh().triangles.data();
  for (int i = 0; i < 40; ++i) shadows[static_cast<std::size_t>(i)]->SetEnabled(false);
  for (int frame = 0; frame < 5; ++frame) {
    for (CarBlobShadow* s : shadows)
      s->transform()->SetPosition(s->transform()->position() + glm::vec3(0.0f, 0.0f, 1.0f));
    Step();
  }
  EXPECT_EQ(system->RegisteredCount(), 30);
  EXPECT_EQ(system->Capacity(), 128);
  EXPECT_EQ(system->QuadCount(), 30);
  EXPECT_EQ(Mesh().vertices.data(), vertices);
  EXPECT_EQ(Mesh().triangles.data(), triangles);
  EXPECT_EQ(Mesh().vertices.size(), 120u);
}

TEST_F(BlobShadowTest, AShadowOffTheGroundLiesAtItsAnchorAndAToppledCarStillGetsAQuad) {
  CarBlobShadow* anchored = Car({0.0f, 2.5f, 0.0f});
  anchored->settings.alignToGround = false;
  anchored->settings.localOffset = {0.0f, -0.5f, 1.0f};
  // Standing on its nose: forward points down, so its up orients the quad.
  CarBlobShadow* nose = Car({20.0f, 0.0f, 0.0f}, engine::Euler(90.0f, 0.0f, 0.0f));
  nose->settings.localOffset = {0.0f, 0.0f, 0.0f};
  Step();

  EXPECT_EQ(system->ProbedCount(), 1) << "the anchored shadow is never raycast";
  EXPECT_TRUE(anchored->HasGround());
  EXPECT_EQ(anchored->GroundPoint(), glm::vec3(0.0f, 2.0f, 1.0f));
  ASSERT_EQ(system->QuadCount(), 2);
  EXPECT_EQ(Alpha(0), 255) << "no height above its own ground point";
  const glm::vec3 centre = (Vertex(0, 0) + Vertex(0, 3)) * 0.5f;
  EXPECT_NEAR(glm::distance(centre, glm::vec3(0.0f, 2.03f, 1.0f)), 0.0f, kTolerance);

  EXPECT_NEAR(Width(1), kWidth, 1e-3f);
  EXPECT_NEAR(Length(1), kLength, 1e-3f);
  const glm::vec3 along = Vertex(1, 2) - Vertex(1, 0);
  EXPECT_NEAR(std::abs(along.z), kLength, 1e-3f) << "along the car's up, laid flat";
  EXPECT_NEAR(along.y, 0.0f, 1e-3f);
}

TEST_F(BlobShadowTest, ShadowsFindTheOneSystemAndLeaveItWhenDisabledOrDestroyed) {
  CarBlobShadow* shadow = Car({0.0f, 0.0f, 0.0f});
  CarBlobShadow* gone = Car({8.0f, 0.0f, 0.0f});
  EXPECT_EQ(BlobShadowSystem::Instance(), system);
  BlobShadowSystem::Register(shadow);  // already registered
  BlobShadowSystem::Register(nullptr);
  EXPECT_EQ(system->RegisteredCount(), 2);

  // A second system destroys itself and the first keeps every shadow.
  GameObject* other = GameObject::Create("MoreShadows");
  other->AddComponent<engine::MeshFilter>();
  other->AddComponent<engine::MeshRenderer>();
  other->AddComponent<BlobShadowSystem>();
  engine::Destroy(gone->gameObject());
  Step(2);  // destroyed at the end of the first frame
  EXPECT_EQ(engine::FindObjectsOfType<BlobShadowSystem>().size(), 1u);
  EXPECT_EQ(BlobShadowSystem::Instance(), system);
  EXPECT_EQ(system->QuadCount(), 1);

  shadow->SetEnabled(false);
  Step();
  EXPECT_EQ(system->RegisteredCount(), 0);
  EXPECT_FALSE(renderer->enabled());
  shadow->SetEnabled(true);
  Step();
  EXPECT_EQ(system->QuadCount(), 1);

  const auto material = renderer->sharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name(), "CarBlobShadow") << "the material resource";
  EXPECT_EQ(renderer->shadowCastingMode(), engine::ShadowCastingMode::Off);
  EXPECT_FALSE(renderer->receiveShadows());
  EXPECT_EQ(renderer->motionVectorGenerationMode(), engine::MotionVectorGenerationMode::ForceNoMotion);

  engine::Destroy(system);
  Step();
  EXPECT_EQ(BlobShadowSystem::Instance(), nullptr) << "a car never makes one";
  CarBlobShadow* late = Car({0.0f, 0.0f, 20.0f});
  Step();
  EXPECT_FALSE(late->HasGround());
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
