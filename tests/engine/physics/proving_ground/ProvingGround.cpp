/*
 * Sets up a ground and a car in the current application, then ticks it one fixed step at a time
 * and records the body's state after each tick. Construction settles the wheel list first, because
 * the wheel nodes and the driver component are both built from it and matched by index. From then
 * on the public controls steer the car through that component. Speed, local velocity and up read
 * the live body, while the mean accelerations read the trace and so need steps to have run.
 */
#include "ProvingGround.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tarn::test::proving_ground {
namespace {

using engine::GameObject;
using engine::WheelCollider;

// Turns the scenario's controls into wheel inputs and the push, every fixed step.
class Driver final : public engine::Component {
 public:
  // Holds references into the ProvingGround, so a change to its controls takes effect at the next
  // fixed step. That object must outlive any ticking of the car.
  Driver(const Controls& controls, const std::vector<TestCarWheel>& roles,
         const std::vector<WheelCollider*>& wheels)
      : controls_(controls), roles_(roles), wheels_(wheels) {}

  void FixedUpdate() override {
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
      const TestCarWheel& role = roles_[i];
      // Wheels without the role get zero, so all three inputs are rewritten every fixed step and a
      // value set directly on a wheel does not last.
      wheels_[i]->motorTorque = role.drive ? controls_.motor : 0.0f;
      wheels_[i]->brakeTorque = role.brake ? controls_.brake : 0.0f;
      wheels_[i]->steerAngle = role.steer ? controls_.steer : 0.0f;
    }
    if (controls_.push != glm::vec3(0.0f))
      GetComponent<engine::Rigidbody>()->AddForce(controls_.push, engine::ForceMode::Acceleration);
  }

 private:
  const Controls& controls_;
  const std::vector<TestCarWheel>& roles_;
  const std::vector<WheelCollider*>& wheels_;
};

// Center and size are in the object's own frame. The grounds pass center y -1 with height 2, which
// puts the top face through the object's origin.
GameObject* Box(const std::string& name, const glm::vec3& position, const glm::quat& rotation,
                const glm::vec3& center, const glm::vec3& size) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPositionAndRotation(position, rotation);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetCenter(center);
  box->SetSize(size);
  return go;
}

}  // namespace

ProvingGround::ProvingGround(engine::Application& app, const Knobs& knobs) : app_(app), knobs_(knobs) {
  BuildGround();
  BuildCar();
}

void ProvingGround::BuildGround() {
  const glm::quat level = engine::QuaternionIdentity();
  switch (knobs_.ground) {
    case Ground::Flat:
      Box("Ground", {0, 0, 0}, level, {0, -1, 0}, {2000, 2, 2000});
      break;
    // Rise over run becomes an angle: a slope of 1 gives 45 degrees. The box turns about the
    // middle of its top face, so the surface still passes through y = 0 at z = 0.
    case Ground::Slope: {
      // A positive turn about x tips +z down, so uphill toward +z is a negative one.
      const float degrees = std::atan(knobs_.slope) * engine::Rad2Deg;
      Box("Slope", {0, 0, 0}, engine::Euler(-degrees, 0, 0), {0, -1, 0}, {2000, 2, 2000});
      break;
    }
    case Ground::Kerbs:
      Box("Ground", {0, 0, 0}, level, {0, -1, 0}, {2000, 2, 2000});
      // Kerbs stand at z = 10, 18 and so on to 98. Centred at 0.04 with height 0.08, each rests on
      // the ground.
      for (int i = 0; i < 12; ++i)
        Box("Kerb", {0, 0.04f, 10.0f + 8.0f * i}, level, {0, 0, 0}, {30, 0.08f, 0.5f});
      break;
    case Ground::Wall: {
      Box("Ground", {0, 0, 0}, level, {0, -1, 0}, {2000, 2, 2000});
      Box("Wall", {0, 1.5f, 30.0f}, level, {0, 0, 0}, {30, 3, 1});
      GameObject* gate = Box("Gate", {0, 1.5f, 15.0f}, level, {0, 0, 0}, {30, 3, 1});
      gate->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
      break;
    }
  }
}

void ProvingGround::BuildCar() {
  const std::optional<std::string> text = engine::Resources::LoadText("Physics/TestCar");
  if (!text) throw std::runtime_error("assets/Physics/TestCar.json is missing");
  const engine::Json json = engine::JsonUtility::Parse(*text);
  engine::JsonUtility::ReadRecord(json, data_);
  // Only a positive override counts; zero or a negative value keeps the record's mass.
  if (knobs_.bodyMass > 0.0f) data_.mass = knobs_.bodyMass;
  ArrangeAxles();

  glm::quat rotation = engine::Euler(0.0f, knobs_.heading, knobs_.upsideDown ? 180.0f : 0.0f);
  car_ = GameObject::Create(data_.name);
  car_->transform()->SetPositionAndRotation(knobs_.position, rotation);
  auto* chassis = car_->AddComponent<engine::BoxCollider>();
  chassis->SetCenter(data_.bodyCenter);
  chassis->SetSize(data_.bodySize);
  body_ = car_->AddComponent<engine::Rigidbody>();
  body_->SetMass(data_.mass);
  body_->SetDrag(data_.drag);
  body_->SetAngularDrag(data_.angularDrag);
  body_->SetCenterOfMass(data_.centerOfMass);

  for (const TestCarWheel& role : data_.wheels) {
    GameObject* node = GameObject::Create(role.name);
    node->transform()->SetParent(car_->transform(), false);
    node->transform()->SetLocalPosition(role.position);
    auto* wheel = node->AddComponent<WheelCollider>();
    // The overrides below must follow this read, or a value in the record would replace them.
    engine::JsonUtility::ReadRecord(json.at("wheel"), *wheel);
    if (knobs_.wheelMass > 0.0f) wheel->mass = knobs_.wheelMass;
    if (knobs_.wheelRadius > 0.0f) wheel->radius = knobs_.wheelRadius;
    if (knobs_.suspensionDistance > 0.0f) wheel->suspensionDistance = knobs_.suspensionDistance;
    if (knobs_.stiffness > 0.0f) {
      wheel->forwardFriction.stiffness = knobs_.stiffness;
      wheel->sidewaysFriction.stiffness = knobs_.stiffness;
    }
    // Same order as data_.wheels, which the driver relies on to pair wheel i with role i.
    wheels_.push_back(wheel);
  }
  car_->AddComponent<Driver>(controls, data_.wheels, wheels_);
  // Any nonzero speed counts, so a negative one starts the car backward. Only the body gets it; no
  // wheel spin is set here.
  if (knobs_.speed != 0.0f) body_->SetVelocity(rotation * glm::vec3(0.0f, 0.0f, knobs_.speed));
}

// The data has a front and a rear pair; more axles go evenly between them, braked
// like the rear, and the rearmost `drivenAxles` drive.
void ProvingGround::ArrangeAxles() {
  // With any other wheel count the record is left as it is, and neither axle knob has an effect.
  if (data_.wheels.size() != 4) return;
  const TestCarWheel frontLeft = data_.wheels[0], frontRight = data_.wheels[1];
  const TestCarWheel rearLeft = data_.wheels[2], rearRight = data_.wheels[3];
  const int axles = std::clamp(knobs_.axles, 2, 4);
  std::vector<TestCarWheel> wheels = {frontLeft, frontRight};
  for (int a = 1; a < axles - 1; ++a) {
    // Four axles give t = 1/3 and 2/3; with the front at z = 1.5 and the rear at -1.5, the middle
    // ones land at 0.5 and -0.5.
    const float t = static_cast<float>(a) / static_cast<float>(axles - 1);
    for (TestCarWheel w : {rearLeft, rearRight}) {
      w.name = "Middle" + std::to_string(a) + (w.position.x < 0.0f ? "Left" : "Right");
      w.position.z = frontLeft.position.z + (rearLeft.position.z - frontLeft.position.z) * t;
      wheels.push_back(w);
    }
  }
  wheels.push_back(rearLeft);
  wheels.push_back(rearRight);
  // Replaces the record's drive flags, even for two axles. Wheels i and i + 1 of a pair share axle
  // i / 2: with 4 axles and 1 driven, the threshold is 3, so wheels 6 and 7 drive.
  for (std::size_t i = 0; i < wheels.size(); ++i)
    wheels[i].drive = static_cast<int>(i / 2) >= axles - std::clamp(knobs_.drivenAxles, 0, axles);
  data_.wheels = wheels;
}

void ProvingGround::Steps(int count) {
  for (int i = 0; i < count; ++i) {
    app_.Tick(kStep);
    Sample s{body_->position(), body_->rotation(), body_->velocity(), body_->angularVelocity(), 0.0f};
    // The body's energy with its inertia in world axes, plus the wheels' spin.
    const glm::quat axes = s.rotation * body_->inertiaTensorRotation();
    // In the principal axes the inertia is diagonal, so the component-wise product below gives the
    // full rotational energy.
    const glm::vec3 w = glm::inverse(axes) * s.angularVelocity;
    const glm::vec3 moments = body_->inertiaTensor();
    const glm::vec3 com = body_->worldCenterOfMass();
    s.energy = 0.5f * body_->mass() * glm::dot(s.velocity, s.velocity) + 0.5f * glm::dot(moments * w, w) +
               body_->mass() * 9.81f * com.y;
    for (const WheelCollider* wheel : wheels_) {
      const float omega = wheel->rpm() * 2.0f * engine::PI / 60.0f;
      s.energy += 0.25f * wheel->mass * wheel->radius * wheel->radius * omega * omega;
    }
    trace_.push_back(s);
  }
}

float ProvingGround::Speed() const { return glm::length(body_->velocity()); }

glm::vec3 ProvingGround::LocalVelocity() const { return glm::inverse(body_->rotation()) * body_->velocity(); }

glm::vec3 ProvingGround::Up() const { return body_->rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

glm::vec3 ProvingGround::MeanAcceleration(float seconds) const {
  // n steps need n + 1 samples, so a short trace shortens the window. The cast comes before the
  // subtraction, so an empty trace gives -1 and not a wrapped size.
  const int n = std::min(StepsIn(seconds), static_cast<int>(trace_.size()) - 1);
  if (n <= 0) return glm::vec3(0.0f);
  const Sample& last = trace_.back();
  const Sample& first = trace_[trace_.size() - 1 - static_cast<std::size_t>(n)];
  return (last.velocity - first.velocity) / (static_cast<float>(n) * kStep);
}

// On a steady circle at 10 m/s and 0.5 rad/s, the world mean over a full turn is near zero, while
// this keeps a lateral 5 m/s².
glm::vec3 ProvingGround::MeanLocalAcceleration(float seconds) const {
  // Each step's change of velocity seen in that step's frame, so a turning car's
  // centripetal acceleration reads as lateral.
  const int n = std::min(StepsIn(seconds), static_cast<int>(trace_.size()) - 1);
  if (n <= 0) return glm::vec3(0.0f);
  glm::vec3 sum(0.0f);
  // n is at most the sample count less one, so i starts at 1 or later and i - 1 is valid.
  for (std::size_t i = trace_.size() - static_cast<std::size_t>(n); i < trace_.size(); ++i) {
    const glm::vec3 dv = trace_[i].velocity - trace_[i - 1].velocity;
    sum += glm::inverse(trace_[i].rotation) * dv;
  }
  return sum / (static_cast<float>(n) * kStep);
}

// Reads the first wheel alone, which stands for the rest because BuildCar gives them all the same
// record and overrides.
float ProvingGround::Mu() const {
  const WheelCollider& w = *wheels_.front();
  return std::max(w.forwardFriction.Peak() * w.forwardFriction.stiffness,
                  w.sidewaysFriction.Peak() * w.sidewaysFriction.stiffness);
}

}  // namespace tarn::test::proving_ground
