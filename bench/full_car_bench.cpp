// One 0.02 s frame holding one fixed step of full cars: every vehicle component of the
// game's car template (input stage, controller, engine, clutch, gearbox, differential,
// axles, wheels with their ground lookup, stability aids, aerodynamics, nitrous and
// limiter), the engine's wheel colliders on ray casts and the rigid bodies, through
// Application::Tick. Side by side with Bullet's btRaycastVehicle on the same
// triangle-mesh road (the road of physics_step_bench). After the runs a table gives the
// per-car cost of each (medians of the repetitions) and the ratio ours / Bullet's.
//
// Heap allocations inside the measured frames are counted by a replaced operator new
// and reported as the counter allocs/frame; the component dispatch must not allocate.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Mesh.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/CarTemplateBuilder.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Input.h"
#include "game/vehicle/Kestro_Limiter.h"
#include "game/vehicle/Kestro_Inputs.h"
#include "game/vehicle/Kestro_Settings.h"
#include "BenchReport.h"
#include "BenchRoad.h"

// ---- allocation counting ------------------------------------------------------------

namespace {
std::atomic<long long> gAllocations{0};
// TARN_TRACE_ALLOCATIONS=<n> prints the call stacks of the first n allocations inside
// measured frames (addresses for addr2line), to find who allocates.
std::atomic<bool> gMeasuring{false};
std::atomic<int> gTraceLeft{0};

void TraceAllocation() {
  if (!gMeasuring.load(std::memory_order_relaxed) || gTraceLeft.fetch_sub(1) <= 0) return;
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char header[] = "---- allocation in a measured frame\n";
  (void)!write(2, header, sizeof header - 1);
  backtrace_symbols_fd(frames, n, 2);
}
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  TraceAllocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tarn;
using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::RoadMesh;
using tarn::bench::RoadTriangles;
using tarn::bench::ToBt;

constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 100;
constexpr const char* kCar = "Rio";
constexpr float kSteerInput = 0.35f;  // circles of a few tens of metres
constexpr float kThrottle = 0.6f;
// Both kinds of car hold this speed (ours through its limiter, Bullet's by cutting the
// engine force above it), so every run of any length measures cars circling on the road.
constexpr float kCruiseKmh = 40.0f;
constexpr float kSpacing = 35.0f;  // m between the cars' circles



// ---- the game's full car ------------------------------------------------------------

class FullCarScene {
 public:
  explicit FullCarScene(int cars) : scope_(app_) {
    // The car's own values, no handling preset on top.
    auto settings = std::make_shared<Kestro_Settings>();
    settings->overrideBehavior = false;
    Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);
    GameObject* road = GameObject::Create("Road");
    road->AddComponent<MeshCollider>()->SetSharedMesh(RoadMesh());
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->throttleInput = kThrottle;
    inputs_->steerInput = kSteerInput;
    const auto record = CarSettings::CarSettingsData::ForCar(kCar);
    if (!record) {
      std::fprintf(stderr, "no settings for %s under the assets folder\n", kCar);
      std::exit(1);
    }
    for (int i = 0; i < cars; ++i) {
      CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
      shape.position = CarStart(i, kSpacing, 0.4f);
      CarParts car = CarTemplateBuilder::Build(record, shape);
      car.input->OverrideInputs(inputs_);
      std::fill(car.limiter->limitSpeedAtGear.begin(), car.limiter->limitSpeedAtGear.end(), kCruiseKmh);
      starts_.push_back(shape.position);
      cars_.push_back(car);
    }
  }
  ~FullCarScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") == nullptr) return;
    int off = 0, touching = 0;
    float speed = 0.0f, minY = 1e9f, wander = 0.0f;
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      const CarParts& car = cars_[i];
      const glm::vec3 p = car.body->position();
      wander = std::max(wander, glm::length(p - starts_[i]));
      off += p.y < -2.0f ? 1 : 0;
      minY = std::min(minY, p.y);
      speed += car.controller->speed / static_cast<float>(cars_.size());
      for (const CarParts& other : cars_)
        if (&other != &car && glm::length(other.body->position() - p) < 5.0f) ++touching;
    }
    std::fprintf(stderr,
                 "%zu cars: %d off the road, %d close pairs, mean speed %.1f km/h, lowest y %.1f, "
                 "furthest %.1f m from its start\n",
                 cars_.size(), off, touching / 2, speed, minY, wander);
  }
  void Step() { app_.Tick(kStep); }

 private:
  Application app_;
  Application::Scope scope_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  std::vector<CarParts> cars_;
  std::vector<glm::vec3> starts_;
};

// ---- Bullet's raycast vehicle with the same car's values -----------------------------

class BulletScene {
 public:
  explicit BulletScene(int cars)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    {
      Application app;  // only to read the record
      Application::Scope scope(app);
      record_ = *CarSettings::CarSettingsData::ForCar(kCar);
      shape_ = CarTemplateBuilder::ShapeFor(kCar);
    }
    chassisBox_ = std::make_unique<btBoxShape>(ToBt(shape_.bodySize * 0.5f));
    world_.setGravity(btVector3(0, -9.81f, 0));
    triangles_ = RoadTriangles();
    groundShape_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
    groundBody_ = std::make_unique<btRigidBody>(0.0f, nullptr, groundShape_.get());
    world_.addRigidBody(groundBody_.get());
    com_ = glm::vec3(0.0f, shape_.centerOfMassHeight, 0.0f);
    chassis_.addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(shape_.bodyCenter - com_)),
                           chassisBox_.get());
    mass_ = record_.rigidbodySettings.mass;
    chassis_.calculateLocalInertia(mass_, inertia_);
    raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(&world_);
    const auto& w = record_.axlesFrontSettings.wheelSettings;
    tuning_.m_suspensionStiffness = w.suspensionSpring / mass_;  // Bullet scales it by the chassis mass
    tuning_.m_suspensionDamping = w.suspensionDamper / mass_;
    tuning_.m_suspensionCompression = w.suspensionDamper / mass_;
    tuning_.m_frictionSlip = 1.0f;
    tuning_.m_maxSuspensionTravelCm = w.suspensionDistance * 100.0f;
    tuning_.m_maxSuspensionForce = 60000.0f;
    for (int i = 0; i < cars; ++i) AddCar(CarStart(i, kSpacing, 0.4f));
  }
  ~BulletScene() {
    for (auto& c : cars_) {
      world_.removeAction(c.vehicle.get());
      world_.removeRigidBody(c.body.get());
    }
    world_.removeRigidBody(groundBody_.get());
  }
  void Step() {
    for (Car& car : cars_) {
      const float force = car.vehicle->getCurrentSpeedKmHour() < kCruiseKmh ? car.engineForce : 0.0f;
      for (int i = 2; i < 4; ++i) car.vehicle->applyEngineForce(force, i);
    }
    world_.stepSimulation(kStep, 0, kStep);
  }

 private:

  struct Car {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float engineForce = 0.0f;  // N per driven wheel below the cruise speed
  };

  void AddCar(const glm::vec3& position) {
    Car& car = cars_.emplace_back();
    car.motion = std::make_unique<btDefaultMotionState>(
        btTransform(btQuaternion::getIdentity(), ToBt(position + com_)));
    car.body = std::make_unique<btRigidBody>(mass_, car.motion.get(), &chassis_, inertia_);
    car.body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(car.body.get());
    car.vehicle = std::make_unique<btRaycastVehicle>(tuning_, car.body.get(), raycaster_.get());
    car.vehicle->setCoordinateSystem(0, 1, 2);
    const float halfBase = shape_.wheelBase * 0.5f, halfTrack = shape_.track * 0.5f;
    const glm::vec3 wheels[4] = {{-halfTrack, shape_.wheelHeight, halfBase},
                                 {halfTrack, shape_.wheelHeight, halfBase},
                                 {-halfTrack, shape_.wheelHeight, -halfBase},
                                 {halfTrack, shape_.wheelHeight, -halfBase}};
    const auto& w = record_.axlesFrontSettings.wheelSettings;
    for (int i = 0; i < 4; ++i) {
      btWheelInfo& info = car.vehicle->addWheel(ToBt(wheels[i] - com_), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                w.suspensionDistance, w.radius, tuning_, i < 2);
      info.m_rollInfluence = 1.0f;
    }
    const float steer = kSteerInput * record_.axlesFrontSettings.maxSteerAngle * Deg2Rad;
    for (int i = 0; i < 2; ++i) car.vehicle->setSteeringValue(steer, i);
    const float torque = kThrottle * record_.engineSettings.maximumTorqueAsNM * record_.gearboxSettings.gearRatios[0] *
                         record_.differentialSettings.finalDriveRatio * 0.5f;
    car.engineForce = torque / w.radius;
    for (int i = 2; i < 4; ++i) car.vehicle->applyEngineForce(car.engineForce, i);
    world_.addAction(car.vehicle.get());
  }

  CarSettings::CarSettingsData record_;
  CarShape shape_;
  glm::vec3 com_{0.0f};
  float mass_ = 1.0f;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btTriangleMesh> triangles_;
  std::unique_ptr<btCollisionShape> groundShape_;
  std::unique_ptr<btRigidBody> groundBody_;
  std::unique_ptr<btBoxShape> chassisBox_;
  btCompoundShape chassis_;
  btVector3 inertia_{0, 0, 0};
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  btRaycastVehicle::btVehicleTuning tuning_;
  std::vector<Car> cars_;
};

template <class Scene>
void StepCars(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Scene scene(cars);
  for (int i = 0; i < kWarmSteps; ++i) scene.Step();
  const long long before = gAllocations.load(std::memory_order_relaxed);
  gMeasuring = true;
  for (auto _ : state) scene.Step();
  gMeasuring = false;
  const long long allocations = gAllocations.load(std::memory_order_relaxed) - before;
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Prints the console report, then one table of the medians per car.
class PerCarReporter : public tarn::bench::CarsMedianReporter {
 public:
  PerCarReporter() : CarsMedianReporter({"allocs/frame"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne 0.02 s frame with one fixed step (median of the repetitions), microseconds:\n");
    std::printf("%5s %14s %14s %8s %14s %14s\n", "cars", "full car/car", "bullet/car", "ratio", "full total",
                "allocs/frame");
    const auto& ours = Medians("fullcar/mesh");
    const auto& theirs = Medians("bullet/mesh");
    const auto& allocations = Counter("allocs/frame", "fullcar/mesh");
    for (const auto& [cars, us] : ours) {
      const double perCar = us / cars;
      const auto a = allocations.find(cars);
      const double allocs = a != allocations.end() ? a->second : 0.0;
      const auto it = theirs.find(cars);
      if (it == theirs.end()) {
        std::printf("%5d %14.2f %14s %8s %14.1f %14.1f\n", cars, perCar, "-", "-", us, allocs);
        continue;
      }
      const double theirsPerCar = it->second / cars;
      std::printf("%5d %14.2f %14.2f %8.2f %14.1f %14.1f\n", cars, perCar, theirsPerCar, perCar / theirsPerCar, us,
                  allocs);
    }
  }
};

void Register(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)
      ->Arg(1)
      ->Arg(10)
      ->Arg(70)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* trace = std::getenv("TARN_TRACE_ALLOCATIONS")) gTraceLeft = std::atoi(trace);
  Register("fullcar/mesh", StepCars<FullCarScene>);
  Register("bullet/mesh", StepCars<BulletScene>);
  PerCarReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
