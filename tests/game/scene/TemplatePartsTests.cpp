/*
 * Checks the scoring properties asset, the camera that hangs above the player's car, and the
 * engine smoke. The asset tests go through a shared accessor, the resource registry and JSON
 * reading. The camera tests share a rig made in BuildScene, spawn a car where they need one, hand
 * its player handler to SetupData, then advance time with Step or call FixedUpdate directly. The
 * smoke test reuses that scene and switches emission through the handler's damage value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CarCamera.h"
#include "game/scene/world/Tarn_EngineSmoke.h"
#include "support/DrivingScene.h"

namespace tarn {
namespace {

using Properties = Tarn_TarnrunnerProperties;

// ---- the properties asset ----

class TarnrunnerPropertiesTest : public test::AppFixture {};

TEST_F(TarnrunnerPropertiesTest, TheAuthoredAssetHoldsTheScoringValuesTheTrafficLayerAndTheHorn) {
  const std::shared_ptr<Properties> asset = Properties::Instance();
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(Properties::Instance(), asset) << "loaded once";
  EXPECT_EQ(asset->_minimumSpeedForGainScore, 80);
  EXPECT_EQ(asset->_minimumSpeedForHighSpeed, 100);
  EXPECT_EQ(asset->_minimumCollisionForGameOver, 4);
  EXPECT_EQ(asset->_totalDistanceMoneyMP, 360);
  EXPECT_EQ(asset->_totalNearMissMoneyMP, 30);
  EXPECT_EQ(asset->_totalOverspeedMoneyMP, 20);
  EXPECT_EQ(asset->_totalDistanceMoneyMPOnline, 360);
  EXPECT_EQ(asset->_totalNearMissMoneyMPOnline, 30);
  EXPECT_EQ(asset->_totalOverspeedMoneyMPOnline, 20);
  // The field holds a bit mask, not a layer index, hence the shift of the index that NameToLayer
  // returns.
  EXPECT_EQ(asset->trafficCarsLayer.value, 1 << engine::LayerMask::NameToLayer("TrafficCar"));
  ASSERT_NE(asset->hornClip, nullptr);
  EXPECT_EQ(asset->hornClip, engine::AudioClip::Load("Audio/Vehicle/Horn"));
  EXPECT_GT(asset->hornClip->length, 0.0f);
  EXPECT_TRUE(log().Errors().empty());
}

// A resource of another type under the asset's name yields null instead of a bad cast. The second
// registration replaces the first, and the accessor must then find it, so a failed lookup may not
// be remembered.
TEST_F(TarnrunnerPropertiesTest, AWronglyTypedResourceLeavesTheAccessorEmptyUntilTheAssetIsThere) {
  engine::Resources::Register(std::string(Properties::ResourceName), std::make_shared<std::string>("not it"));
  EXPECT_EQ(Properties::Instance(), nullptr);
  EXPECT_EQ(Properties::Instance(), nullptr);
  auto asset = std::make_shared<Properties>();
  engine::Resources::Register(std::string(Properties::ResourceName), asset);
  EXPECT_EQ(Properties::Instance(), asset) << "looked up again on every call while empty";
}

// Names are turned into bits and combined: layers 10 and 11 give 1024 + 2048 = 3072. An unknown
// name logs an error and adds no bit, but the known names beside it still count. A plain number is
// taken as the mask itself, so 2048 means layer 11.
TEST_F(TarnrunnerPropertiesTest, ALayerMaskIsAuthoredByLayerNamesOrBits) {
  struct Case {
    const char* json;
    int mask;
    bool error;
  };
  for (const Case c : {Case{R"({"trafficCarsLayer":["TrafficCar"]})", 1 << 10, false},
                       Case{R"({"trafficCarsLayer":["TrafficCar","BotCar"]})", (1 << 10) | (1 << 11), false},
                       Case{R"({"trafficCarsLayer":["TrafficCar","Nowhere"]})", 1 << 10, true},
                       Case{R"({"trafficCarsLayer":2048})", 2048, false}}) {
    SCOPED_TRACE(c.json);
    // Without clearing, the error logged for the unknown name would still be there in the
    // following case, which expects none.
    log().Clear();
    const auto read = engine::JsonUtility::FromJson<Properties>(c.json);
    EXPECT_EQ(read.trafficCarsLayer.value, c.mask);
    EXPECT_EQ(!log().Errors().empty(), c.error);
    EXPECT_EQ(read._minimumSpeedForGainScore, 80) << "what the record lacks keeps its construction value";
  }
}

// ---- the top camera and the engine smoke ----

class TopCameraTest : public test::DrivingSceneTest {
 protected:
  // Camera and listener sit on the child and exist before Tarn_CarCamera is added to the parent.
  // The fixture never assigns cam or AudioListener, yet the first test expects both to be set.
  void BuildScene() override {
    engine::GameObject* rig = engine::GameObject::Create("TopCamera");
    engine::GameObject* view = engine::GameObject::Create("TopView");
    view->transform()->SetParent(rig->transform(), false);
    view->AddComponent<engine::Camera>()->SetFieldOfView(60.0f);
    view->AddComponent<engine::AudioListener>();
    top = rig->AddComponent<Tarn_CarCamera>();
  }
  Tarn_CarCamera* top = nullptr;
};

TEST_F(TopCameraTest, WithoutACarItKeepsItsStartPose) {
  Frames(200, kStep);
  EXPECT_EQ(top->transform()->position(), Tarn_CarCamera::StartPosition);
  // For unit quaternions a dot product of 1 means the same rotation, which tolerates rounding
  // better than comparing components.
  EXPECT_NEAR(glm::dot(top->transform()->rotation(), engine::Euler(Tarn_CarCamera::StartRotation)), 1.0f,
              1e-6f);
  ASSERT_NE(top->cam.Get(), nullptr);
  EXPECT_EQ(top->cam->fieldOfView(), 60.0f);
  EXPECT_NE(top->AudioListener.Get(), nullptr);
}

TEST_F(TopCameraTest, BoundToAStandingCarItWaitsThenHangsAboveTheRoadBehindIt) {
  CarParts car = SpawnCar({4.0f, 0.0f, 100.0f});
  car.body->SetIsKinematic(true);  // standing still from the start
  top->SetupData(car.playerHandler);
  EXPECT_EQ(top->playerCar.Get(), car.root->transform());
  EXPECT_EQ(top->playerRigid.Get(), car.body);
  Step(100);  // 2 s: a standing car gives the glide no speed
  EXPECT_EQ(top->transform()->position(), Tarn_CarCamera::StartPosition);

  // After 2 s the camera had not moved; by 4 s it must have reached its place behind the car.
  Step(100);
  const glm::vec3 forward = top->transform()->forward();
  const glm::vec3 at = top->transform()->position();
  const float carZ = car.root->transform()->position().z;
  EXPECT_FLOAT_EQ(at.y, 8.5f);
  // The car's x of 4 plays no part: the camera stays centred on x = 0 and follows the car along z.
  // Tilted 30 degrees down, forward is about (0, -0.5, 0.866), so with the car at z = 100 the
  // camera is near z = 89.6.
  EXPECT_FLOAT_EQ(at.x, -forward.x * 12.0f);
  EXPECT_FLOAT_EQ(at.z, carZ - forward.z * 12.0f);
  // The dot product is the cosine of half the angle between the rotations, so 1e-3 allows about 5
  // degrees of difference.
  EXPECT_NEAR(glm::dot(top->transform()->rotation(), engine::Euler(30.0f, 0.0f, 0.0f)), 1.0f, 1e-3f)
      << "tilted 30 degrees down";
  EXPECT_NEAR(top->cam->fieldOfView(), 48.0f, 0.1f);
  EXPECT_EQ(top->pastTargetPosition, top->targetPosition);
}

TEST_F(TopCameraTest, TheCarsSpeedIsSmoothedEveryPhysicsStep) {
  CarParts car = SpawnCar({4.0f, 0.0f, 100.0f});
  top->SetupData(car.playerHandler);
  car.body->SetVelocity({0.0f, 0.0f, 10.0f});
  // Starting from zero makes the expected value simple: 10 m/s is 36 km/h, and one step takes in
  // 3% of it, 1.08. FixedUpdate is called directly so that exactly one step counts.
  top->speed = 0.0f;
  top->FixedUpdate();
  EXPECT_NEAR(top->speed, 36.0f * 0.03f, 1e-4f);
}

TEST_F(TopCameraTest, TheSmoothApproachStaysPutWhereItIsUndefined) {
  const glm::vec3 here{5.0f, 5.0f, 5.0f};
  const glm::vec3 p{10.0f, 0.0f, 0.0f}, q{1.0f, 1.0f, 1.0f}, zero{0.0f};
  // Towards a target that stands still the approach is exponential.
  const glm::vec3 moved = Tarn_CarCamera::SmoothApproach(here, p, q, q, 2.0f, 0.5f);
  // Here t is about 1 and exp(-t) about 0.368, so x goes from 10 to about 4.31 and y from 0 to
  // about 0.63. The value of here does not enter the result; it is what comes back when the
  // approach is undefined.
  const float t = 0.5f * 2.0f + 0.00001f;
  EXPECT_NEAR(moved.x, q.x + (p.x - q.x) * std::exp(-t), 1e-4f);
  EXPECT_NEAR(moved.y, q.y + (p.y - q.y) * std::exp(-t), 1e-4f);
  struct Case {
    const char* name;
    glm::vec3 past, pastTarget, target;
    float speed;
  };
  // Each case spoils one argument of the working call. A zero vector counts as a missing position,
  // so a real point at the origin is treated the same way.
  for (const Case& c : {Case{"no speed", p, q, q, 0.0f}, Case{"endless speed", p, q, q, INFINITY},
                        Case{"no past", zero, q, q, 2.0f}, Case{"no past target", p, zero, q, 2.0f},
                        Case{"no target", p, q, zero, 2.0f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tarn_CarCamera::SmoothApproach(here, c.past, c.pastTarget, c.target, c.speed, 0.5f), here);
  }
  // The pause is read from the global time scale, as the arguments are still the working ones. It
  // comes last because it would make the earlier cases pass for the wrong reason.
  engine::Time::SetTimeScale(0.0f);
  EXPECT_EQ(Tarn_CarCamera::SmoothApproach(here, p, q, q, 2.0f, 0.5f), here) << "paused";
}

TEST_F(TopCameraTest, ChangeCameraCountsRoundThree) {
  // The count starts at 0, so the third switch wraps from 2 back to 0.
  for (int expected : {1, 2, 0, 1}) {
    top->ChangeCamera();
    EXPECT_EQ(top->cameraSwitchCount, expected);
  }
}

TEST_F(TopCameraTest, TheEngineSmokesFromSixtyDamage) {
  CarParts car = SpawnCar({4.0f, 0.0f, 100.0f});
  engine::GameObject* smokeObject = engine::GameObject::Create("EngineSmoke");
  smokeObject->transform()->SetParent(car.root->transform(), false);
  auto* particles = smokeObject->AddComponent<engine::ParticleSystem>();
  auto* smoke = smokeObject->AddComponent<Tarn_EngineSmoke>();
  // The test never sets the smoke's playerHandler; with the smoke object already under the car's
  // root, one step is enough for the component to have it.
  Step();
  EXPECT_EQ(smoke->playerHandler.Get(), car.playerHandler);
  EXPECT_FALSE(particles->emission().enabled) << "an undamaged engine does not smoke";
  // The threshold includes 60 itself. The last pair drops from 80 to 10 to show that emission goes
  // off again when damage falls, so the state is not latched.
  for (const auto& [damage, smoking] :
       {std::pair{59.9f, false}, std::pair{60.0f, true}, std::pair{80.0f, true}, std::pair{10.0f, false}}) {
    SCOPED_TRACE(damage);
    car.playerHandler->damage = damage;
    Step();
    EXPECT_EQ(particles->emission().enabled, smoking);
  }
}

}  // namespace
}  // namespace tarn
