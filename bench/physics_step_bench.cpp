// One fixed step of cars driving: ours (engine physics step with WheelColliders on
// ray casts, through Application::Tick: wrapper, transform sync, contact dispatch)
// against Bullet's own btRaycastVehicle on the same chassis, over the same ground,
// side by side. Grounds: a triangle-mesh road of 80,000 triangles and one large box.
// After the runs a table gives the per-car cost of each (medians of the repetitions)
// and the ratio ours / Bullet's.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Mesh.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "BenchReport.h"
#include "BenchRoad.h"

namespace {

using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::RoadMesh;
using tarn::bench::RoadTriangles;
using tarn::bench::ToBt;

constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 100;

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

enum class GroundKind { Mesh, Box };



// ---- ours ---------------------------------------------------------------------------

class TarnScene {
 public:
  TarnScene(GroundKind ground, int cars) : scope_(app_) {
    GameObject* road = GameObject::Create("Road");
    if (ground == GroundKind::Mesh) {
      road->AddComponent<MeshCollider>()->SetSharedMesh(RoadMesh());
    } else {
      auto* box = road->AddComponent<BoxCollider>();
      box->SetCenter({0, -1, 0});
      box->SetSize({2000, 2, 2000});
    }
    for (int i = 0; i < cars; ++i) AddCar(CarStart(i, kSpacing, 0.6f));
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
};

// ---- Bullet's raycast vehicle -------------------------------------------------------

class BulletScene {
 public:
  BulletScene(GroundKind ground, int cars)
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        chassisBox_(ToBt(kBoxSize * 0.5f)) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    if (ground == GroundKind::Mesh) {
      triangles_ = RoadTriangles();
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
    for (int w = 0; w < 4; ++w) {
      // Our wheel's travel starts at its node; Bullet's at the connection point.
      btWheelInfo& info = car.vehicle->addWheel(ToBt(kWheelPositions[w] - kComLocal), btVector3(0, -1, 0),
                                                btVector3(-1, 0, 0), kTravel, kRadius, tuning_, w < 2);
      info.m_rollInfluence = 1.0f;
    }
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

template <class Scene>
void StepCars(benchmark::State& state, GroundKind ground) {
  const int cars = static_cast<int>(state.range(0));
  Scene scene(ground, cars);
  for (int i = 0; i < kWarmSteps; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  state.counters["cars"] = static_cast<double>(cars);
}

// Prints the console report, then one table of the medians per car.
class PerCarReporter : public tarn::bench::CarsMedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nPer car and fixed step (median of the repetitions), microseconds:\n");
    std::printf("%-6s %5s %12s %14s %8s %14s\n", "ground", "cars", "ours/car", "bullet/car", "ratio",
                "ours total");
    for (const char* ground : {"mesh", "box"}) {
      const auto& ours = Medians("tarn/" + std::string(ground));
      const auto& theirs = Medians("bullet/" + std::string(ground));
      for (const auto& [cars, us] : ours) {
        const auto it = theirs.find(cars);
        const double perCar = us / cars;
        if (it == theirs.end()) {
          std::printf("%-6s %5d %12.2f %14s %8s %14.1f\n", ground, cars, perCar, "-", "-", us);
          continue;
        }
        const double theirsPerCar = it->second / cars;
        std::printf("%-6s %5d %12.2f %14.2f %8.2f %14.1f\n", ground, cars, perCar, theirsPerCar,
                    perCar / theirsPerCar, us);
      }
    }
  }
};

void Register(const char* name, void (*fn)(benchmark::State&, GroundKind), GroundKind ground) {
  benchmark::RegisterBenchmark(name, fn, ground)
      ->Arg(1)
      ->Arg(10)
      ->Arg(70)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register("tarn/mesh", StepCars<TarnScene>, GroundKind::Mesh);
  Register("bullet/mesh", StepCars<BulletScene>, GroundKind::Mesh);
  Register("tarn/box", StepCars<TarnScene>, GroundKind::Box);
  Register("bullet/box", StepCars<BulletScene>, GroundKind::Box);
  PerCarReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
