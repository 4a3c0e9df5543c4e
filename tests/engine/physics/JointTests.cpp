/*
 * Checks how a ConfigurableJoint holds, limits, frees, carries and lets go of a rigid body, by
 * stepping a small scene and comparing where the body ends up. Each test builds box bodies through
 * the fixture, sets the joint's motions, ticks the application and reads the transforms back. A
 * joint with no connected body ties its object to the world, which most cases rely on. Expected
 * values follow from gravity and elapsed time, so step counts and tolerances belong together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Fifty steps make one second, so a changed step length changes every expected drop and distance
// below.
constexpr float kDt = 0.02f;
using Motion = ConfigurableJointMotion;

class JointTest : public test::AppFixture {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tick(kDt);
  }
  // Tests place these 0.5 m cubes at least 1 m apart, which leaves a gap, so the joint and not
  // contact links them.
  Rigidbody* Body(const glm::vec3& p, float mass = 1.0f) {
    GameObject* go = GameObject::Create("piece");
    go->transform()->SetPosition(p);
    go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  // Overwrites all six motions, so a test calls it first and then loosens the single axis it is
  // about.
  static void SetAll(ConfigurableJoint& j, Motion linear, Motion angular) {
    j.SetXMotion(linear);
    j.SetYMotion(linear);
    j.SetZMotion(linear);
    j.SetAngularXMotion(angular);
    j.SetAngularYMotion(angular);
    j.SetAngularZMotion(angular);
  }
};

TEST_F(JointTest, MotionsLockLimitOrFreeTheBodyAgainstTheWorld) {
  struct Case {
    const char* name;
    Motion y;
    float expectedDrop;  // after 1 s under gravity
    float tolerance;
  };
  // The free drop is 0.5 × 9.81 × 1² = 4.905 m. Stepping velocity before position would give 9.81
  // × 0.02² × 1275 ≈ 5.00 m over 50 steps, which the 0.15 tolerance admits.
  const Case cases[] = {
      {"locked", Motion::Locked, 0.0f, 0.01f},
      {"limited", Motion::Limited, 0.3f, 0.02f},
      {"free", Motion::Free, 0.5f * 9.81f, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate(DefaultOptions());
    Rigidbody* rb = Body({0, 10, 0});
    auto* joint = rb->gameObject()->AddComponent<ConfigurableJoint>();
    SetAll(*joint, Motion::Locked, Motion::Locked);
    joint->SetYMotion(c.y);
    joint->SetLinearLimit({0.3f});
    Steps(50);
    EXPECT_TRUE(joint->isInScene());
    EXPECT_NEAR(10.0f - rb->transform()->position().y, c.expectedDrop, c.tolerance);
    EXPECT_NEAR(rb->transform()->position().x, 0.0f, 0.01f);
    EXPECT_NEAR(Angle(rb->transform()->rotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.5f);
    // With no connected body the connected anchor is the anchor's world point.
    EXPECT_NEAR(joint->connectedAnchor().y, 10.0f, 1e-4f);
  }
}

TEST_F(JointTest, AngularLimitsHoldAHingedPiece) {
  // A lid hinged on its x axis at one edge, free to swing within ±30°.
  Rigidbody* lid = Body({0, 5, 0});
  lid->GetComponent<BoxCollider>()->SetSize({1, 0.1f, 1});
  auto* joint = lid->gameObject()->AddComponent<ConfigurableJoint>();
  SetAll(*joint, Motion::Locked, Motion::Locked);
  // The lid is 1 m deep, so z = -0.5 is its edge; its weight then acts half a metre from the hinge
  // and swings it to a limit.
  joint->SetAnchor({0, 0, -0.5f});
  joint->SetAngularXMotion(Motion::Limited);
  joint->SetLowAngularXLimit({-30.0f});
  joint->SetHighAngularXLimit({30.0f});
  Steps(150);
  const float tilt = Angle(lid->transform()->rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_NEAR(tilt, 30.0f, 2.0f);
  // The hinge edge stays where it was.
  const glm::vec3 hinge = lid->transform()->TransformPoint({0, 0, -0.5f});
  EXPECT_NEAR(hinge.y, 5.0f, 0.01f);
  EXPECT_NEAR(hinge.z, -0.5f, 0.01f);
}

TEST_F(JointTest, ABodyConnectedAtRunTimeIsCarriedAlong) {
  // A loose piece hangs off a car once its part is fitted.
  Rigidbody* car = Body({0, 1, 0}, 1000.0f);
  car->SetIsKinematic(true);
  Rigidbody* piece = Body({0, 2, 0}, 5.0f);
  auto* joint = piece->gameObject()->AddComponent<ConfigurableJoint>();
  SetAll(*joint, Motion::Locked, Motion::Locked);
  joint->SetConnectedBody(car);
  Steps(1);
  for (int i = 1; i <= 100; ++i) {
    // The car advances 0.05 m per 0.02 s step, 2.5 m/s, and ends at 0.05 × 100 = 5 m.
    car->MovePosition({0.05f * static_cast<float>(i), 1, 0});
    Tick(kDt);
  }
  EXPECT_NEAR(piece->transform()->position().x, 5.0f, 0.05f);
  EXPECT_NEAR(piece->transform()->position().y, 2.0f, 0.05f);
  EXPECT_NEAR(joint->connectedAnchor().y, 1.0f, 1e-4f);  // in the car's local space

  // Let go: the piece falls.
  joint->SetConnectedBody(nullptr);
  // Without a connected body, locked motions would pin the piece to the world, so they must be
  // freed too. Its 2.5 m/s carries it about 0.8 m while it drops the 0.5 m gap, clear of the car
  // below.
  SetAll(*joint, Motion::Free, Motion::Free);
  Steps(50);
  EXPECT_LT(piece->transform()->position().y, 0.0f);
}

TEST_F(JointTest, ChangingTheConnectedBodysCentreOfMassKeepsTheJointWhereItWas) {
  Rigidbody* car = Body({0, 1, 0}, 1000.0f);
  car->SetUseGravity(false);
  // With the car frozen, a piece that moves can only mean the joint's frame shifted; following the
  // centre of mass would move it about 0.5 m, far past the 0.02 tolerance.
  car->SetConstraints(RigidbodyConstraints::FreezeAll);
  Rigidbody* piece = Body({1, 1, 0}, 5.0f);
  auto* joint = piece->gameObject()->AddComponent<ConfigurableJoint>();
  SetAll(*joint, Motion::Locked, Motion::Locked);
  joint->SetConnectedBody(car);
  Steps(5);
  car->SetCenterOfMass({0, -0.5f, 0});
  Steps(50);
  EXPECT_NEAR(piece->transform()->position().x, 1.0f, 0.02f);
  EXPECT_NEAR(piece->transform()->position().y, 1.0f, 0.02f);
}

TEST_F(JointTest, AJointPastItsBreakForceIsDestroyed) {
  Rigidbody* rb = Body({0, 5, 0}, 10.0f);
  auto* joint = rb->gameObject()->AddComponent<ConfigurableJoint>();
  SetAll(*joint, Motion::Locked, Motion::Locked);
  joint->SetBreakForce(50.0f);  // less than the 98 N it must hold
  Steps(10);
  // Looked up through the body, since the joint pointer must not be used once the joint is
  // destroyed.
  EXPECT_EQ(rb->GetComponent<ConfigurableJoint>(), nullptr);
  EXPECT_LT(rb->transform()->position().y, 5.0f);

  Rigidbody* strong = Body({5, 5, 0}, 10.0f);
  auto* holds = strong->gameObject()->AddComponent<ConfigurableJoint>();
  SetAll(*holds, Motion::Locked, Motion::Locked);
  holds->SetBreakForce(500.0f);
  Steps(10);
  EXPECT_EQ(strong->GetComponent<ConfigurableJoint>(), holds);
  EXPECT_NEAR(strong->transform()->position().y, 5.0f, 0.01f);
}

TEST_F(JointTest, AJointWithoutABodyOnItsObjectDoesNothing) {
  GameObject* go = GameObject::Create("mount");
  auto* joint = go->AddComponent<ConfigurableJoint>();
  Steps(3);
  EXPECT_EQ(joint->connectedBody(), nullptr);
  // The body arrives after the joint has already been ticked; free fall over the next 0.4 s would
  // be about 0.8 m, so staying at 0 shows the joint took hold.
  auto* rb = go->AddComponent<Rigidbody>();
  SetAll(*joint, Motion::Locked, Motion::Locked);
  Steps(20);
  EXPECT_NEAR(rb->transform()->position().y, 0.0f, 0.01f);
}

}  // namespace
}  // namespace tarn::engine
