// One 0.02 s frame holding one fixed step of N game cars, side by side with Bullet's
// btRaycastVehicle on the same triangle-mesh road (the road of physics_step_bench).
//
// The car object is the catalogue car's registered gameplay template: every vehicle
// component on the engine's wheel colliders, lamps of every kind, tail pipes with
// their particles, the wheel and contact particles, the car audio with its default
// clips, the engine-sound bridge and its set, the 3D dashboard, camera mounts and the
// view its loader brings in. It drives in a driving scene: the registry, the camera rig
// following the first car (its frame, step and late work run though nothing is drawn)
// and, in one of the two runs, the vehicle canvas. Beside it the physics-only car of
// CarTemplateBuilder::Build, so the car object's own share shows. After the runs a table
// gives the per-car cost of each (medians of the repetitions), the ratio against
// Bullet's, and whether the goals are met.
//
// Heap allocations inside the measured frames are counted by a replaced operator new
// and reported as the counter allocs/frame; the run without the canvas shows what the
// cars themselves allocate.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BenchRoad.h"
#include "engine/audio/EngineSound.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Mesh.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameplaySettings.h"
#include "game/scene/Linker.h"
#include "game/vehicle/CameraRigBuilder.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/CarTemplateBuilder.h"
#include "game/vehicle/CarViewLoader.h"
#include "game/vehicle/Kestro_Camera.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Input.h"
#include "game/vehicle/Kestro_Inputs.h"
#include "game/vehicle/Kestro_Limiter.h"
#include "game/vehicle/Kestro_Rumble2.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/VehicleCanvasBuilder.h"
#include "support/AllocationCounter.h"

namespace {

using namespace tarn;
using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::RoadMesh;
using tarn::bench::RoadTriangles;
using tarn::bench::ToBt;

constexpr float kStep = 0.02f;
// Long enough for the cars to reach the cruise speed (about 6 s from rest), so the
// measured frames see steady circling, not the gear changes of the start.
constexpr int kWarmSteps = 400;
constexpr const char* kCar = "Rio";
constexpr float kSteerInput = 0.35f;  // circles of a few tens of metres
constexpr float kThrottle = 0.6f;
// Both kinds of car hold this speed (ours through its limiter, Bullet's by cutting the
// engine force above it), so every run of any length measures cars circling on the road.
constexpr float kCruiseKmh = 40.0f;
constexpr float kSpacing = 35.0f;  // m between the cars' circles

// ---- the game's cars -----------------------------------------------------------------

// The authored vehicle settings (default clips, particles, layers) with the handling
// presets off, so both kinds of game car drive on their own values.
void UseAuthoredSettingsWithoutPresets() {
  const std::shared_ptr<Kestro_Settings> authored =
      Resources::Load<Kestro_Settings>(Kestro_Settings::ResourcePath);
  auto settings =
      authored ? std::make_shared<Kestro_Settings>(*authored) : std::make_shared<Kestro_Settings>();
  settings->overrideBehavior = false;
  Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "full-car bench: %s\n", why.c_str());
  std::exit(1);
}

// A scene of N game cars circling on the road with the benchmark's fixed inputs.
class GameCarScene {
 public:
  enum class Kind {
    PhysicsOnly,      // CarTemplateBuilder::Build: the vehicle components alone
    CarObject,        // the registered gameplay template, with the camera rig following car 0
    CarObjectCanvas,  // the same with the vehicle canvas
  };

  GameCarScene(int cars, Kind kind) : scope_(app_), kind_(kind) {
    logs_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type == LogType::Error || type == LogType::Exception) {
        ++errors_;
        if (errors_ <= 5) std::fprintf(stderr, "full-car bench, logged error: %s\n", line.c_str());
      }
    });
    UseAuthoredSettingsWithoutPresets();
    if (kind != Kind::PhysicsOnly) BuildDrivingScene(kind == Kind::CarObjectCanvas);
    GameObject* road = GameObject::Create("Road");
    road->AddComponent<MeshCollider>()->SetSharedMesh(RoadMesh());
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->throttleInput = kThrottle;
    inputs_->steerInput = kSteerInput;
    for (int i = 0; i < cars; ++i) {
      const glm::vec3 start = CarStart(i, kSpacing, 0.4f);
      CarParts car = kind == Kind::PhysicsOnly ? BuildPhysicsCar(start) : InstantiateCarObject(start);
      if (car.input == nullptr || car.limiter == nullptr) Fail("the car has no input stage or limiter");
      car.input->OverrideInputs(inputs_);
      std::fill(car.limiter->limitSpeedAtGear.begin(), car.limiter->limitSpeedAtGear.end(), kCruiseKmh);
      starts_.push_back(start);
      cars_.push_back(car);
    }
    if (kind != Kind::PhysicsOnly && !cars_.empty())
      Kestro_SceneManager::Instance()->RegisterPlayer(cars_.front().controller);
  }

  ~GameCarScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") != nullptr) PrintState();
  }

  void Step() { app_.Tick(kStep); }

  // After the warm-up and after the measured frames: nothing logged an error, and the
  // car object's pieces are all in place and working, or the run would time a car that
  // skips its sound, view or camera work.
  void Check(const char* when) const {
    if (errors_ > 0) Fail(std::to_string(errors_) + " errors logged " + when);
    if (kind_ == Kind::PhysicsOnly) return;
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      const CarParts& car = cars_[i];
      const std::string which = "car " + std::to_string(i) + ": ";
      if (car.rumble == nullptr || car.rumble->rumble2.empty() || car.rumble->rumble2[0].Get() == nullptr)
        Fail(which + "no engine-sound set");
      if (!car.rumble->rumble2[0]->linked())
        Fail(which + "the engine-sound bridge was not initialised (its set has no listener or car)");
      if (car.rumble->currentActiveSet == Kestro_Rumble2::NoSet)
        Fail(which + "the engine-sound bridge feeds no set");
      if (car.viewLoader == nullptr || car.viewLoader->spawnedCar.Get() == nullptr)
        Fail(which + "its view has not arrived");
      if (car.audio == nullptr || car.lights == nullptr || car.exhausts == nullptr ||
          car.dashboard == nullptr || car.exteriorCameras == nullptr)
        Fail(which + "a part of the car object is missing");
    }
    if (camera_ == nullptr || camera_->cameraTarget.playerVehicle.Get() != cars_.front().controller)
      Fail("the camera rig does not follow the first car");
    if (kind_ == Kind::CarObjectCanvas && (canvas_.manager == nullptr || !canvas_.root->activeInHierarchy()))
      Fail("the vehicle canvas is not live");
  }

 private:
  // The registry first (the camera and the canvas register in it as they wake), then
  // the camera rig; every car announces itself without taking the player's slot.
  void BuildDrivingScene(bool withCanvas) {
    GameObject::Create("Linker")->AddComponent<Linker>();
    if (const auto gameplay = Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath))
      CommonGameplaySettings::Init(*gameplay);
    Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
    camera_ = CameraRigBuilder::Build();
    if (withCanvas) canvas_ = VehicleCanvasBuilder::Build();
    CarTemplateBuilder::RegisterTemplates();
  }

  static CarParts BuildPhysicsCar(const glm::vec3& at) {
    const auto record = CarSettings::CarSettingsData::ForCar(kCar);
    if (!record) Fail(std::string("no settings for ") + kCar + " under the assets folder");
    CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
    shape.position = at;
    return CarTemplateBuilder::Build(record, shape);
  }

  static CarParts InstantiateCarObject(const glm::vec3& at) {
    const std::string path = CarTemplateBuilder::TemplatePath(kCar);
    const Template* source = Resources::LoadTemplate(path);
    if (source == nullptr) Fail("no template at " + path);
    GameObject* root = Instantiate(*source, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (root == nullptr) Fail("the template at " + path + " made nothing");
    return CarTemplateBuilder::Parts(root);
  }

  void PrintState() const {
    int off = 0, touching = 0, topGear = 0;
    float speed = 0.0f, minY = 1e9f, wander = 0.0f;
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      const CarParts& car = cars_[i];
      topGear = std::max(topGear, car.controller->currentGear + 1);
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
                 "furthest %.1f m from its start, highest gear %d\n",
                 cars_.size(), off, touching / 2, speed, minY, wander, topGear);
  }

  Application app_;
  Application::Scope scope_;
  Kind kind_;
  Subscription logs_;
  int errors_ = 0;
  Kestro_Camera* camera_ = nullptr;
  VehicleCanvas canvas_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  std::vector<CarParts> cars_;
  std::vector<glm::vec3> starts_;
};

template <GameCarScene::Kind K>
struct GameCars : GameCarScene {
  explicit GameCars(int cars) : GameCarScene(cars, K) {}
};
using PhysicsCars = GameCars<GameCarScene::Kind::PhysicsOnly>;
using CarObjects = GameCars<GameCarScene::Kind::CarObject>;
using CarObjectsWithCanvas = GameCars<GameCarScene::Kind::CarObjectCanvas>;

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
  void Check(const char*) const {}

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
      btWheelInfo& info =
          car.vehicle->addWheel(ToBt(wheels[i] - com_), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                w.suspensionDistance, w.radius, tuning_, i < 2);
      info.m_rollInfluence = 1.0f;
    }
    const float steer = kSteerInput * record_.axlesFrontSettings.maxSteerAngle * Deg2Rad;
    for (int i = 0; i < 2; ++i) car.vehicle->setSteeringValue(steer, i);
    const float torque = kThrottle * record_.engineSettings.maximumTorqueAsNM *
                         record_.gearboxSettings.gearRatios[0] *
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
  scene.Check("while setting up and warming up");
  tarn::bench::MeasuredAllocations measured;
  for (auto _ : state) scene.Step();
  const long long allocations = measured.Stop();
  scene.Check("in the measured frames");
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

constexpr const char* kCarObject = "carobject/mesh";
constexpr const char* kCarObjectNoCanvas = "carobject_nocanvas/mesh";
constexpr const char* kPhysicsCar = "physicscar/mesh";
constexpr const char* kBullet = "bullet/mesh";
constexpr double kRatioGoal = 1.5;
constexpr double kFrameGoalUs = 1500.0;
constexpr int kFrameGoalCars = 70;

// Prints the console report, then one table of the medians per car and the goals.
class PerCarReporter : public tarn::bench::CarsMedianReporter {
 public:
  PerCarReporter() : CarsMedianReporter({"allocs/frame"}) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto& object = Medians(kCarObject);
    const auto& noCanvas = Medians(kCarObjectNoCanvas);
    const auto& physics = Medians(kPhysicsCar);
    const auto& bullet = Medians(kBullet);
    const auto& allocs = Counter("allocs/frame", kCarObject);
    const auto& allocsNoCanvas = Counter("allocs/frame", kCarObjectNoCanvas);
    const auto& allocsPhysics = Counter("allocs/frame", kPhysicsCar);

    std::printf(
        "\nOne 0.02 s frame with one fixed step (median of the repetitions), microseconds per car;\n"
        "car object: the gameplay template with the camera rig following car 0 and the vehicle canvas\n");
    std::printf("%5s %11s %11s %7s %11s %11s %11s %12s %9s %9s %9s\n", "cars", "car object", "bullet",
                "ratio", "no canvas", "physics", "obj-phys", "object total", "allocs", "no canvas",
                "physics");
    for (const auto& [cars, us] : object) {
      std::printf("%5d %11.2f %11s %7s %11s %11s %11s %12.1f %9s %9s %9s\n", cars, us / cars,
                  PerCar(bullet, cars).c_str(), Ratio(us, bullet, cars).c_str(),
                  PerCar(noCanvas, cars).c_str(), PerCar(physics, cars).c_str(),
                  Share(us, physics, cars).c_str(), us, Value(allocs, cars).c_str(),
                  Value(allocsNoCanvas, cars).c_str(), Value(allocsPhysics, cars).c_str());
    }

    std::printf("\nGoals:\n");
    std::printf("  car object <= %.1fx Bullet's raycast car: with the canvas %s; without it %s\n", kRatioGoal,
                RatioGoal(object, bullet).c_str(), RatioGoal(noCanvas, bullet).c_str());
    std::printf("  %d car objects < %.1f ms per frame: with the canvas %s; without it %s\n", kFrameGoalCars,
                kFrameGoalUs / 1000.0, FrameGoal(object).c_str(), FrameGoal(noCanvas).c_str());
    std::printf("  no allocation per frame after warm-up: with the canvas %s; without it %s\n",
                NoAllocations(allocs), NoAllocations(allocsNoCanvas));
  }

 private:
  static const char* Met(bool met) { return met ? "met" : "NOT met"; }
  // "met (1.32 / 1.41 / 1.45)": the ratio at every car count.
  static std::string RatioGoal(const ByCars& ours, const ByCars& bullet) {
    if (ours.empty()) return "not run";
    bool met = true;
    std::string ratios;
    for (const auto& [cars, us] : ours) {
      const auto it = bullet.find(cars);
      if (it == bullet.end()) return "not run (no Bullet run)";
      met = met && us / it->second <= kRatioGoal;
      ratios += (ratios.empty() ? "" : " / ") + Format("%.2f", us / it->second);
    }
    return std::string(Met(met)) + " (" + ratios + ")";
  }
  static std::string FrameGoal(const ByCars& ours) {
    const auto it = ours.find(kFrameGoalCars);
    if (it == ours.end()) return "not run";
    return std::string(Met(it->second < kFrameGoalUs)) + " (" + Format("%.2f", it->second / 1000.0) + " ms)";
  }
  static const char* NoAllocations(const ByCars& allocs) {
    if (allocs.empty()) return "not run";
    for (const auto& [cars, a] : allocs)
      if (a > 0.0) return "NOT met";
    return "met";
  }
  static std::string Format(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
  }
  static std::string PerCar(const ByCars& medians, int cars) {
    const auto it = medians.find(cars);
    return it == medians.end() ? "-" : Format("%.2f", it->second / cars);
  }
  static std::string Ratio(double us, const ByCars& other, int cars) {
    const auto it = other.find(cars);
    return it == other.end() ? "-" : Format("%.2f", us / it->second);
  }
  static std::string Share(double us, const ByCars& other, int cars) {
    const auto it = other.find(cars);
    return it == other.end() ? "-" : Format("%.2f", (us - it->second) / cars);
  }
  static std::string Value(const ByCars& values, int cars) {
    const auto it = values.find(cars);
    return it == values.end() ? "-" : Format("%.2f", it->second);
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
  tarn::bench::ArmAllocationTrace();
  Register(kCarObject, StepCars<CarObjectsWithCanvas>);
  Register(kCarObjectNoCanvas, StepCars<CarObjects>);
  Register(kPhysicsCar, StepCars<PhysicsCars>);
  Register(kBullet, StepCars<BulletScene>);
  PerCarReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
