// The props of the driving maps' decor: bursting and breakable props, the water, the
// doughnut, the shuttling boats and the lamps laid along a curve.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/path/BezierPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/Destruction.h"
#include "game/scene/world/DonutTrigger.h"
#include "game/scene/world/Explode.h"
#include "game/scene/world/SetLightBySpline.h"
#include "game/scene/world/SimpleForwardMovement.h"
#include "game/scene/world/WaterTrigger.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr float kDt = 0.02f;

// The position is local to the parent, or a world one without a parent; it is set after the parent
// so that it holds in the parent's space.
GameObject* Child(GameObject* parent, const char* name, glm::vec3 at = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  if (parent != nullptr) go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

class DecorPropsTest : public test::AppFixture {
 protected:
  void Step(float seconds) { Seconds(seconds, kDt); }
};

// A barrel: a kinematic part with its collider, look and burst under a holder.
struct Barrel {
  GameObject* holder = nullptr;
  Explode* prop = nullptr;
  engine::BoxCollider* collider = nullptr;
  engine::MeshRenderer* look = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::ParticleSystem* burst = nullptr;

  // The part sits at the holder's origin, so a local position of zero means it is back home. The
  // burst hangs on a sibling, apart from the collider and look that get switched off.
  explicit Barrel(glm::vec3 at) {
    holder = Child(nullptr, "Barrel", at);
    GameObject* part = Child(holder, "Part");
    collider = part->AddComponent<engine::BoxCollider>();
    collider->SetSize({1.0f, 1.0f, 1.0f});
    body = part->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    look = part->AddComponent<engine::MeshRenderer>();
    burst = Child(holder, "Burst")->AddComponent<engine::ParticleSystem>();
    burst->main().playOnAwake = false;
    prop = part->AddComponent<Explode>();
    prop->objCollider = collider;
    prop->meshRenderer = look;
    prop->explodeParticle = burst;
    prop->rb = body;
    // The test looks 0.1 s after the hit, with the prop gone, and again 1.2 s later: 1.3 s in all
    // is past this second.
    prop->respawnTime = 1.0f;
    prop->clip = engine::AudioClip::Create("Boom", 44100, 1, 44100);
  }
};

TEST_F(DecorPropsTest, APlayersHitBurstsThePropOnceWithOneSoundAndItComesBackWhole) {
  GameObject* camera = Child(nullptr, "Camera", {0.0f, 2.0f, -10.0f});
  camera->SetTag(engine::Camera::kMainCameraTag);
  camera->AddComponent<engine::Camera>();
  Barrel barrel({0.0f, 0.5f, 0.0f});
  // A player's ball dropped onto it: the contact itself starts the burst.
  GameObject* ball = Child(nullptr, "Ball", {0.0f, 3.0f, 0.0f});
  ball->SetTag(Explode::PlayerTag);
  auto* ballCollider = ball->AddComponent<engine::SphereCollider>();
  ballCollider->SetRadius(0.5f);
  auto* ballBody = ball->AddComponent<engine::Rigidbody>();
  // The ball falls from an underside at 2.5 m to the barrel's top at 1 m, about 0.55 s or 28
  // frames at 9.81 m/s². The limit of 100 ends the loop if no contact comes.
  for (int i = 0; i < 100 && !barrel.prop->isExploded; ++i) Tick(kDt);
  ASSERT_TRUE(barrel.prop->isExploded);
  EXPECT_FALSE(barrel.body->isKinematic()) << "the hit knocks the part loose";
  // A second hit while it is burst plays nothing more.
  engine::Collision again;
  again.SetOther(ballCollider, ballBody);
  barrel.prop->OnCollisionEnter(again);
  // Sounds are audio sources under the main camera, so counting those counts the sounds.
  EXPECT_EQ(camera->GetComponentsInChildren<engine::AudioSource>(true).size(), 1U);

  Step(0.1f);
  EXPECT_FALSE(barrel.collider->enabled());
  EXPECT_FALSE(barrel.look->enabled());
  EXPECT_TRUE(barrel.burst->isPlaying());
  Step(1.2f);
  EXPECT_FALSE(barrel.prop->isExploded);
  EXPECT_TRUE(barrel.body->isKinematic());
  EXPECT_TRUE(barrel.collider->enabled());
  EXPECT_TRUE(barrel.look->enabled());
  EXPECT_EQ(barrel.body->transform()->localPosition(), glm::vec3(0.0f));
}

// One collision serves both hits and only the other object's tag changes in between, so the tag
// must be read at the time of the hit. At 500 m from the camera the prop still bursts, only
// silently.
TEST_F(DecorPropsTest, OnlyAPlayerBurstsThePropAndAFarOneMakesNoSound) {
  GameObject* camera = Child(nullptr, "Camera", {0.0f, 0.0f, 0.0f});
  camera->SetTag(engine::Camera::kMainCameraTag);
  camera->AddComponent<engine::Camera>();
  Barrel barrel({0.0f, 0.0f, 500.0f});
  GameObject* other = Child(nullptr, "Other", {0.0f, 0.0f, 500.0f});
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();
  engine::Collision hit;
  hit.SetOther(otherCollider, nullptr);
  barrel.prop->OnCollisionEnter(hit);
  EXPECT_FALSE(barrel.prop->isExploded);
  other->SetTag(Explode::PlayerTag);
  barrel.prop->OnCollisionEnter(hit);
  EXPECT_TRUE(barrel.prop->isExploded);
  EXPECT_TRUE(camera->GetComponentsInChildren<engine::AudioSource>(true).empty()) << "beyond 400 m";
}

// A crate of two pieces whose trigger lies on the breakers' layer.
struct Crate {
  GameObject* root = nullptr;
  Destruction* prop = nullptr;
  engine::BoxCollider* trigger = nullptr;
  std::vector<engine::Rigidbody*> pieces;

  // Unbroken, the pieces hang in place with colliders off and kinematic bodies without gravity.
  // Breaking shows as the opposite: trigger off, piece colliders on, bodies no longer kinematic.
  explicit Crate(glm::vec3 at) {
    root = Child(nullptr, "Crate", at);
    root->SetLayer(Destruction::BreakerLayer);
    trigger = root->AddComponent<engine::BoxCollider>();
    trigger->SetSize({2.0f, 2.0f, 2.0f});
    trigger->SetIsTrigger(true);
    for (float x : {-0.5f, 0.5f}) {
      GameObject* piece = Child(root, "Piece", {x, 0.0f, 0.0f});
      piece->AddComponent<engine::BoxCollider>()->SetEnabled(false);
      auto* body = piece->AddComponent<engine::Rigidbody>();
      body->SetIsKinematic(true);
      body->SetUseGravity(false);
      pieces.push_back(body);
    }
    // Unlike the barrel's prop it is given no references, so it has to reach the trigger and the
    // pieces from its own object.
    prop = root->AddComponent<Destruction>();
  }
};

// The car covers 15 m in 1.5 s at 10 m/s. On its way the breaker passes the pick-up's trigger at 4
// to 6 m and the crate's at 9 to 11 m, so both could have answered, and only the crate may.
TEST_F(DecorPropsTest, ACarsBreakerBreaksACrateAndMeetsNothingElse) {
  Crate crate({0.0f, 0.0f, 10.0f});
  // A pick-up's trigger on the default layer in the breaker's way.
  struct Counter : engine::Component {
    int entered = 0;
    // The car's own box runs through this trigger too, and it may enter; only the breaker's name
    // is counted.
    void OnTriggerEnter(engine::Collider& other) override {
      if (other.gameObject()->name() == Destruction::BreakerName) ++entered;
    }
  };
  GameObject* pickUp = Child(nullptr, "PickUp", {0.0f, 0.0f, 5.0f});
  auto* pickUpBox = pickUp->AddComponent<engine::BoxCollider>();
  pickUpBox->SetSize({2.0f, 2.0f, 2.0f});
  pickUpBox->SetIsTrigger(true);
  auto* counter = pickUp->AddComponent<Counter>();

  GameObject* car = Child(nullptr, "Car", {0.0f, 0.0f, 0.0f});
  auto* body = car->AddComponent<engine::Rigidbody>();
  // There is no ground here: in the 0.9 s to the crate's near side a falling car would drop about
  // 4 m and pass beneath it.
  body->SetUseGravity(false);
  car->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  Destruction::AddBreakerTo(car, glm::vec3(0.0f));
  body->SetVelocity({0.0f, 0.0f, 10.0f});
  Step(1.5f);

  EXPECT_TRUE(crate.prop->broken());
  EXPECT_FALSE(crate.trigger->enabled());
  for (engine::Rigidbody* piece : crate.pieces) {
    EXPECT_FALSE(piece->isKinematic());
    EXPECT_TRUE(piece->GetComponent<engine::Collider>()->enabled());
  }
  EXPECT_EQ(counter->entered, 0) << "the breaker layer meets only itself";
  // Ignored against layer 0, where the pick-up lies, but not against itself; with both ignored no
  // breaker could ever set off a crate.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(Destruction::BreakerLayer, 0));
  EXPECT_FALSE(
      engine::Physics::GetIgnoreLayerCollision(Destruction::BreakerLayer, Destruction::BreakerLayer));
  EXPECT_EQ(engine::LayerMask::LayerToName(Destruction::BreakerLayer), "PropBreaker");
}

// The handler is called directly, so no layer rule of the physics stands in between and the prop's
// own check has to turn the collider away.
TEST_F(DecorPropsTest, AColliderOffTheBreakerLayerLeavesTheCrateWhole) {
  Crate crate({0.0f, 0.0f, 0.0f});
  auto* stranger = Child(nullptr, "Stranger")->AddComponent<engine::SphereCollider>();
  crate.prop->OnTriggerEnter(*stranger);
  EXPECT_FALSE(crate.prop->broken());
  EXPECT_TRUE(crate.trigger->enabled());
  for (engine::Rigidbody* piece : crate.pieces) EXPECT_TRUE(piece->isKinematic());
}

// Each call but the last lacks just one condition: first the room controller, then being the local
// player's car, then the player tag. The last has all three, so an unmoved car before it can be
// laid to the missing one.
TEST_F(DecorPropsTest, WaterPutsBackOnlyTheLocalPlayersCar) {
  Linker* linker = Child(nullptr, "Linker")->AddComponent<Linker>();
  GameObject* room = Child(nullptr, "Room");
  room->SetActive(false);  // no spawn of its own
  auto* controller = room->AddComponent<FreeRoomController>();
  controller->spawnLocation.emplace_back(Child(nullptr, "Spawn", {100.0f, 0.0f, 50.0f})->transform());
  GameObject* lake = Child(nullptr, "Lake");
  auto* water = lake->AddComponent<WaterTrigger>();

  CarParts local = CarTemplateBuilder::Build(nullptr);
  CarParts other = CarTemplateBuilder::Build(nullptr);
  for (CarParts* car : {&local, &other}) {
    car->root->SetTag(WaterTrigger::PlayerTag);
    car->root->transform()->SetPosition({0.0f, 1.0f, 0.0f});
  }
  linker->localPlayer = local.carRoot;
  engine::Collider* localBox = local.root->GetComponent<engine::Collider>();
  engine::Collider* otherBox = other.root->GetComponent<engine::Collider>();

  water->OnTriggerEnter(*localBox);
  EXPECT_EQ(local.root->transform()->position().x, 0.0f) << "no room controller: nothing";
  water->roomController = controller;
  water->OnTriggerEnter(*otherBox);
  EXPECT_EQ(other.root->transform()->position().x, 0.0f) << "not the local player's car";
  local.root->SetTag("Untagged");
  water->OnTriggerEnter(*localBox);
  EXPECT_EQ(local.root->transform()->position().x, 0.0f) << "not tagged as the player";
  local.root->SetTag(WaterTrigger::PlayerTag);
  water->OnTriggerEnter(*localBox);
  EXPECT_EQ(local.root->transform()->position().x, 100.0f);
  EXPECT_EQ(local.root->transform()->position().z, 50.0f);
}

TEST_F(DecorPropsTest, TheDoughnutFallsToAPlayerAndEveryRoadResetPutsItBack) {
  GameObject* stand = Child(nullptr, "Stand", {5.0f, 0.0f, 20.0f});
  auto* standBox = stand->AddComponent<engine::BoxCollider>();
  GameObject* donut = Child(stand, "Donut", {0.0f, 2.0f, 0.0f});
  donut->AddComponent<engine::SphereCollider>();
  auto* donutBody = donut->AddComponent<engine::Rigidbody>();
  donutBody->SetIsKinematic(true);
  auto* donutLook = donut->AddComponent<engine::MeshRenderer>();
  GameObject* holder = Child(stand, "Trigger");
  // Inactive until the references are set, so the component first becomes active with all of them
  // in place.
  holder->SetActive(false);
  auto* trigger = holder->AddComponent<DonutTrigger>();
  trigger->donutRigidbody = donutBody;
  trigger->donutStand = standBox;
  trigger->donutMeshRenderer = donutLook;
  auto* particles = holder->AddComponent<engine::ParticleSystem>();
  particles->main().playOnAwake = false;
  trigger->explodeParticle.emplace_back(particles);
  holder->SetActive(true);
  // The world position, not the local one: the stand's (5, 0, 20) plus the doughnut's (0, 2, 0).
  EXPECT_EQ(trigger->defaultPosition, glm::vec3(5.0f, 2.0f, 20.0f));

  GameObject* player = Child(nullptr, "Player");
  player->SetTag("Player");
  auto* playerBox = player->AddComponent<engine::BoxCollider>();
  GameObject* stranger = Child(nullptr, "Stranger");
  trigger->OnTriggerEnter(*stranger->AddComponent<engine::BoxCollider>());
  EXPECT_TRUE(donutBody->isKinematic());
  trigger->OnTriggerEnter(*playerBox);
  EXPECT_FALSE(donutBody->isKinematic());
  EXPECT_FALSE(standBox->enabled());
  EXPECT_FALSE(donutLook->enabled());
  EXPECT_TRUE(particles->isPlaying());
  donut->transform()->SetPosition({9.0f, -3.0f, 20.0f});

  Tarn_FixFloatingOrigin::OnResetRoad().Invoke(glm::vec3(0.0f, 0.0f, -500.0f));
  EXPECT_TRUE(donutBody->isKinematic());
  EXPECT_TRUE(standBox->enabled());
  EXPECT_TRUE(donutLook->enabled());
  // The event carried an offset of -500 along z, yet the doughnut is back at exactly its recorded
  // place: the offset is not added.
  EXPECT_EQ(donut->transform()->position(), glm::vec3(5.0f, 2.0f, 20.0f));
  // Inactive, it hears no more resets.
  holder->SetActive(false);
  donut->transform()->SetPosition({9.0f, -3.0f, 20.0f});
  Tarn_FixFloatingOrigin::OnResetRoad().Invoke(glm::vec3(0.0f, 0.0f, -500.0f));
  EXPECT_EQ(donut->transform()->position(), glm::vec3(9.0f, -3.0f, 20.0f));
}

// A boat placed at z = 100 is put back 2000 m behind that against its course: at 2100 when it runs
// towards -z, at -1900 towards +z. Its limit is a world z of 4000 m on the far side, whatever its
// start.
TEST_F(DecorPropsTest, ABoatShuttlesBetweenItsStartAndTheFarLimit) {
  struct Case {
    bool forward;
    float restart;  // z it is put back at
    float limit;    // world z at which it goes back
  };
  for (const Case c : {Case{false, 2100.0f, -4000.0f}, Case{true, -1900.0f, 4000.0f}}) {
    SCOPED_TRACE(c.forward ? "along +z" : "along -z");
    GameObject* boat = Child(nullptr, "Boat", {50.0f, 0.0f, 100.0f});
    boat->SetActive(false);
    boat->AddComponent<engine::BoxCollider>();
    auto* body = boat->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    auto* course = boat->AddComponent<SimpleForwardMovement>();
    course->moveForvard = c.forward;
    course->moveSpeed = 500.0f;  // 10 m a step
    boat->SetActive(true);
    Tick(kDt);
    EXPECT_EQ(course->startPosition, glm::vec3(50.0f, 0.0f, c.restart));
    const float sense = c.forward ? 1.0f : -1.0f;
    float furthest = 100.0f;
    bool wrapped = false;
    // From z = 100 the limit is 390 steps of 10 m away towards +z and 410 towards -z, so 700
    // frames reach either one and still end if the boat never goes back.
    for (int i = 0; i < 700 && !wrapped; ++i) {
      const float before = body->position().z;
      Tick(kDt);
      const float z = body->position().z;
      // Within the course every step has the sign of sense; a step the other way is the jump back.
      // Towards +z, going from about 4000 to about -1900 gives a negative difference.
      if ((z - before) * sense < 0.0f) {
        wrapped = true;
        EXPECT_NEAR(z, c.restart, 20.5f) << "back at its start, then one step on";
      }
      furthest = c.forward ? std::max(furthest, before) : std::min(furthest, before);
    }
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(furthest, c.limit, 20.5f);
    // Multiplied by sense, one comparison serves both ways: at least 4000 towards +z, at most
    // -4000 towards -z.
    EXPECT_GE((furthest - c.limit) * sense, 0.0f) << "it reaches the limit before it goes back";
    EXPECT_FLOAT_EQ(body->velocity().z, sense * 500.0f);
    engine::Destroy(boat);
  }
}

TEST_F(DecorPropsTest, LampsShareTheCurvePastTheOffsetAndAnEmptyLayoutMovesNothing) {
  // A closed square of 4 × 40 m.
  auto edge = [](glm::vec3 a, glm::vec3 b) {
    return std::vector<glm::vec3>{a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f)};
  };
  std::vector<glm::vec3> points;
  const std::vector<glm::vec3> corners{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
  for (std::size_t i = 0; i < corners.size(); ++i)
    for (const glm::vec3& p : edge(corners[i], corners[(i + 1) % 4])) points.push_back(p);
  GameObject* holder = Child(nullptr, "Lamps");
  auto* layout = holder->AddComponent<SetLightBySpline>();
  std::vector<engine::Light*> lights;
  for (int i = 0; i < 4; ++i) {
    lights.push_back(Child(holder, "Lamp", {-5.0f, 3.0f, -5.0f})->AddComponent<engine::Light>());
    layout->lights.emplace_back(lights.back());
  }
  const glm::vec3 untouched{-5.0f, 3.0f, -5.0f};

  layout->SetLightBySplineLine();  // no path yet
  for (engine::Light* light : lights) EXPECT_EQ(light->transform()->position(), untouched);
  // A path of no length: every point the same.
  layout->creator.emplace(engine::BezierPath({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, false), 1.0f);
  layout->SetLightBySplineLine();
  for (engine::Light* light : lights) EXPECT_EQ(light->transform()->position(), untouched);

  layout->creator.emplace(engine::BezierPath(points, true), 1.0f);
  ASSERT_NEAR(layout->creator->Length(), 160.0f, 1e-3f);
  layout->startOffset = 20.0f;  // spacing (160 - 20) / 4 = 35 m: at 20, 55, 90, 125
  layout->SetLightBySplineLine();
  // Distances run round the square: 55 is 15 m up the second side, 90 is 10 m back along the
  // third, and 125 is 5 m down the fourth.
  const std::vector<glm::vec3> expected{{20, 0, 0}, {40, 0, 15}, {30, 0, 40}, {0, 0, 35}};
  for (std::size_t i = 0; i < lights.size(); ++i)
    EXPECT_NEAR(glm::distance(lights[i]->transform()->position(), expected[i]), 0.0f, 1e-3f) << i;

  // An offset past the end wraps round to the start.
  layout->startOffset = 170.0f;
  // 170 m on a path of 160 m comes to 10 m along the first side. The first lamp stands at the
  // offset itself, so the spacing has no part in the result.
  layout->lights.resize(1);
  layout->SetLightBySplineLine();
  EXPECT_NEAR(glm::distance(lights[0]->transform()->position(), glm::vec3(10, 0, 0)), 0.0f, 1e-3f);
  // With no lamps there is no count to share the length among, and the lamp taken out of the list
  // must stay where it is put by hand.
  layout->lights.clear();
  lights[1]->transform()->SetPosition(untouched);
  layout->SetLightBySplineLine();
  EXPECT_EQ(lights[1]->transform()->position(), untouched);
}

}  // namespace
}  // namespace tarn
