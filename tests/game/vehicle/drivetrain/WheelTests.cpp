/*
 * Checks a car's wheel component from request to result: torque, brake and handbrake requests pile
 * up on the wheel, a physics step trims them and hands them to the engine's collider, and the
 * tests read them back there. Ground friction, flat tyres, steering, camber, the visible model and
 * the skid sound are followed the same way. Tests drive either one wheel through its own
 * FixedUpdate or the whole scene through Step. Where a test needs its own ground table, it
 * registers it before building the car. The last part covers the factory that makes the sound
 * emitters the wheels use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

// Tight absolute tolerance for values around 1; torques in the hundreds and angles are compared
// with wider ones.
constexpr float kTol = 1e-5f;

// A car without drivetrain or input stage, so the only requests are the test's own.
class WheelTest : public test::VehicleFixture {
 protected:
  WheelTest() { UseNeutralSettings(); }

  TestCar BareCar(glm::vec3 at = {0, 0, 0}) {
    TestCarShape shape;
    shape.position = at;
    shape.drivetrain = false;
    shape.input = false;
    return BuildTestCar(nullptr, shape);
  }
  // A table of one ground (the default) with these values.
  static Kestro_GroundMaterials& UseGround(GroundMaterialFrictions ground) {
    // The parameter is taken by value and moved into the table, so callers can still read their
    // own copy afterwards, as the skid sound test does. The local pointer ends with this function,
    // so the returned reference is good only while the registration keeps the table alive.
    auto table = std::make_shared<Kestro_GroundMaterials>();
    table->frictions.push_back(std::move(ground));
    engine::Resources::Register<Kestro_GroundMaterials>(Kestro_GroundMaterials::ResourcePath, table);
    return *table;
  }
};

// ---- torque cuts ----

TEST(WheelTorqueCuts, CutsOnlyTakeTorqueAway) {
  // One row per rule. The slips may have either sign; forward is the drive direction handed to the
  // cut, which is separate from the sign of the torque.
  struct Case {
    const char* name;
    float torque, esp, tcs, slipSide, slipForward;
    bool forward;
    float expected;
  };
  // A cut removes the product of its strength and the size of the slip: strength 0.5 at slip -0.4
  // takes 0.2 of 300 and leaves 240. Strength 1 at slip 3 would take three times the torque, so
  // the result stops at 0 instead of changing sign. With both cuts at 0.5 and slips of 0.4 the
  // factors multiply, 300 * 0.8 * 0.8 = 192.
  const Case cases[] = {
      {"no cut passes forward torque", 300, 0, 0, 0.9f, 0.9f, true, 300},
      {"no cut passes reverse torque", -300, 0, 0, 0.9f, 0.9f, false, -300},
      {"ESP scales by sideways slip", 300, 0.5f, 0, -0.4f, 0, true, 240},
      {"ESP never makes forward torque negative", 300, 1, 0, 3.0f, 0, true, 0},
      {"ESP takes all of a reverse torque", -300, 0.5f, 0, 0.4f, 0, true, 0},
      {"ESP with a small negative torque yields 0", -0.5f, 1, 0, 0.4f, 0, true, 0},
      {"TCS forwards scales by forward slip", 300, 0, 0.5f, 0, -0.4f, true, 240},
      {"TCS backwards shrinks a reverse torque", -300, 0, 0.5f, 0, 0.4f, false, -240},
      {"TCS backwards never makes reverse torque positive", -300, 0, 1, 0, 3.0f, false, 0},
      {"TCS forwards on a reverse torque leaves 0", -300, 0, 0.5f, 0, 0.4f, true, 0},
      {"a torque just below -1 is reverse", -1.5f, 0, 0, 0, 0, true, -1.5f},
      {"a torque between -1 and 0 is dropped", -0.5f, 0, 0, 0, 0, true, 0},
      {"both cuts compound", 300, 0.5f, 0.5f, 0.4f, 0.4f, true, 300 * 0.8f * 0.8f},
  };
  for (const Case& c : cases) {
    // The row's name is printed on failure, since the loop would otherwise not show which rule
    // broke.
    EXPECT_NEAR(
        Kestro_WheelCollider::CutMotorTorque(c.torque, c.esp, c.tcs, c.slipSide, c.slipForward, c.forward),
        c.expected, 1e-3f)
        << c.name;
  }
}

// The cut is the share of brake torque removed: 0.25 of 1000 leaves 750. A cut of 1.5 would leave
// -500 and is held at 0, and so is a request that is negative to begin with.
TEST(WheelTorqueCuts, AbsCutNeverLeavesANegativeBrake) {
  EXPECT_FLOAT_EQ(Kestro_WheelCollider::CutBrakeTorque(1000, 0), 1000);
  EXPECT_FLOAT_EQ(Kestro_WheelCollider::CutBrakeTorque(1000, 0.25f), 750);
  EXPECT_FLOAT_EQ(Kestro_WheelCollider::CutBrakeTorque(1000, 1.5f), 0);
  EXPECT_FLOAT_EQ(Kestro_WheelCollider::CutBrakeTorque(-50, 0), 0);
}

TEST_F(WheelTest, StepHandsRequestsToTheColliderOnceAndClearsThem) {
  TestCar car = BareCar();
  Step(5);
  // Index 2 is used for the wheel and its collider alike; both arrays run in the same order.
  Kestro_WheelCollider* wheel = car.wheels[2];
  wheel->AddMotorTorque(200);
  wheel->AddMotorTorque(100);
  wheel->AddBrakeTorque(400);
  // Written by hand so the cut has a known slip to work on. The step has to use this value for the
  // cut before refreshing it from the ground, or the expected torque would not come out.
  wheel->wheelSlipAmountSideways = 0.5f;
  wheel->CutTractionESP(1.0f);
  wheel->CutBrakeABS(0.5f);
  // Called directly, so just this wheel's step runs and no physics step comes between request and
  // check. The motor requests add up to 300 and lose 1.0 * 0.5 of that, leaving 150; the brake
  // request of 400 is halved by the ABS cut.
  wheel->FixedUpdate();
  EXPECT_FLOAT_EQ(car.colliders[2]->motorTorque, 150);
  EXPECT_FLOAT_EQ(car.colliders[2]->brakeTorque, 200);
  EXPECT_EQ(wheel->motorTorque, 0);
  EXPECT_EQ(wheel->brakeTorque, 0);
  EXPECT_EQ(wheel->cutTractionESP, 0);
  EXPECT_EQ(wheel->cutBrakeABS, 0);
  // With no new request the collider must be given zeros. If the step skipped empty requests, the
  // collider would keep pulling with the old 150.
  wheel->FixedUpdate();
  EXPECT_EQ(car.colliders[2]->motorTorque, 0);
  EXPECT_EQ(car.colliders[2]->brakeTorque, 0);
}

TEST_F(WheelTest, DisabledColliderIgnoresRequestsAndSteps) {
  TestCar car = BareCar();
  Step(2);
  Kestro_WheelCollider* wheel = car.wheels[0];
  // It is the engine's collider that is switched off here, not the wheel component; the wheel has
  // to check it before taking a request.
  car.colliders[0]->SetEnabled(false);
  wheel->AddMotorTorque(100);
  wheel->AddBrakeTorque(100);
  wheel->AddHandbrakeTorque(100);
  wheel->CutTractionTCS(1);
  wheel->ApplySteering(20);
  EXPECT_EQ(wheel->motorTorque, 0);
  EXPECT_EQ(wheel->brakeTorque, 0);
  EXPECT_EQ(wheel->handbrakeInput, 0);
  EXPECT_EQ(wheel->cutTractionTCS, 0);
  EXPECT_EQ(car.colliders[0]->steerAngle, 0);
  wheel->Deflate();
  EXPECT_FALSE(wheel->deflated);
  // Written straight into the field because AddMotorTorque refuses it now. A step that ran would
  // clear it to 0, so the 50 that is left proves the step returned early.
  wheel->motorTorque = 50;
  Step();
  EXPECT_EQ(wheel->motorTorque, 50) << "a disabled wheel's step does nothing";
}

// ---- handbrake and ground frictions ----

TEST_F(WheelTest, TwoHandbrakeRequestsFollowTheShareRule) {
  GroundMaterialFrictions ground;
  ground.sidewaysStiffness = 1.0f;
  UseGround(ground);
  TestCar car = BareCar();
  Step(10);
  Kestro_WheelCollider* wheel = car.wheels[2];
  // The handbrake effect is looked up through the axle, so the test first makes sure this wheel
  // found the rear one.
  ASSERT_EQ(wheel->connectedAxle.Get(), car.rear);
  // Two requests of 600 leave an input of 1.2, so each counted 0.6 and the sum is not held to 1.
  // The limit applies to a single request, which the 5000 at the end shows.
  wheel->AddHandbrakeTorque(600);
  wheel->AddHandbrakeTorque(600);
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 1200);
  EXPECT_FLOAT_EQ(wheel->handbrakeInput, 1.2f);
  wheel->FixedUpdate();
  EXPECT_FLOAT_EQ(car.colliders[2]->brakeTorque, 1200);
  // A fifth of the handbrake input is taken off the sideways stiffness: 1 - 1.2 / 5 = 0.76. The
  // input is cleared with the step, so the next one restores full grip.
  EXPECT_NEAR(car.colliders[2]->sidewaysFriction.stiffness, 1.0f - 1.2f / 5.0f, kTol);
  EXPECT_EQ(wheel->handbrakeInput, 0);
  wheel->FixedUpdate();
  EXPECT_NEAR(car.colliders[2]->sidewaysFriction.stiffness, 1.0f, kTol) << "only for that step";
  // One request counts at most a full share.
  wheel->AddHandbrakeTorque(5000);
  EXPECT_FLOAT_EQ(wheel->handbrakeInput, 1.0f);
}

// Sideways stiffness is a product of ground, axle and tyre factors, while the forward one leaves
// the axle out. With 0.7 forward and 0.6 sideways the collider gets 0.7 and 0.3, and after the
// tyre goes flat 0.35 and 0.15.
TEST_F(WheelTest, GroundValuesReachTheColliderWithAxleAndFlatTyreCorrections) {
  GroundMaterialFrictions ground;
  ground.forwardStiffness = 0.7f;
  ground.sidewaysStiffness = 0.6f;
  ground.damp = 1.5f;
  UseGround(ground);
  TestCar car = BareCar();
  car.rear->tractionHelpedSidewaysStiffness = 0.5f;
  Step(3);
  // Wheel 3 sits on the rear axle, the one whose helper factor was changed. The pointer stays in
  // use across both steps, so it shows the collider's current curves each time.
  const engine::WheelCollider* c = car.colliders[3];
  EXPECT_NEAR(c->forwardFriction.stiffness, 0.7f, kTol);
  EXPECT_NEAR(c->sidewaysFriction.stiffness, 0.6f * 0.5f, kTol);
  EXPECT_FLOAT_EQ(c->wheelDampingRate, 1.5f);

  car.wheels[3]->Deflate();
  Step();
  EXPECT_NEAR(c->forwardFriction.stiffness, 0.7f * 0.5f, kTol);
  EXPECT_NEAR(c->sidewaysFriction.stiffness, 0.6f * 0.5f * 0.5f, kTol);
}

TEST_F(WheelTest, PresetCurvesKeepTheirShapeAndTakeTheGroundsStiffness) {
  GroundMaterialFrictions ground;
  ground.forwardStiffness = 0.8f;
  UseGround(ground);
  TestCar car = BareCar();
  // The four arguments fill the curve's two slip and value pairs in order; the stiffness is left
  // at 0 until a step fills it in from the ground.
  car.wheels[0]->SetFrictionCurvesForward(0.3f, 1.2f, 0.9f, 0.7f);
  EXPECT_EQ(car.wheels[0]->forwardFrictionCurve.stiffness, 0) << "set by the ground every step";
  Step();
  const engine::WheelFrictionCurve& applied = car.colliders[0]->forwardFriction;
  EXPECT_EQ(applied, (engine::WheelFrictionCurve{0.3f, 1.2f, 0.9f, 0.7f, 0.8f}));
  // The preset is also kept in the _Def curve, the reference that drift mode starts from.
  EXPECT_EQ(car.wheels[0]->forwardFrictionCurve_Def.extremumValue, 1.2f);
}

TEST_F(WheelTest, AirborneWheelReportsDefaultGroundAndItsSlipsDecay) {
  auto grass = engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Grass");
  ASSERT_NE(grass, nullptr);
  // The ground entry is picked by the material on the collider under the wheel, so changing the
  // shared material is enough to move groundIndex from the default 0 to the grass entry.
  engine::GameObject::Find("Ground")->GetComponent<engine::Collider>()->SetSharedMaterial(grass);
  TestCar car = BareCar();
  Step(20);
  Kestro_WheelCollider* wheel = car.wheels[1];
  ASSERT_TRUE(wheel->isGrounded);
  EXPECT_EQ(wheel->groundIndex, 2);

  // Without gravity the car stays at height 20 for the rest of the test and cannot regain contact.
  car.body->SetUseGravity(false);
  car.body->SetPosition({0, 20, 0});
  car.body->SetVelocity({0, 0, 0});
  Step();  // the collider finds no ground in this step
  // Known starting slips, set only after the contact is gone, so the next step does nothing to
  // them but one decay. Each loses 10 * 0.02 = 0.2 of itself: 0.5 becomes 0.4, -0.4 becomes -0.32
  // and 0.3 becomes 0.24, so both signs move toward 0.
  wheel->totalSlip = 0.5f;
  wheel->wheelSlipAmountForward = -0.4f;
  wheel->wheelSlipAmountSideways = 0.3f;
  Step();
  EXPECT_FALSE(wheel->isGrounded);
  EXPECT_EQ(wheel->groundIndex, 0);
  EXPECT_EQ(wheel->wheelHit.collider(), nullptr);
  EXPECT_NEAR(wheel->totalSlip, 0.5f * 0.8f, kTol) << "10 per second at a 0.02 s step";
  EXPECT_NEAR(wheel->wheelSlipAmountForward, -0.4f * 0.8f, kTol);
  EXPECT_NEAR(wheel->wheelSlipAmountSideways, 0.3f * 0.8f, kTol);
  EXPECT_EQ(wheel->oldForce, 0);
  EXPECT_LT(wheel->bumpForce, 0) << "the load just went away";
}

TEST_F(WheelTest, DriftModeBoundsTheCurvesBySlideAndAxle) {
  TestCar car = BareCar({50, 0, 50});
  Step(20);
  for (Kestro_WheelCollider* w : car.wheels) {
    w->driftMode = true;
    // The second and fourth arguments, the peak and the tail value, are what drift mode changes;
    // the checks below compare against these 1.0 and 0.8.
    w->SetFrictionCurvesForward(0.3f, 1.0f, 0.8f, 0.9f);
    w->SetFrictionCurvesSideways(0.2f, 1.0f, 0.5f, 0.8f);
  }
  Step();
  // At rest the reference values pass, inside the bounds.
  EXPECT_NEAR(car.colliders[2]->forwardFriction.extremumValue, 1.0f, 0.01f);
  EXPECT_NEAR(car.colliders[2]->sidewaysFriction.asymptoteValue, 0.8f, 0.01f);

  // The car faces along z, so a velocity along x is pure sideways sliding. Three steps are enough
  // to carry sqrVel past 1, where the curves have run into their lower bounds.
  car.body->SetVelocity({15, 0, 0});  // a hard slide: sqrVel heads for 4.5
  Step(3);
  EXPECT_GT(car.wheels[2]->sqrVel, 1.0f);
  // Compared almost exactly because these are clamped bounds, not points on a blend. The forward
  // peak falls from 1.0 to 0.95 at the rear and to half of that at the front, whereas the sideways
  // bound of 0.5 is the same for both axles.
  EXPECT_FLOAT_EQ(car.colliders[2]->forwardFriction.extremumValue, 0.95f) << "rear lower bound";
  EXPECT_FLOAT_EQ(car.colliders[0]->forwardFriction.extremumValue, 0.475f) << "front lower bound is halved";
  EXPECT_FLOAT_EQ(car.colliders[0]->sidewaysFriction.extremumValue, 0.5f);
  EXPECT_FLOAT_EQ(car.colliders[3]->sidewaysFriction.asymptoteValue, 0.5f);
}

// ---- steering, camber, flat tyres ----

TEST_F(WheelTest, SteeringTurnsTheInsideWheelFurther) {
  TestCar car = BareCar();
  Step();
  // Steer angle per degree asked for, about 0.921 for the wheel on the outside of the bend and
  // 1.153 for the one on the inside. Asking for 10 gives 9.21 and 11.53.
  const float outside = 0.017453292f * 2.55f * 20.695452f;
  const float inside = 0.017453292f * 2.55f * 25.906507f;
  struct Case {
    float angle, left, right;
  };
  // A positive angle steers to the right, which makes the right wheel the inside one; a negative
  // angle swaps the roles. Zero must leave both wheels straight.
  for (const Case& c :
       {Case{10, 10 * outside, 10 * inside}, Case{-10, -10 * inside, -10 * outside}, Case{0, 0, 0}}) {
    car.wheels[0]->ApplySteering(c.angle);
    car.wheels[1]->ApplySteering(c.angle);
    EXPECT_NEAR(car.colliders[0]->steerAngle, c.left, 1e-4f) << c.angle;
    EXPECT_NEAR(car.colliders[1]->steerAngle, c.right, 1e-4f) << c.angle;
  }
  EXPECT_NEAR(10 * outside, 9.21f, 0.01f);
  // Both wheels get the same setting, and the sign is turned for the left one so that the tilt
  // mirrors across the car.
  car.wheels[0]->camber = car.wheels[1]->camber = 3.0f;
  EXPECT_EQ(car.wheels[0]->GetCamberAngle(), -3.0f);
  EXPECT_EQ(car.wheels[1]->GetCamberAngle(), 3.0f);
}

TEST_F(WheelTest, DeflateAndInflateChangeTheRadiusOnceAndTellTheCar) {
  TestCar car = BareCar();
  // The bare car is given a sound component by hand, and the controller must be told of it, since
  // the wheel's tyre sounds reach it through the car.
  auto* audio = car.root->AddComponent<Kestro_Audio>();
  audio->wheelDeflateSound.audioClips = engine::AudioClip::Create("Deflate", 44100, 2, 44100);
  audio->wheelInflateSound.audioClips = engine::AudioClip::Create("Inflate", 44100, 2, 44100);
  car.controller->Audio(audio);
  Step(5);
  // Counts the sounds started so far. The clips last one second and no step runs after the first
  // tyre change, so no emitter has gone by the time it is counted.
  auto played = [&](const char* name) {
    std::size_t n = 0;
    for (engine::Transform* t : car.root->transform()->Find(Kestro_AudioSource::ContainerName)->children())
      n += t->gameObject()->name() == name ? 1 : 0;
    return n;
  };
  Kestro_WheelCollider* wheel = car.wheels[1];
  // Read before the first change, because every later expectation is a multiple of the original
  // radius.
  const float radius = car.colliders[1]->radius;

  wheel->SetEnabled(false);
  wheel->Deflate();
  EXPECT_FALSE(wheel->deflated) << "a disabled wheel keeps its tyre";
  wheel->SetEnabled(true);

  wheel->Inflate();
  EXPECT_EQ(played(Kestro_Audio::InflateName), 0u) << "never deflated: nothing to do";
  // The -1 means that no original radius has been saved yet; the first real deflation fills it in.
  EXPECT_EQ(wheel->defRadius, -1);

  wheel->Deflate();
  EXPECT_TRUE(wheel->deflated);
  EXPECT_FLOAT_EQ(wheel->defRadius, radius);
  EXPECT_FLOAT_EQ(car.colliders[1]->radius, radius * 0.8f);
  // Without the guard a second call would shrink the radius to 0.64 of the original and start a
  // second sound.
  wheel->Deflate();
  EXPECT_FLOAT_EQ(car.colliders[1]->radius, radius * 0.8f) << "a flat tyre does not deflate again";
  EXPECT_EQ(played(Kestro_Audio::DeflateName), 1u);

  // Inflating puts the saved radius back instead of dividing by 0.8, so repeated changes cannot
  // drift.
  wheel->Inflate();
  EXPECT_FALSE(wheel->deflated);
  EXPECT_FLOAT_EQ(car.colliders[1]->radius, radius);
  EXPECT_EQ(played(Kestro_Audio::InflateName), 1u);
}

// ---- the visible model ----

class ModelListener : public engine::Component, public IKestro_WheelModel {
 public:
  // Counted rather than flagged, so the test can tell exactly one notification from several.
  void OnWheelPivotCreated() override { ++calls; }
  int calls = 0;
};

TEST_F(WheelTest, ModelIsWrappedInAPivotAndFollowsTheWheel) {
  engine::GameObject* root = engine::GameObject::Create("Car");
  // Kept inactive while it is put together, so the wheels start up with their model and offset
  // already set. The pivots are checked right after activation, before any step.
  root->SetActive(false);
  root->transform()->SetPosition({0, 0.6f, 0});
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetMass(1000);
  // With no gravity and no ground contact needed, the body hangs still and only the wheel code
  // moves the models.
  body->SetUseGravity(false);
  root->AddComponent<Kestro_CarController>()->canControl = false;
  Kestro_WheelCollider* wheels[2];
  ModelListener* listeners[2];
  engine::GameObject* models[2];
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -0.8f : 0.8f;
    engine::GameObject* node = engine::GameObject::Create(i == 0 ? "Wheel_L" : "Wheel_R");
    node->transform()->SetParent(root->transform(), false);
    node->transform()->SetLocalPosition({x, 0, 1});
    node->AddComponent<engine::WheelCollider>()->radius = 0.3f;
    models[i] = engine::GameObject::Create(i == 0 ? "Model_L" : "Model_R");
    models[i]->transform()->SetParent(root->transform(), false);
    models[i]->transform()->SetLocalPosition({x, 0, 1});
    listeners[i] = models[i]->AddComponent<ModelListener>();
    wheels[i] = node->AddComponent<Kestro_WheelCollider>();
    wheels[i]->wheelModel = models[i]->transform();
    wheels[i]->offset = 0.1f;
  }
  root->SetActive(true);
  for (int i = 0; i < 2; ++i) {
    // After start-up wheelModel no longer points at the model but at the new pivot. The chain is
    // car, pivot, model, so turning the pivot turns the model without touching its own local pose.
    engine::Transform* pivot = wheels[i]->wheelModel.Get();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->gameObject()->name(), std::string("Pivot_") + models[i]->name());
    EXPECT_EQ(models[i]->transform()->parent(), pivot);
    EXPECT_EQ(pivot->parent(), root->transform());
    EXPECT_EQ(listeners[i]->calls, 1);
  }
  Step();
  for (int i = 0; i < 2; ++i) {
    glm::vec3 centre;
    glm::quat pose;
    wheels[i]->WheelCollider()->GetWorldPose(centre, pose);
    const glm::vec3 model = wheels[i]->wheelModel->position();
    // The offset of 0.1 moves the model from 0.8 to 0.7 on either side. The sign of x differs
    // between left and right, hence the absolute value.
    EXPECT_NEAR(std::abs(model.x), 0.7f, 1e-4f) << "moved toward the centre line";
    EXPECT_NEAR(model.y, centre.y, 1e-4f);
  }
  // Set on the collider itself, past ApplySteering, so the model must show these 30 degrees
  // unchanged by the inside and outside factors.
  wheels[1]->WheelCollider()->steerAngle = 30.0f;
  Step();
  // The height is dropped before measuring, so only the turn about the vertical axis counts and no
  // tilt can disturb it.
  const glm::vec3 forward = wheels[1]->wheelModel->rotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(engine::SignedAngle({0, 0, 1}, {forward.x, 0, forward.z}, {0, 1, 0}), 30.0f, 0.5f);

  // Camber tilts both wheels' tops the same way relative to the car: mirrored in world space.
  wheels[1]->WheelCollider()->steerAngle = 0.0f;
  wheels[0]->camber = wheels[1]->camber = 5.0f;
  Step();
  // The wheel's own x axis is its axle. Tilted by 5 degrees its end rises or falls by sin(5
  // degrees), about 0.087, and the two sides must have opposite signs.
  const glm::vec3 axleLeft = wheels[0]->wheelModel->rotation() * glm::vec3(1, 0, 0);
  const glm::vec3 axleRight = wheels[1]->wheelModel->rotation() * glm::vec3(1, 0, 0);
  EXPECT_NEAR(std::abs(axleRight.y), std::sin(glm::radians(5.0f)), 1e-3f);
  EXPECT_NEAR(axleLeft.y, -axleRight.y, 1e-4f) << "negated for the left wheel";
}

TEST_F(WheelTest, AligningMovesTheWheelNodeOntoItsModel) {
  TestCar car = BareCar();
  Kestro_WheelCollider* wheel = car.wheels[0];
  // The model is not attached to the car, so a match shows that the wheel takes over the world
  // position and not a local one.
  engine::GameObject* model = engine::GameObject::Create("Model");
  model->transform()->SetPosition({4, 1, 7});
  wheel->AlignWheel();  // no model yet: stays
  EXPECT_NE(wheel->transform()->position(), glm::vec3(4, 1, 7));
  wheel->wheelModel = model->transform();
  wheel->AlignWheel();
  EXPECT_NEAR(glm::distance(wheel->transform()->position(), glm::vec3(4, 1, 7)), 0, 1e-5f);
  wheel->AlignWheelNew();  // a model without renderers is centred on its origin
  EXPECT_NEAR(glm::distance(wheel->transform()->position(), glm::vec3(4, 1, 7)), 0, 1e-5f);
}

// ---- the audio emitter factory and the skid emitter ----

TEST_F(WheelTest, NewAudioSourceMakesAnEmitterUnderTheOwnersContainer) {
  engine::GameObject* owner = engine::GameObject::Create("Car");
  owner->transform()->SetPositionAndRotation({3, 1, 2}, engine::Euler(0, 90, 0));
  auto clip = engine::AudioClip::Create("Horn", 44100 * 2, 2, 44100);
  // After the name come the near and far distance, the volume and the clip, then three switches:
  // loop, play at once, and destroy after playing.
  engine::AudioSource* a =
      Kestro_AudioSource::NewAudioSource(owner, "Horn", 5, 50, 0.7f, clip, true, true, false);
  engine::AudioSource* b =
      Kestro_AudioSource::NewAudioSource(owner, "Flat", 0, 0, 0.2f, nullptr, false, false, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  engine::Transform* container = owner->transform()->Find(Kestro_AudioSource::ContainerName);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->childCount(), 2u) << "one container for every emitter";
  EXPECT_EQ(a->transform()->parent(), container);
  EXPECT_EQ(a->gameObject()->name(), "Horn");
  // The emitter sits at its owner's place even though the owner is moved and rotated, because
  // container and emitter add no offset of their own.
  EXPECT_NEAR(glm::distance(a->transform()->position(), glm::vec3(3, 1, 2)), 0, 1e-5f);
  EXPECT_EQ(a->minDistance(), 5);
  EXPECT_EQ(a->maxDistance(), 50);
  EXPECT_FLOAT_EQ(a->volume(), 0.7f);
  EXPECT_EQ(a->clip(), clip);
  EXPECT_TRUE(a->loop());
  EXPECT_FLOAT_EQ(a->dopplerLevel(), 0.5f);
  EXPECT_EQ(a->spatialBlend(), 1.0f);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(b->spatialBlend(), 0.0f) << "both distances 0: flat";
  EXPECT_FALSE(b->isPlaying());
  EXPECT_FALSE(b->playOnAwake());
  EXPECT_EQ(Kestro_AudioSource::NewAudioSource(nullptr, "x", 1, 2, 1, nullptr, false, false, false), nullptr);
}

TEST_F(WheelTest, OneShotEmittersDestroyThemselvesAfterTheirClip) {
  engine::GameObject* owner = engine::GameObject::Create("Car");
  auto mixer = engine::AudioMixer::Create("Vehicle");
  auto group = mixer->AddGroup("SFX");
  auto clip = engine::AudioClip::Create("Crash", 44100 / 2, 2, 44100);  // 0.5 s
  // A Ref reads as empty once its object is destroyed, so it can be tested later where a plain
  // pointer would dangle. This call also uses the overload that takes a mixer group first.
  engine::Ref<engine::AudioSource> crash =
      Kestro_AudioSource::NewAudioSource(group, owner, "Crash", 10, 100, 1, clip, false, true, true);
  engine::Ref<engine::AudioSource> silent =
      Kestro_AudioSource::NewAudioSource(owner, "Silent", 1, 10, 1, nullptr, false, true, true);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->outputAudioMixerGroup(), group);
  Step();
  EXPECT_FALSE(silent) << "no clip: gone at once";
  EXPECT_TRUE(crash);
  // Thirty steps of 0.02 s are 0.6 s, just past the clip's half second.
  Step(30);
  EXPECT_FALSE(crash) << "gone once the clip has played";
}

TEST_F(WheelTest, EveryWheelGetsASilentLoopingSkidEmitterOnTheCar) {
  TestCar car = BareCar();
  engine::Transform* container = car.root->transform()->Find(Kestro_AudioSource::ContainerName);
  ASSERT_NE(container, nullptr);
  // Four wheels share one container on the car, one emitter each.
  EXPECT_EQ(container->childCount(), 4u);
  for (Kestro_WheelCollider* wheel : car.wheels) {
    engine::AudioSource* source = wheel->skidAudioSource.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->gameObject()->name(), Kestro_WheelCollider::SkidSoundName);
    EXPECT_EQ(source->transform()->parent(), container);
    EXPECT_EQ(source->volume(), 0);
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->minDistance(), 5);
    EXPECT_EQ(source->maxDistance(), 50);
  }
  // The emitters have no clip yet, and a one-shot emitter without a clip goes at once. Still being
  // there after 60 steps shows they were not made as one-shots.
  Step(60);
  EXPECT_NE(car.wheels[0]->skidAudioSource.Get(), nullptr) << "not destroyed";
}

TEST_F(WheelTest, SkidSoundFollowsTheSlipAboveTheGroundsLimit) {
  GroundMaterialFrictions ground;
  ground.slip = 0.2f;
  ground.volume = 0.8f;
  ground.groundSound = engine::AudioClip::Create("Screech", 44100, 2, 44100);
  UseGround(ground);
  TestCar car = BareCar({50, 0, 50});
  Step(20);
  engine::AudioSource* source = car.wheels[0]->skidAudioSource.Get();
  EXPECT_FALSE(source->isPlaying());

  car.body->SetVelocity({12, 0, 0});
  Step(4);
  Kestro_WheelCollider* wheel = car.wheels[0];
  // The volume formula below holds only above the ground's limit, so the test stops here if the
  // slide did not get that far.
  ASSERT_GT(wheel->totalSlip, ground.slip);
  EXPECT_TRUE(wheel->isSkidding);
  EXPECT_EQ(source->clip(), ground.groundSound);
  EXPECT_TRUE(source->isPlaying());
  // Volume grows with the slip beyond the limit, scaled by the ground's own volume, and pitch
  // drops by a fifth of it. A slip of 0.7 would give 0.8 * 0.5 = 0.4 and a pitch of 0.92.
  const float volume = 0.8f * engine::Clamp01(wheel->totalSlip - 0.2f);
  EXPECT_NEAR(source->volume(), volume, kTol);
  EXPECT_NEAR(source->pitch(), 1.0f - 0.2f * engine::Clamp01(volume), kTol);

  // The spin is stopped as well, since a car still turning would drag its wheels sideways and keep
  // the sound alive.
  car.body->SetVelocity({0, 0, 0});
  car.body->SetAngularVelocity({0, 0, 0});
  Step(60);
  EXPECT_LE(wheel->totalSlip, ground.slip);
  EXPECT_EQ(source->volume(), 0);
  EXPECT_EQ(source->pitch(), 1);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace tarn
