// A body whose object is deactivated and activated again (a parked traffic car coming
// back) takes up the records, shapes and Bullet objects it had: it must drive, collide
// and trigger exactly as a body activated for the first time does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;

class Counter : public Component {
 public:
  int enters = 0;
  int stays = 0;
  int triggerEnters = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionStay(const Collision&) override { ++stays; }
  void OnTriggerEnter(Collider&) override { ++triggerEnters; }
};

struct Car {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  BoxCollider* hull = nullptr;
  Counter* counter = nullptr;
};

// A car-like body: the body on the root, a solid box and a trigger box on children.
Car BuildCar(const glm::vec3& at, bool inactive = false) {
  Car car;
  car.root = GameObject::Create("car");
  if (inactive) car.root->SetActive(false);
  car.root->transform()->SetPosition(at);
  car.body = car.root->AddComponent<Rigidbody>();
  car.body->SetMass(1200.0f);
  car.counter = car.root->AddComponent<Counter>();
  GameObject* hull = GameObject::Create("hull");
  hull->transform()->SetParent(car.root->transform(), false);
  hull->transform()->SetLocalPosition({0, 0.7f, 0});
  car.hull = hull->AddComponent<BoxCollider>();
  car.hull->SetSize({1.8f, 1.4f, 4.2f});
  GameObject* sensor = GameObject::Create("sensor");
  sensor->transform()->SetParent(car.root->transform(), false);
  sensor->transform()->SetLocalPosition({0, 0.7f, 3.0f});
  auto* trigger = sensor->AddComponent<BoxCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetSize({1.8f, 1.0f, 2.0f});
  return car;
}

void BuildRoad() {
  GameObject* ground = GameObject::Create("road");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  // A parked car ahead on the lane, to be met and hit.
  GameObject* wall = GameObject::Create("wall");
  wall->transform()->SetPosition({0, 1, 10});
  wall->AddComponent<BoxCollider>()->SetSize({6, 2, 1});
}

struct Drive {
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;
  int enters = 0;
  int stays = 0;
  int triggerEnters = 0;
  std::string hits;  // what a ray down the lane, above the car, meets at the end
};

// Both lives start alike: a car drives, is parked (inactive, moved away) and waits. Then
// either that car comes back (`reuse`), or it is destroyed and a new one, built inactive,
// is activated in its place, as a parked car's records were made anew before.
Drive DriveOnce(bool reuse) {
  BuildRoad();
  Car car = BuildCar({0, 0.05f, 0});
  Application& app = Application::Require();
  for (int i = 0; i < 30; ++i) {
    car.body->SetVelocity({0, 0, 8});
    app.Tick(kDt);
  }
  car.root->SetActive(false);
  car.root->transform()->SetPositionAndRotation({0, -100, 0}, glm::quat(1, 0, 0, 0));
  for (int i = 0; i < 10; ++i) app.Tick(kDt);
  if (!reuse) {
    DestroyImmediate(car.root);
    car = BuildCar({0, -100, 0}, /*inactive=*/true);
  }
  car.root->transform()->SetPositionAndRotation({0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
  car.root->SetActive(true);
  car.body->SetVelocity({0, 0, 12});
  car.body->SetAngularVelocity({0, 0, 0});
  car.counter->enters = car.counter->stays = car.counter->triggerEnters = 0;
  Drive drive;
  for (int i = 0; i < 250; ++i) {
    app.Tick(kDt);
    drive.positions.push_back(car.root->transform()->position());
    drive.rotations.push_back(car.root->transform()->rotation());
  }
  drive.enters = car.counter->enters;
  drive.stays = car.counter->stays;
  drive.triggerEnters = car.counter->triggerEnters;
  RaycastHit hit;
  if (Physics::Raycast({0, 1.7f, 60}, {0, 0, -1}, hit, 100.0f))
    drive.hits = hit.collider()->gameObject()->name();
  return drive;
}

class BodyReuseTest : public test::AppFixture {};

TEST_F(BodyReuseTest, AParkedCarBroughtBackDrivesCollidesAndTriggersAsANewOne) {
  const Drive fresh = DriveOnce(false);
  Restart();
  const Drive reused = DriveOnce(true);
  ASSERT_EQ(fresh.positions.size(), reused.positions.size());
  for (std::size_t i = 0; i < fresh.positions.size(); ++i) {
    ASSERT_EQ(fresh.positions[i], reused.positions[i]) << "step " << i;
    ASSERT_EQ(fresh.rotations[i], reused.rotations[i]) << "step " << i;
  }
  // It met the parked car: the trigger ahead first, then the hull, and it rests against it.
  EXPECT_GT(fresh.triggerEnters, 0);
  EXPECT_GT(fresh.enters, 1) << "the road and the wall";
  EXPECT_LT(fresh.positions.back().z, 10.0f - 0.5f - 2.1f + 0.1f) << "stopped by the wall";
  EXPECT_EQ(reused.enters, fresh.enters);
  EXPECT_EQ(reused.stays, fresh.stays);
  EXPECT_EQ(reused.triggerEnters, fresh.triggerEnters);
  EXPECT_EQ(reused.hits, "wall");
  EXPECT_EQ(fresh.hits, "wall");
}

TEST_F(BodyReuseTest, ABoxResizedWhileParkedComesBackWithItsNewSize) {
  BuildRoad();
  Car car = BuildCar({0, 0.05f, 0});
  Tick(kDt);
  // A ray across the lane 3.5 m ahead of the car's centre, under its trigger.
  const auto across = [] {
    RaycastHit hit;
    if (!Physics::Raycast({10, 0.15f, 3.5f}, {-1, 0, 0}, hit, 20.0f)) return std::string("nothing");
    return hit.collider()->gameObject()->name();
  };
  EXPECT_EQ(across(), "nothing") << "the 4.2 m hull ends 2.1 m ahead";
  car.root->SetActive(false);
  car.hull->SetSize({1.8f, 1.4f, 8.0f});
  car.root->SetActive(true);
  EXPECT_EQ(across(), "hull");
  car.root->SetActive(false);
  car.root->SetActive(true);
  EXPECT_EQ(across(), "hull") << "kept once rebuilt";
}

TEST_F(BodyReuseTest, ARemovedColliderLeavesTheParkedBodyBehind) {
  BuildRoad();
  Car car = BuildCar({0, 0.05f, 0});
  Tick(kDt);
  car.root->SetActive(false);
  // The hull goes while the body is parked: the body comes back with the trigger alone.
  DestroyImmediate(car.hull->gameObject());
  car.root->SetActive(true);
  for (int i = 0; i < 20; ++i) Tick(kDt);
  EXPECT_EQ(car.body->colliders().size(), 1u);
  EXPECT_TRUE(car.body->colliders()[0]->isTrigger());
  EXPECT_LT(car.root->transform()->position().y, 0.0f) << "no solid left: it falls through the road";
}

}  // namespace
}  // namespace tarn::engine
