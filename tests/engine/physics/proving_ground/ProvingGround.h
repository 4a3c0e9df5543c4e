#pragma once

// One builder for every wheel scenario: a ground, the test car from
// assets/Physics/TestCar.json with the scenario's knobs turned, a driver that applies
// the controls every fixed step, and a trace of the body's state per step.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace tarn::test::proving_ground {

inline constexpr float kStep = 0.02f;  // the game's fixed step, s

// The whole steps nearest to `seconds`.
inline int StepsIn(float seconds) { return static_cast<int>(std::lround(seconds / kStep)); }

struct TestCarWheel {
  std::string name;
  glm::vec3 position{0.0f};  // the wheel node in the car's frame, m
  bool steer = false;
  bool drive = false;
  bool brake = false;
  TARN_FIELDS(name, position, steer, drive, brake)
};

// The car's record; its "wheel" object is read straight into every WheelCollider.
struct TestCarData {
  std::string name;
  float mass = 1400.0f;                  // kg
  float drag = 0.0f;                     // 1/s
  float angularDrag = 0.05f;             // 1/s
  glm::vec3 centerOfMass{0.0f};          // car frame, m
  glm::vec3 bodyCenter{0.0f};            // chassis box centre, car frame, m
  glm::vec3 bodySize{1.8f, 0.6f, 4.3f};  // chassis box, m
  std::vector<TestCarWheel> wheels;
  TARN_FIELDS(name, mass, drag, angularDrag, centerOfMass, bodyCenter, bodySize, wheels)
};

enum class Ground {
  Flat,   // a 2 km box, top at y = 0
  Slope,  // the same box tilted: uphill toward +z at `slope`
  Kerbs,  // flat, with a kerb across the road every 8 m from z = 10
  Wall,   // flat, with a wall across the road at z = 30 and a trigger box at z = 15
};

// What a scenario turns. Zero overrides keep the car's data.
struct Knobs {
  Ground ground = Ground::Flat;
  float slope = 0.0f;                    // rise over run
  glm::vec3 position{0.0f, 0.6f, 0.0f};  // the car's root at the start (at rest it sits at 0.44)
  float heading = 0.0f;                  // degrees about up
  bool upsideDown = false;
  float speed = 0.0f;  // m/s along the car's forward at the start
  float bodyMass = 0.0f;
  float wheelMass = 0.0f;
  float wheelRadius = 0.0f;
  float stiffness = 0.0f;  // both friction curves
  float suspensionDistance = 0.0f;
  int axles = 2;        // 2 to 4; added axles sit evenly between the front and the rear one
  int drivenAxles = 1;  // counted from the rear
};

// What the driver asks for, applied every fixed step.
struct Controls {
  float motor = 0.0f;    // N·m on each driven wheel
  float brake = 0.0f;    // N·m on each braked wheel
  float steer = 0.0f;    // degrees on the steered wheels, positive right
  glm::vec3 push{0.0f};  // m/s² on the body, world axes
};

// The body after one fixed step.
struct Sample {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
  float energy = 0.0f;  // kinetic (body and wheel spin) and potential, J
};

class ProvingGround {
 public:
  // Builds in the current application (which `app` must be).
  explicit ProvingGround(engine::Application& app, const Knobs& knobs = {});
  ProvingGround(const ProvingGround&) = delete;
  ProvingGround& operator=(const ProvingGround&) = delete;

  Controls controls;

  // Whole fixed steps; each adds a sample to the trace.
  void Steps(int count);
  void Run(float seconds) { Steps(StepsIn(seconds)); }

  engine::GameObject& car() const { return *car_; }
  engine::Rigidbody& body() const { return *body_; }
  const std::vector<engine::WheelCollider*>& wheels() const { return wheels_; }
  const TestCarData& data() const { return data_; }
  const Knobs& knobs() const { return knobs_; }
  const std::vector<Sample>& trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }

  float Speed() const;              // m/s
  glm::vec3 LocalVelocity() const;  // m/s in the car's frame (z forward, x right)
  glm::vec3 Up() const;             // the car's up in the world
  // Mean world acceleration over the last `seconds` of the trace, m/s².
  glm::vec3 MeanAcceleration(float seconds) const;
  // The car's frame mean acceleration over the last `seconds` (x lateral, z forward).
  glm::vec3 MeanLocalAcceleration(float seconds) const;
  // Largest friction coefficient the tyres can give (peak × stiffness, both curves).
  float Mu() const;

 private:
  void BuildGround();
  void BuildCar();
  void ArrangeAxles();

  engine::Application& app_;
  Knobs knobs_;
  TestCarData data_;
  engine::GameObject* car_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
  std::vector<engine::WheelCollider*> wheels_;
  std::vector<Sample> trace_;
};

}  // namespace tarn::test::proving_ground
