/*
 * Drives rigid bodies through fixed 0.02 s ticks and compares the resulting poses, velocities,
 * spins and collider lists with values worked out by hand. A test builds its scene with the
 * fixture's helpers, sets state or queues forces, ticks, then reads the result back from the body
 * or its transform. Since forces take effect in the step, the order is set up, tick, read. Scenes
 * live in the fixture's current application, so replacing that application means building bodies
 * and ground again. Comparisons are exact where a value must survive unchanged and carry a
 * tolerance where it comes out of integration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;

class RigidbodyTest : public test::AppFixture {
 protected:
  // The expected values count one physics step per tick, so n ticks stand for n · 0.02 s of
  // simulated time.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tick(kDt);
  }
  // A 1 m box body at `p`.
  Rigidbody* Box(const glm::vec3& p, float mass = 1.0f, bool gravity = true) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition(p);
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    // With no angular drag a spin keeps its value between steps, so expected angular speeds need
    // no decay factor. The drag test sets its own value afterwards.
    rb->SetAngularDrag(0.0f);
    return rb;
  }
  BoxCollider* Ground() {
    GameObject* go = GameObject::Create("ground");
    // Centred half a metre down and 1 m thick, the slab has its top face at y = 0, so a 1 m box
    // rests with its centre at y = 0.5. It has no Rigidbody and stays static.
    go->transform()->SetPosition({0, -0.5f, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({100, 1, 100});
    return box;
  }
};

TEST_F(RigidbodyTest, FallsAsTheFixedStepIntegratesGravity) {
  Rigidbody* rb = Box({0, 100, 0});
  const int n = 50;
  Steps(n);
  // Semi-implicit Euler, as the engine steps: v_k = -g k dt, y drops by g dt² n(n+1)/2.
  const float g = 9.81f;
  EXPECT_NEAR(rb->velocity().y, -g * kDt * n, 1e-3f);
  // With n = 50 the drop is 9.81 · 0.0004 · 1275 = 5.003 m. The continuous formula gives 4.905 m,
  // far outside the tolerance, so this pins the integration scheme as well as the value of
  // gravity.
  EXPECT_NEAR(rb->transform()->position().y, 100.0f - g * kDt * kDt * n * (n + 1) / 2.0f, 1e-3f);
  EXPECT_NEAR(rb->position().y, rb->transform()->position().y, 1e-6f);
  EXPECT_EQ(rb->velocity().x, 0.0f);
}

TEST_F(RigidbodyTest, DragScalesVelocityByOneOverOnePlusDragTimesStep) {
  struct Case {
    float drag;
  };
  // The factors are 1, 0.98, 0.833 and 0.048. The last case matters most: an explicit 1 - drag ·
  // dt would be -19 there and throw the body backwards.
  for (const Case c : {Case{0.0f}, Case{1.0f}, Case{10.0f}, Case{1000.0f}}) {
    SCOPED_TRACE(c.drag);
    Rigidbody* rb = Box({0, 0, 0}, 1.0f, false);
    rb->SetDrag(c.drag);
    rb->SetAngularDrag(c.drag);
    // The limit sits well above the 5 rad/s set below, so any loss of spin comes from drag and not
    // from the cap.
    rb->SetMaxAngularVelocity(100.0f);
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    Steps(1);
    const float factor = 1.0f / (1.0f + c.drag * kDt);
    EXPECT_NEAR(rb->velocity().x, 10.0f * factor, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 5.0f * factor, 1e-4f);
    Steps(49);
    const float v = rb->velocity().x;
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.0f);  // never overshoots through zero
    EXPECT_NEAR(v, 10.0f * std::pow(factor, 50.0f), 1e-3f);
    Destroy(rb->gameObject());
    // Each case puts its box at the origin, so the old one has to be gone before the next appears
    // or the two would collide.
    Tick(kDt);
  }
  // d = 1 keeps about 98 % per step.
  EXPECT_NEAR(1.0f / (1.0f + 1.0f * kDt), 0.98f, 0.001f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float dv;        // expected Δv of a 2 kg body pushed with 4 (N, N·s, m/s², m/s)
    float dwTorque;  // expected Δω for a torque of 4 on a principal moment of 2 kg·m²
  };
  // For a push of 4 the rows come to 0.04, 0.08, 2 and 4. The first two modes are scaled by the
  // step and the last two are not; Force and Impulse divide by the mass or moment, the other two
  // ignore it.
  const Case cases[] = {
      {ForceMode::Force, 4.0f / 2.0f * kDt, 4.0f / 2.0f * kDt},
      {ForceMode::Acceleration, 4.0f * kDt, 4.0f * kDt},
      {ForceMode::Impulse, 4.0f / 2.0f, 4.0f / 2.0f},
      {ForceMode::VelocityChange, 4.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = Box({0, 0, 0}, 2.0f, false);
    // Equal moments on the three axes keep the angular response the same however the body is
    // turned, and a moment equal to the mass lets force and torque share one expected value.
    rb->SetInertiaTensor({2, 2, 2});
    rb->SetMaxAngularVelocity(100.0f);
    rb->AddForce({4, 0, 0}, c.mode);
    rb->AddTorque({0, 4, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.dv, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().y, c.dwTorque, 1e-5f);
    // Relative forms turn with the body.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
    rb->SetRotation(Euler(0, 90, 0));
    rb->AddRelativeForce({4, 0, 0}, c.mode);  // local +x is world -z
    Steps(1);
    EXPECT_NEAR(rb->velocity().z, -c.dv, 1e-5f);
    Destroy(rb->gameObject());
    Tick(kDt);
  }
}

TEST_F(RigidbodyTest, ForceAtPositionAddsTheTorqueOfItsArm) {
  Rigidbody* rb = Box({0, 0, 0}, 2.0f, false);
  rb->SetInertiaTensor({2, 2, 2});
  rb->SetMaxAngularVelocity(100.0f);
  // 4 N along +z, 1 m to the right of the centre: torque (1,0,0) × (0,0,4) = (0,-4,0).
  rb->AddForceAtPosition({0, 0, 4}, {1, 0, 0}, ForceMode::Force);
  Steps(1);
  EXPECT_NEAR(rb->velocity().z, 4.0f / 2.0f * kDt, 1e-5f);
  EXPECT_NEAR(rb->angularVelocity().y, -4.0f / 2.0f * kDt, 1e-5f);

  // Acceleration mode: the same as a force of that much per kilogram.
  rb->SetVelocity({0, 0, 0});
  rb->SetAngularVelocity({0, 0, 0});
  Tick(kDt);
  // The first push has already moved the body a little, so the arm is measured from its present
  // centre of mass and not from the world origin.
  rb->AddForceAtPosition({0, 0, 4}, rb->worldCenterOfMass() + glm::vec3(1, 0, 0), ForceMode::Acceleration);
  Steps(1);
  EXPECT_NEAR(rb->velocity().z, 4.0f * kDt, 1e-5f);
  // An acceleration of 4 on 2 kg acts as 8 N. On a 1 m arm that is 8 N·m, and over a moment of 2
  // it gives 4 rad/s², or 0.08 rad/s after one step.
  EXPECT_NEAR(rb->angularVelocity().y, -4.0f * 2.0f / 2.0f * kDt, 1e-5f);

  // The point lies 2 m along z, so the spin of -0.08 rad/s about y adds about -0.16 m/s along x to
  // the body's own 0.08 m/s along z.
  const glm::vec3 p = rb->worldCenterOfMass() + glm::vec3(0, 0, 2);
  const glm::vec3 expected = rb->velocity() + glm::cross(rb->angularVelocity(), glm::vec3(0, 0, 2));
  const glm::vec3 got = rb->GetPointVelocity(p);
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassReadsBackExactlyAndAutomaticRecomputes) {
  GameObject* go = GameObject::Create("car");
  auto* big = go->AddComponent<BoxCollider>();
  big->SetSize({2, 1, 4});  // 8 m³ at the origin
  GameObject* roof = GameObject::Create("roof");
  roof->transform()->SetParent(go->transform());
  roof->transform()->SetLocalPosition({0, 1, 0});
  roof->AddComponent<BoxCollider>()->SetSize({2, 1, 4});  // 8 m³ one metre up
  auto* rb = go->AddComponent<Rigidbody>();
  EXPECT_TRUE(rb->automaticCenterOfMass());
  // Both boxes have the same volume, with centres at y = 0 and y = 1, so the weighted centre is (8
  // · 0 + 8 · 1) / 16 = 0.5.
  EXPECT_NEAR(rb->centerOfMass().y, 0.5f, 1e-6f);

  const glm::vec3 set{0.1f, 0.3f, -0.123456789f};
  rb->SetCenterOfMass(set);
  EXPECT_FALSE(rb->automaticCenterOfMass());
  Steps(3);
  const glm::vec3 back = rb->centerOfMass();
  // A round trip through another frame or an added offset could change the last bits, which the
  // three == comparisons would catch.
  EXPECT_TRUE(back.x == set.x && back.y == set.y && back.z == set.z);  // exactly, not within a tolerance

  // Colliders joining later do not move a centre that was set...
  GameObject* nose = GameObject::Create("nose");
  nose->transform()->SetParent(go->transform());
  nose->transform()->SetLocalPosition({0, 0, 4});
  nose->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  Steps(1);
  EXPECT_EQ(rb->centerOfMass(), set);
  // ...but turning automatic on recomputes it from all three.
  rb->SetAutomaticCenterOfMass(true);
  // Three equal volumes of 8 m³ now count: y is (0 + 1 + 0) / 3 and z is (0 + 0 + 4) / 3.
  EXPECT_NEAR(rb->centerOfMass().y, 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(rb->centerOfMass().z, 4.0f / 3.0f, 1e-5f);
  // The world centre follows the body's pose.
  EXPECT_NEAR(rb->worldCenterOfMass().z, go->transform()->position().z + 4.0f / 3.0f, 1e-4f);
}

TEST_F(RigidbodyTest, AutomaticInertiaFollowsShapeAndMass) {
  Rigidbody* rb = Box({0, 0, 0}, 6.0f, false);
  rb->GetComponent<BoxCollider>()->SetSize({1, 2, 3});
  Tick(kDt);
  // A solid box: m/12 (b² + c²) per axis.
  EXPECT_NEAR(rb->inertiaTensor().x, 6.0f / 12.0f * (4 + 9), 1e-3f);
  // For 6 kg and sides 1, 2, 3 the moments are 6.5, 5 and 2.5. Three different sides make a
  // swapped axis show up.
  EXPECT_NEAR(rb->inertiaTensor().y, 6.0f / 12.0f * (1 + 9), 1e-3f);
  EXPECT_NEAR(rb->inertiaTensor().z, 6.0f / 12.0f * (1 + 4), 1e-3f);
  rb->SetMass(12.0f);
  // Read without a tick in between: a mass change must rescale the automatic tensor at once, here
  // from 6.5 to 13.
  EXPECT_NEAR(rb->inertiaTensor().x, 12.0f / 12.0f * (4 + 9), 1e-3f);
  rb->SetInertiaTensor({1, 1, 1});
  rb->SetMass(24.0f);
  // Setting a tensor by hand switches the automatic mode off, so doubling the mass again leaves it
  // alone.
  EXPECT_EQ(rb->inertiaTensor(), glm::vec3(1, 1, 1));
  EXPECT_FALSE(rb->automaticInertiaTensor());
}

TEST_F(RigidbodyTest, KinematicBodyFollowsMovePositionAndPushes) {
  Rigidbody* pusher = Box({0, 0.5f, 0});
  pusher->SetIsKinematic(true);
  Ground();
  Rigidbody* crate = Box({2.0f, 0.5f, 0});
  // Lets the crate settle on the ground before its starting place is recorded.
  Steps(10);
  const float crateStart = crate->transform()->position().x;
  // The pusher starts with a 1 m gap between the facing sides and travels 2.5 m, so it closes the
  // gap and then shoves the crate for the remaining distance.
  for (int i = 1; i <= 50; ++i) {
    pusher->MovePosition({0.05f * static_cast<float>(i), 0.5f, 0});
    Tick(kDt);
    EXPECT_NEAR(pusher->transform()->position().x, 0.05f * static_cast<float>(i), 1e-5f);
  }
  EXPECT_NEAR(pusher->velocity().x, 0.05f / kDt, 1e-2f);
  EXPECT_GT(crate->transform()->position().x, crateStart + 0.4f);  // pushed, not passed through
  // Two touching 1 m boxes have centres 1 m apart; 0.9 leaves room for slight penetration by the
  // solver.
  EXPECT_GT(crate->transform()->position().x, pusher->transform()->position().x + 0.9f);

  const glm::quat turned = Euler(0, 30, 0);
  pusher->MoveRotation(turned);
  Tick(kDt);
  EXPECT_NEAR(Angle(pusher->transform()->rotation(), turned), 0.0f, 0.01f);
  // A kinematic body's velocity comes from the move it was asked to make: 30° is 0.524 rad, and
  // covering it in 0.02 s means about 26.2 rad/s. A move target lasts for one step, so the next
  // tick brings both velocities back to zero.
  EXPECT_NEAR(pusher->angularVelocity().y, 30.0f * Deg2Rad / kDt, 0.05f);
  Tick(kDt);
  EXPECT_NEAR(pusher->velocity().x, 0.0f, 1e-4f);  // no move asked: still
  EXPECT_NEAR(pusher->angularVelocity().y, 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, TransformWrittenByCodeIsPickedUpAtTheNextStep) {
  Rigidbody* rb = Box({0, 10, 0}, 1.0f, false);
  rb->SetVelocity({1, 0, 0});
  Steps(5);
  rb->transform()->SetPosition({100, 50, -20});
  rb->transform()->SetRotation(Euler(0, 45, 0));
  Tick(kDt);
  const glm::vec3 p = rb->transform()->position();
  EXPECT_NEAR(p.x, 100.0f + 1.0f * kDt, 1e-4f);  // moved from the new place, velocity kept
  EXPECT_NEAR(p.y, 50.0f, 1e-4f);
  EXPECT_NEAR(p.z, -20.0f, 1e-4f);
  EXPECT_NEAR(Angle(rb->transform()->rotation(), Euler(0, 45, 0)), 0.0f, 0.01f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
  // Queries see the teleported body too.
  EXPECT_TRUE(Physics::Raycast({p.x, 100, p.z}, {0, -1, 0}, 100.0f));

  // The pose setters move body and transform at once.
  rb->SetPosition({0, 0, 0});
  EXPECT_EQ(rb->transform()->position(), glm::vec3(0, 0, 0));
  Tick(kDt);
  // The velocity of 1 m/s survives SetPosition, so one step carries the body 0.02 m from its new
  // place.
  EXPECT_NEAR(rb->transform()->position().x, kDt, 1e-5f);
}

TEST_F(RigidbodyTest, SleepsWakesAndIsWokenByForces) {
  Rigidbody* rb = Box({0, 5, 0});
  Steps(2);
  rb->Sleep();
  Steps(10);
  EXPECT_TRUE(rb->IsSleeping());
  // The two steps before Sleep drop the body by about 0.012 m, well inside the tolerance. Ten more
  // steps of falling would leave it.
  EXPECT_NEAR(rb->transform()->position().y, 5.0f, 0.05f);  // no gravity while asleep
  rb->WakeUp();
  Steps(10);
  EXPECT_FALSE(rb->IsSleeping());
  // Even starting from rest, ten steps fall 9.81 · 0.0004 · 55 = 0.216 m, which takes the body to
  // about 4.77.
  EXPECT_LT(rb->transform()->position().y, 4.8f);

  rb->Sleep();
  Tick(kDt);
  ASSERT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 0, 0});  // nothing to do: stays asleep
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 1, 0});
  EXPECT_FALSE(rb->IsSleeping());

  // Left alone on the ground, a body falls asleep by itself.
  Ground();
  rb->transform()->SetPosition({0, 0.5f, 0});
  rb->SetVelocity({0, 0, 0});
  Steps(200);
  EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(RigidbodyTest, ConstraintsFreezeAxesAndAngularSpeedIsCapped) {
  Rigidbody* rb = Box({0, 5, 0});
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                     RigidbodyConstraints::FreezeRotationZ);
  rb->SetVelocity({1, 3, 0});
  rb->SetAngularVelocity({2, 2, 2});
  Steps(20);
  // The frozen axis has to hold against both gravity and the upward 3 m/s set above.
  EXPECT_NEAR(rb->transform()->position().y, 5.0f, 1e-5f);
  EXPECT_NEAR(rb->transform()->position().x, 20 * kDt, 1e-4f);
  EXPECT_EQ(rb->angularVelocity().x, 0.0f);
  EXPECT_EQ(rb->angularVelocity().z, 0.0f);
  EXPECT_NEAR(rb->angularVelocity().y, 2.0f, 1e-4f);

  rb->SetConstraints(RigidbodyConstraints::None);
  rb->SetMaxAngularVelocity(2.5f);
  rb->SetAngularVelocity({0, 40, 0});
  Tick(kDt);
  // The cap applies to the length of the angular velocity vector, so 40 rad/s about y comes down
  // to 2.5.
  EXPECT_LE(glm::length(rb->angularVelocity()), 2.5f + 1e-4f);
}

TEST_F(RigidbodyTest, BodyAddedAtRunTimeTakesItsChildrensColliders) {
  Ground();
  GameObject* root = GameObject::Create("root");
  root->transform()->SetPosition({0, 3, 0});
  Collider* own = root->AddComponent<BoxCollider>();
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  child->transform()->SetLocalPosition({2, 0, 0});
  Collider* side = child->AddComponent<SphereCollider>();
  Steps(5);
  EXPECT_EQ(own->attachedRigidbody(), nullptr);
  EXPECT_NEAR(root->transform()->position().y, 3.0f, 0.0f);  // static: stays

  auto* rb = root->AddComponent<Rigidbody>();
  EXPECT_EQ(own->attachedRigidbody(), rb);
  EXPECT_EQ(side->attachedRigidbody(), rb);
  // Vector equality checks the order too: the body's own collider comes first, then the child's.
  EXPECT_EQ(rb->colliders(), (std::vector<Collider*>{own, side}));
  // Falling 2.5 m takes about 0.7 s; the rest of the 3 s is for coming to rest.
  Steps(150);
  // It fell as one piece and rests on both shapes.
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child->transform()->position().x - root->transform()->position().x, 2.0f, 1e-3f);

  // Without the body they are static again.
  DestroyImmediate(rb);
  EXPECT_EQ(own->attachedRigidbody(), nullptr);
  const float y = root->transform()->position().y;
  Steps(10);
  EXPECT_EQ(root->transform()->position().y, y);
  EXPECT_TRUE(Physics::Raycast({2, 10, 0}, {0, -1, 0}, 20.0f));
}

TEST_F(RigidbodyTest, StepCallbacksRunInOrderAroundTheStep) {
  Rigidbody* rb = Box({0, 0, 0}, 2.0f, false);
  // The callbacks capture these locals by reference, so they are declared before the subscriptions
  // and outlive them.
  std::vector<std::string> calls;
  float seenDt = 0.0f;
  glm::vec3 poseAfter(0.0f);
  PhysicsWorld& world = PhysicsWorld::Get();
  Subscription first = world.AddPreStepCallback([&](float dt) {
    calls.emplace_back("first");
    seenDt = dt;
    rb->AddForce({10, 0, 0});  // goes into this very step
  });
  Subscription second = world.AddPreStepCallback([&](float) { calls.emplace_back("second"); });
  Subscription after = world.AddPostStepCallback([&](float) {
    calls.emplace_back("after");
    poseAfter = rb->transform()->position();
  });
  Tick(kDt);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "after"}));
  EXPECT_EQ(seenDt, kDt);
  EXPECT_NEAR(rb->velocity().x, 10.0f / 2.0f * kDt, 1e-6f);
  // Post-step callbacks must already see the transforms written by this step, not the poses from
  // before it.
  EXPECT_EQ(poseAfter, rb->transform()->position());
  first.Reset();
  calls.clear();
  Tick(kDt);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "after"}));
  // A subscription may outlive its world.
  Recreate(DefaultOptions());
  // The bodies went away with the old application, so rb must not be used from here on. Resetting
  // the handles has to be harmless although their world is gone.
  second.Reset();
  after.Reset();
}

TEST_F(RigidbodyTest, AColliderMovedUnderABodyJoinsIt) {
  Rigidbody* rb = Box({0, 5, 0});
  GameObject* part = GameObject::Create("part");
  part->transform()->SetPosition({3, 5, 0});
  auto* extra = part->AddComponent<SphereCollider>();
  Tick(kDt);
  EXPECT_EQ(extra->attachedRigidbody(), nullptr);
  part->transform()->SetParent(rb->transform());
  Tick(kDt);
  EXPECT_EQ(extra->attachedRigidbody(), rb);
  Steps(20);
  // Twenty steps of free fall cover about 0.82 m, so a part still hanging at y = 5 would fail
  // clearly.
  EXPECT_LT(part->transform()->position().y, 4.5f);  // falls with the body
  part->transform()->SetParent(nullptr);
  Tick(kDt);
  EXPECT_EQ(extra->attachedRigidbody(), nullptr);
  EXPECT_EQ(rb->colliders().size(), 1u);
}

TEST_F(RigidbodyTest, InterpolationIsOnlyStored) {
  Rigidbody* a = Box({0, 10, 0});
  Rigidbody* b = Box({5, 10, 0});
  b->SetInterpolation(RigidbodyInterpolation::Interpolate);
  a->SetVelocity({1, 2, 3});
  b->SetVelocity({1, 2, 3});
  for (int i = 0; i < 20; ++i) {
    Tick(kDt);
    // The bodies stand 5 m apart and cannot touch. They differ in x and in the interpolation
    // setting, so y and z must match exactly at each step.
    EXPECT_EQ(a->transform()->position().y, b->transform()->position().y);
    EXPECT_EQ(a->transform()->position().z, b->transform()->position().z);
  }
  EXPECT_EQ(b->interpolation(), RigidbodyInterpolation::Interpolate);
}

// A small stack knocked over, run twice in two applications: same bits.
TEST_F(RigidbodyTest, SameInputsGiveTheSameBits) {
  auto run = [this] {
    // Both runs need a fresh application and the same creation order; state left over from the
    // first run could change the second.
    Recreate(DefaultOptions());
    Ground();
    std::vector<Rigidbody*> boxes;
    boxes.reserve(5);
    // Each box is shifted 0.1 m sideways from the one below with a 1 cm gap between them, so the
    // stack starts free of overlap and leaning.
    for (int i = 0; i < 5; ++i) boxes.push_back(Box({0.1f * static_cast<float>(i), 0.5f + 1.01f * i, 0}));
    Rigidbody* ball = Box({-6, 2, 0}, 5.0f);
    // The 5 m between the facing sides takes about 0.42 s, roughly 21 steps, so the hit comes
    // before the extra push at step 50.
    ball->SetVelocity({12, 0, 0.3f});
    std::vector<float> out;
    for (int step = 0; step < 200; ++step) {
      if (step == 50)
        boxes[2]->AddForceAtPosition({0, 0, 300}, boxes[2]->worldCenterOfMass() + glm::vec3(0, 0.5f, 0));
      Tick(kDt);
    }
    for (Rigidbody* rb : boxes) {
      const glm::vec3 p = rb->transform()->position();
      const glm::quat q = rb->transform()->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  // Has to stop the test on a mismatch, because memcmp below reads first.size() floats from both
  // buffers.
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes and not values, so 0.0 and -0.0 count as different, which == would let through.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace tarn::engine
