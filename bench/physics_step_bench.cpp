// One fixed step of cars driving: ours (the engine's physics step with WheelColliders
// on ray casts, through Application::Tick: wrapper, transform sync, contact dispatch)
// against Bullet's own btRaycastVehicle on the same chassis, over the same ground,
// measured side by side: every benchmark builds both scenes and times them in
// alternating blocks of frames, so the ratio is taken within the run. Grounds: a
// triangle-mesh road of 80,000 triangles and one large box. After the runs a table
// gives the per-car cost of each, the ratio ours / Bullet's of every repetition, and
// whether the goals are met.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"
#include "support/BenchRoad.h"

namespace {

using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::FlatMesh;
using tarn::bench::FlatTriangles;
using tarn::bench::RoadMesh;
using tarn::bench::RoadTriangles;
using tarn::bench::ToBt;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 100;
// Frames of one kind timed before the other kind's turn, and per repetition.
constexpr int kBlock = 25;
constexpr int kMeasuredFrames = 1000;

// The chassis and wheels both kinds of car share (the proving ground's test car).
constexpr float kMass = 1400.0f;
const glm::vec3 kComLocal{0.0f, -0.15f, 0.1f};
const glm::vec3 kBoxCenter{0.0f, 0.1f, 0.0f};
const glm::vec3 kBoxSize{1.8f, 0.6f, 4.3f};
const glm::vec3 kWheelPositions[4] = {
    {-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};
constexpr float kRadius = 0.34f;
constexpr float kTravel = 0.2f;
constexpr float kSpring = 35000.0f;  // N/m
constexpr float kDamper = 3500.0f;   // N·s/m
constexpr float kMotor = 300.0f;     // N·m per rear wheel
constexpr float kSteer = 14.0f;      // degrees: circles of about 10 m radius
constexpr float kSpacing = 35.0f;    // m between the cars' circles

// The rolling road and the flat ground are triangle meshes alike (the headline); one
// large box is shown beside them, though it is not like for like: Bullet sweeps its rays
// against a box as convex casts, ours are exact ray–box tests.
enum class GroundKind { Mesh, Flat, Box };

// ---- ours ---------------------------------------------------------------------------

class TarnScene {
 public:
  TarnScene(GroundKind ground, int cars) : scope_(app_) {
    GameObject* road = GameObject::Create("Road");
    if (ground != GroundKind::Box) {
      road->AddComponent<MeshCollider>()->SetSharedMesh(ground == GroundKind::Mesh ? RoadMesh() : FlatMesh());
    } else {
      auto* box = road->AddComponent<BoxCollider>();
      box->SetCenter({0, -1, 0});
      box->SetSize({2000, 2, 2000});
    }
    for (int i = 0; i < cars; ++i) AddCar(CarStart(i, kSpacing, 0.6f));
  }
  ~TarnScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    float speed = 0.0f, lowest = 1e9f;
    for (const Rigidbody* b : bodies_) {
      speed += glm::length(b->velocity()) / static_cast<float>(bodies_.size());
      lowest = std::min(lowest, b->transform()->up().y);
    }
    std::fprintf(stderr, "%zu engine cars: mean speed %.1f m/s, least upright %.2f\n", bodies_.size(), speed,
                 lowest);
  }
  void Step() { app_.Tick(kStep); }

 private:
  void AddCar(const glm::vec3& position) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition(position);
    auto* box = car->AddComponent<BoxCollider>();
    box->SetCenter(kBoxCenter);
    box->SetSize(kBoxSize);
    auto* body = car->AddComponent<Rigidbody>();
    body->SetMass(kMass);
    body->SetCenterOfMass(kComLocal);
    bodies_.push_back(body);
    for (int w = 0; w < 4; ++w) {
      GameObject* node = GameObject::Create("Wheel");
      node->transform()->SetParent(car->transform(), false);
      node->transform()->SetLocalPosition(kWheelPositions[w]);
      auto* wheel = node->AddComponent<WheelCollider>();
      wheel->mass = 40.0f;
      wheel->radius = kRadius;
      wheel->suspensionDistance = kTravel;
      wheel->forceAppPointDistance = 0.2f;
      wheel->suspensionSpring = {kSpring, kDamper, 0.5f};
      wheel->forwardFriction = {0.25f, 1.0f, 0.8f, 0.75f, 1.0f};
      wheel->sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.8f, 1.0f};
      if (w < 2) wheel->steerAngle = kSteer;
      if (w >= 2) wheel->motorTorque = kMotor;
    }
  }

  Application app_;
  Application::Scope scope_;
  std::vector<Rigidbody*> bodies_;
};

// ---- Bullet's raycast vehicle -------------------------------------------------------

class BulletScene {
 public:
  BulletScene(GroundKind ground, int cars)
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        chassisBox_(ToBt(kBoxSize * 0.5f)) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    if (ground != GroundKind::Box) {
      triangles_ = ground == GroundKind::Mesh ? RoadTriangles() : FlatTriangles();
      groundShape_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
      groundBody_ = std::make_unique<btRigidBody>(0.0f, nullptr, groundShape_.get());
    } else {
      groundShape_ = std::make_unique<btBoxShape>(btVector3(1000, 1, 1000));
      groundBody_ = std::make_unique<btRigidBody>(0.0f, nullptr, groundShape_.get());
      groundBody_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    }
    world_.addRigidBody(groundBody_.get());
    // The body's origin is its centre of mass, so the box sits off it as in our car.
    chassis_.addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(kBoxCenter - kComLocal)),
                           &chassisBox_);
    chassis_.calculateLocalInertia(kMass, inertia_);
    raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(&world_);
    tuning_.m_suspensionStiffness = kSpring / kMass;  // Bullet scales it by the chassis mass
    tuning_.m_suspensionDamping = kDamper / kMass;
    tuning_.m_suspensionCompression = kDamper / kMass;
    tuning_.m_frictionSlip = 1.0f;
    tuning_.m_maxSuspensionTravelCm = kTravel * 100.0f;
    tuning_.m_maxSuspensionForce = 60000.0f;
    for (int i = 0; i < cars; ++i) AddCar(CarStart(i, kSpacing, 0.6f));
  }
  ~BulletScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") != nullptr) {
      float speed = 0.0f, lowest = 1e9f;
      for (const Car& c : cars_) {
        speed += c.body->getLinearVelocity().length() / static_cast<float>(cars_.size());
        lowest = std::min(lowest, c.body->getWorldTransform().getBasis().getColumn(1).y());
      }
      // Contacts of the chassis with the ground: a car resting on its chassis has some.
      int touching = 0;
      for (int i = 0; i < dispatcher_.getNumManifolds(); ++i)
        touching += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
      std::fprintf(stderr,
                   "%zu Bullet cars: mean speed %.1f m/s, least upright %.2f, %d chassis on the ground\n",
                   cars_.size(), speed, lowest, touching);
    }
    for (auto& c : cars_) {
      world_.removeAction(c.vehicle.get());
      world_.removeRigidBody(c.body.get());
    }
    world_.removeRigidBody(groundBody_.get());
  }
  void Step() { world_.stepSimulation(kStep, 0, kStep); }

 private:
  struct Car {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
  };

  void AddCar(const glm::vec3& position) {
    Car& car = cars_.emplace_back();
    car.motion = std::make_unique<btDefaultMotionState>(
        btTransform(btQuaternion::getIdentity(), ToBt(position + kComLocal)));
    car.body = std::make_unique<btRigidBody>(kMass, car.motion.get(), &chassis_, inertia_);
    car.body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(car.body.get());
    car.vehicle = std::make_unique<btRaycastVehicle>(tuning_, car.body.get(), raycaster_.get());
    car.vehicle->setCoordinateSystem(0, 1, 2);
    // Our wheel's travel starts at its node; Bullet's at the connection point. Bullet's
    // own wheel defaults (a roll influence of 0.1 among them), so its car drives on the
    // box rather than resting on its chassis.
    for (int w = 0; w < 4; ++w)
      car.vehicle->addWheel(ToBt(kWheelPositions[w] - kComLocal), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            kTravel, kRadius, tuning_, w < 2);
    for (int w = 0; w < 2; ++w) car.vehicle->setSteeringValue(kSteer * Deg2Rad, w);
    for (int w = 2; w < 4; ++w) car.vehicle->applyEngineForce(kMotor / kRadius, w);
    world_.addAction(car.vehicle.get());
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btTriangleMesh> triangles_;
  std::unique_ptr<btCollisionShape> groundShape_;
  std::unique_ptr<btRigidBody> groundBody_;
  btBoxShape chassisBox_;
  btCompoundShape chassis_;
  btVector3 inertia_{0, 0, 0};
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  btRaycastVehicle::btVehicleTuning tuning_;
  std::vector<Car> cars_;
};

// ---- the side-by-side runs -------------------------------------------------------------

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Ours and Bullet's in alternating blocks of kBlock frames: the time reported is ours
// per frame, the counters Bullet's and the ratio of this run.
void StepSideBySide(benchmark::State& state, GroundKind ground) {
  const int cars = static_cast<int>(state.range(0));
  TarnScene ours(ground, cars);
  BulletScene bullet(ground, cars);
  for (int i = 0; i < kWarmSteps; ++i) {
    ours.Step();
    bullet.Step();
  }
  double oursSeconds = 0.0, bulletSeconds = 0.0;
  long long allocations = 0;
  for (auto _ : state) {
    tarn::bench::MeasuredAllocations measured;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) ours.Step();
    const Clock::time_point t1 = Clock::now();
    allocations += measured.Stop();
    for (int i = 0; i < kBlock; ++i) bullet.Step();
    const Clock::time_point t2 = Clock::now();
    oursSeconds += Seconds(t1 - t0);
    bulletSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0) / kBlock);
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["bullet_us"] = bulletSeconds / frames * 1e6;
  state.counters["ratio"] = oursSeconds / bulletSeconds;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

constexpr double kRatioGoal = 1.0;

// Prints the console report, then one table per ground and the goals.
class PerCarReporter : public tarn::bench::CarsMedianReporter {
 public:
  PerCarReporter() : CarsMedianReporter({"bullet_us", "ratio", "allocs/frame"}, true) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nPer car and fixed step, microseconds (median of the repetitions), each ground timed side by\n"
        "side with Bullet's raycast car in the same run; the ratio of every repetition:\n");
    std::printf("%-6s %5s %10s %12s %8s %22s %12s %13s\n", "ground", "cars", "ours/car", "bullet/car",
                "ratio", "every repetition", "ours total", "allocs/frame");
    bool met = true, ran = false, noAllocations = true;
    for (const char* ground : {"mesh", "flat", "box"}) {
      const std::string name = std::string("tarn/") + ground;
      const bool headline = std::string(ground) != "box";
      for (const auto& [cars, us] : Medians(name)) {
        ran = ran || headline;
        std::string every;
        for (double r : Runs("ratio", name, cars)) {
          met = met && (!headline || r <= kRatioGoal);
          if (!every.empty()) every += ' ';
          every += Format("%.2f", r);
        }
        for (double a : Runs("allocs/frame", name, cars)) noAllocations = noAllocations && a == 0.0;
        std::printf("%-6s %5d %10.2f %12s %8s %22s %12.1f %13s\n", ground, cars, us / cars,
                    PerCar(Counter("bullet_us", name), cars).c_str(),
                    Value(Counter("ratio", name), cars).c_str(), every.c_str(), us,
                    Value(Counter("allocs/frame", name), cars).c_str());
      }
    }
    std::printf("\nGoals:\n");
    std::printf(
        "  ours <= %.1fx Bullet's raycast car on the rolling road and the flat ground, every count, every "
        "repetition (the box is shown, not counted): %s\n",
        kRatioGoal,
        !ran  ? "not run"
        : met ? "met"
              : "NOT met");
    std::printf("  no allocation per frame: %s\n", !ran ? "not run" : noAllocations ? "met" : "NOT met");
  }

 private:
  static std::string Format(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
  }
  static std::string PerCar(const ByCars& values, int cars) {
    const auto it = values.find(cars);
    return it == values.end() ? "-" : Format("%.2f", it->second / cars);
  }
  static std::string Value(const ByCars& values, int cars) {
    const auto it = values.find(cars);
    return it == values.end() ? "-" : Format("%.3f", it->second);
  }
};

void Register(const char* name, GroundKind ground) {
  tarn::bench::RegisterCarCounts(name, [ground](benchmark::State& state) { StepSideBySide(state, ground); },
                                 {1, 10, 70})
      ->Iterations(kMeasuredFrames / kBlock)
      ->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
  tarn::bench::ArmAllocationTrace();
  Register("tarn/mesh", GroundKind::Mesh);
  Register("tarn/flat", GroundKind::Flat);
  Register("tarn/box", GroundKind::Box);
  PerCarReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
