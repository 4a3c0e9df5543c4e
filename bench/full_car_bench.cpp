// One 0.02 s frame holding one fixed step of N game cars, measured side by side with
// Bullet's btRaycastVehicle on the same triangle-mesh road (the road of
// physics_step_bench): every benchmark builds a scene of game cars and a scene of
// Bullet's cars and times them in alternating blocks of frames, so both see the same
// machine at the same moment and the ratio is taken within the run.
//
// The game's cars do the game's work: the authored vehicle settings with the handling
// preset the game applies (index 2, "Balanced": ABS, ESP, TCS, steering and traction
// helpers), skid marks and wheel particles installed as the game installs them, and a
// drive that speeds up and slows down in a fixed cycle, so the gearbox shifts up and
// down inside the measured frames and the tyres slide enough to lay marks.
//
// Three kinds of game car: the full car (CarTemplateBuilder::Build: every vehicle
// component on the engine's wheel colliders), and the car object (the catalogue car's
// registered gameplay template: the full car with its lamps, exhausts, particles,
// audio, engine-sound bridge, dashboard, camera mounts, view and blob shadow) in a
// driving scene with its camera rig and shadow system, with and without the vehicle
// canvas.
//
// The damaged full car is the full car with a body mesh gridded as the game's views
// are: once per drive cycle, staggered over the cars, its damage component takes a
// prepared 30000 N·s knock at the front, and every fourth cycle a repair follows, so
// the measured frames hold the knocks, the deformation steps and the repairs.
//
// Heap allocations inside the game's measured frames are counted by a replaced
// operator new (allocs/frame), with the gear changes and skid-mark sections of those
// frames beside them (shifts/frame, skid/frame).

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/EngineSound.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/base/GameplaySettings.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/assembly/CarViewLoader.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/AllocationCounter.h"
#include "support/BenchReport.h"
#include "support/BenchRoad.h"

namespace {

using namespace tarn;
using namespace tarn::engine;
using tarn::bench::CarStart;
using tarn::bench::FlatMesh;
using tarn::bench::FlatTriangles;
using tarn::bench::RoadMesh;
using tarn::bench::RoadTriangles;
using tarn::bench::ToBt;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
constexpr const char* kCar = "Rio";
// The handling preset the game applies to its cars (Kestro_SceneManager::SetBehavior).
constexpr int kHandlingPreset = 2;
constexpr const char* kHandlingPresetName = "Balanced";
constexpr float kSteerInput = 0.2f;  // circles of a few tens of metres
// The drive, the same for every car of both kinds: full throttle, then braking, in a
// cycle of kCycleFrames frames counted from the scene's start.
constexpr int kCycleFrames = 300;     // 6 s
constexpr int kThrottleFrames = 225;  // 4.5 s of throttle, then 1.5 s of braking
constexpr float kBrakeInput = 0.1f;
constexpr float kTopKmh = 60.0f;  // the limiter's speed in every gear (Bullet's: engine cut above it)
// Cars start from rest and settle into the cycle's speeds within these frames (12 s).
constexpr int kWarmSteps = 3 * kCycleFrames;
constexpr float kSpacing = 35.0f;  // m between the cars' starts
// Frames of one kind timed before the other kind's turn.
constexpr int kBlock = 100;
// Measured frames of each kind per repetition: whole drive cycles.
constexpr int kMeasuredFrames = 4 * kCycleFrames;
// The damaged full car: its knock, the body's largest cell and the repair's place in
// the cycle (every kRepairEvery-th cycle, half a cycle after that cycle's knock).
constexpr float kKnockImpulse = 30000.0f;  // N·s
constexpr float kBodyCell = 0.25f;         // m
constexpr int kRepairEvery = 4;
constexpr int kRepairDelay = kCycleFrames / 2;

// How far to one side of its start a car of either kind circles, m: the 70 cars' grid
// leaves this much ground beside its outer columns and no car of either kind leaves it.
constexpr float kCircleRoom = 95.0f;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "full-car bench: %s\n", why.c_str());
  std::exit(1);
}

// The start grid and its ground: past 70 cars a larger square with the 70 cars' room to
// circle beside the outer columns and rows, so every car of either kind stays on it.
tarn::bench::CarGrid GridOfCars(int cars) {
  tarn::bench::CarGrid grid = tarn::bench::GridFor(cars, kSpacing);
  if (cars <= 70) return grid;
  const int rows = (cars + grid.columns - 1) / grid.columns;
  const float extent = static_cast<float>(std::max(grid.columns, rows) - 1) * kSpacing;
  grid.span = std::max(grid.span, 20.0f * std::ceil((extent + 2.0f * kCircleRoom) / 20.0f));
  return grid;
}

struct Drive {
  float throttle = 0.0f, brake = 0.0f;
};
Drive DriveAt(long frame) {
  if (frame % kCycleFrames < kThrottleFrames) return {1.0f, 0.0f};
  return {0.0f, kBrakeInput};
}

// ---- the game's cars -----------------------------------------------------------------

// The authored vehicle settings with the game's handling preset, skid marks on, and
// the mark and particle templates the game installs at start.
void UseTheGamesSettings() {
  const std::shared_ptr<Kestro_Settings> authored =
      Resources::Load<Kestro_Settings>(Kestro_Settings::ResourcePath);
  auto settings =
      authored ? std::make_shared<Kestro_Settings>(*authored) : std::make_shared<Kestro_Settings>();
  settings->overrideBehavior = true;
  settings->behaviorSelectedIndex = kHandlingPreset;
  settings->effectsCar = true;
  Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, settings);
  const Kestro_Settings::BehaviorType* preset = settings->SelectedBehaviorType();
  if (preset == nullptr || preset->behaviorName != kHandlingPresetName)
    Fail(std::string("handling preset ") + std::to_string(kHandlingPreset) + " is not \"" +
         kHandlingPresetName + "\"");
  Kestro_Skidmarks::InstallTemplates();
  Kestro_Particles::InstallTemplates();
}

// A scene of N game cars circling on the road with the benchmark's drive.
class GameCarScene {
 public:
  enum class Kind {
    FullCar,          // CarTemplateBuilder::Build: the vehicle components alone
    FullCarDamage,    // the same with a gridded body that is knocked and repaired
    CarObject,        // the registered gameplay template, with the camera rig following car 0
    CarObjectCanvas,  // the same with the vehicle canvas
  };

  // `flat`: the flat ground of coarse cells instead of the rolling road.
  GameCarScene(int cars, Kind kind, bool flat = false) : scope_(app_), kind_(kind) {
    logs_ = app_.logMessageReceived.Subscribe([this](LogType type, const std::string& line, const Object*) {
      if (type == LogType::Error || type == LogType::Exception) {
        ++errors_;
        if (errors_ <= 5) std::fprintf(stderr, "full-car bench, logged error: %s\n", line.c_str());
      }
    });
    UseTheGamesSettings();
    if (kind == Kind::CarObject || kind == Kind::CarObjectCanvas)
      BuildDrivingScene(kind == Kind::CarObjectCanvas);
    GameObject* road = GameObject::Create("Road");
    const tarn::bench::CarGrid grid = GridOfCars(cars);
    road->AddComponent<MeshCollider>()->SetSharedMesh(flat ? FlatMesh(grid.span) : RoadMesh(grid.span));
    inputs_ = std::make_shared<Kestro_Inputs>();
    inputs_->steerInput = kSteerInput;
    const bool fullCar = kind == Kind::FullCar || kind == Kind::FullCarDamage;
    if (kind == Kind::FullCarDamage) PrepareKnocks();
    for (int i = 0; i < cars; ++i) {
      const glm::vec3 start = CarStart(i, kSpacing, 0.4f, grid.columns, grid.capacity);
      CarParts car = fullCar ? BuildFullCar(start) : InstantiateCarObject(start);
      if (kind == Kind::FullCarDamage) AddBody(car, i, cars);
      if (car.input == nullptr || car.limiter == nullptr || car.controller == nullptr)
        Fail("the car has no input stage, limiter or controller");
      car.input->OverrideInputs(inputs_);
      std::fill(car.limiter->limitSpeedAtGear.begin(), car.limiter->limitSpeedAtGear.end(), kTopKmh);
      starts_.push_back(start);
      cars_.push_back(car);
      gears_.push_back(car.controller->currentGear);
    }
    if (!fullCar && !cars_.empty()) Kestro_SceneManager::Instance()->RegisterPlayer(cars_.front().controller);
  }

  ~GameCarScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") != nullptr) PrintState();
  }

  void Step() {
    const long frame = frame_++;
    const Drive drive = DriveAt(frame);
    inputs_->throttleInput = drive.throttle;
    inputs_->brakeInput = drive.brake;
    if (kind_ == Kind::FullCarDamage) KnockAndRepair(frame);
    app_.Tick(kStep);
  }

  // Microseconds one knock took in the damage component, on average so far.
  double KnockMicroseconds() const {
    return knocks_ > 0 ? knockSeconds_ / static_cast<double>(knocks_) * 1e6 : 0.0;
  }

  // Gear changes since the last call (outside the timed frames).
  long CountShifts() {
    long shifts = 0;
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      const int gear = cars_[i].controller->currentGear;
      if (gear != gears_[i]) ++shifts;
      gears_[i] = gear;
    }
    shifts_ += shifts;
    return shifts;
  }

  // Skid-mark sections laid so far, on every ground.
  static long SkidSections() {
    const Kestro_SkidmarksManager* marks = Kestro_SkidmarksManager::Existing();
    if (marks == nullptr) return 0;
    long n = 0;
    for (const auto& ref : marks->skidmarks)
      if (const Kestro_Skidmarks* m = ref.Get()) n += m->numMarks;
    return n;
  }

  // After the warm-up and after the measured frames: nothing logged an error, and the
  // car object's pieces are all in place and working, or the run would time a car that
  // skips its sound, view or camera work.
  void Check(const char* when) const {
    if (errors_ > 0) Fail(std::to_string(errors_) + " errors logged " + when);
    if (kind_ == Kind::FullCarDamage) {
      if (knocks_ == 0) Fail(std::string("no knock landed ") + when);
      for (std::size_t i = 0; i < cars_.size(); ++i)
        if (cars_[i].damage == nullptr || cars_[i].damage->meshFilters.empty())
          Fail("car " + std::to_string(i) + ": the damage holds no body");
      return;
    }
    if (kind_ == Kind::FullCar) return;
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
    if (shadows_ == nullptr || shadows_->RegisteredCount() != static_cast<int>(cars_.size()) ||
        shadows_->QuadCount() == 0)
      Fail("the cars' shadows are not drawn");
    if (kind_ == Kind::CarObjectCanvas && (canvas_.manager == nullptr || !canvas_.root->activeInHierarchy()))
      Fail("the vehicle canvas is not live");
  }

 private:
  // The registry first (the camera and the canvas register in it as they wake), then
  // the camera rig; every car announces itself without taking the player's slot.
  void BuildDrivingScene(bool withCanvas) {
    GameObject::Create("Linker")->AddComponent<Linker>();
    TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which the car's tuning reads
    if (const auto gameplay = Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath))
      CommonGameplaySettings::Init(*gameplay);
    Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
    camera_ = CameraRigBuilder::Build();
    if (withCanvas) canvas_ = VehicleCanvasBuilder::Build();
    // The driving scene's shadow system, which every car object's shadow registers with.
    GameObject* shadows = GameObject::Create("BlobShadows");
    shadows->AddComponent<MeshFilter>();
    shadows->AddComponent<MeshRenderer>();
    shadows_ = shadows->AddComponent<BlobShadowSystem>();
    CarTemplateBuilder::RegisterTemplates();
  }

  // The other side of every knock: a wall far below the road.
  void PrepareKnocks() {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0.0f, -100.0f, 0.0f});
    wall_ = wall->AddComponent<BoxCollider>();
  }

  // The car's body as the views have it, under the car before it starts, and its knock
  // prepared: only the contact's point changes from knock to knock.
  void AddBody(const CarParts& car, int index, int cars) {
    if (car.damage == nullptr) Fail("the full car has no damage component");
    const CarShape shape = CarTemplateBuilder::ShapeFor(kCar);
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(car.root->transform(), false);
    body->transform()->SetLocalPosition(shape.bodyCenter);
    body->AddComponent<MeshFilter>()->SetSharedMesh(CreateBoxMesh("Body", shape.bodySize, kBodyCell));
    body->AddComponent<MeshRenderer>();
    Collision knock;
    knock.SetOther(wall_, nullptr);
    knock.impulse = {0.0f, 0.0f, -kKnockImpulse};
    knock.contacts.resize(1);
    prepared_.push_back(std::move(knock));
    front_ = shape.bodyCenter + glm::vec3(0.0f, 0.0f, shape.bodySize.z * 0.5f);
    knockFrames_.push_back(static_cast<long>(index) * kCycleFrames / cars);
  }

  void KnockAndRepair(long frame) {
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      const long since = frame - knockFrames_[i];
      if (since < 0) continue;
      const long inCycle = since % kCycleFrames;
      const long cycle = since / kCycleFrames;
      Kestro_Damage* damage = cars_[i].damage;
      if (inCycle == 0) {
        prepared_[i].contacts[0].point = cars_[i].root->transform()->TransformPoint(front_);
        const Clock::time_point t0 = Clock::now();
        damage->OnCollision(prepared_[i]);
        knockSeconds_ += Seconds(Clock::now() - t0);
        ++knocks_;
      } else if (inCycle == kRepairDelay && cycle % kRepairEvery == kRepairEvery - 1) {
        damage->Repair();
      }
    }
  }

  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  static CarParts BuildFullCar(const glm::vec3& at) {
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
                 "%zu game cars: %d off the road, %d close pairs, mean speed %.1f km/h, lowest y %.1f, "
                 "furthest %.1f m from its start, gear now up to %d, %ld gear changes, %ld skid sections\n",
                 cars_.size(), off, touching / 2, speed, minY, wander, topGear, shifts_, SkidSections());
  }

  Application app_;
  Application::Scope scope_;
  Kind kind_;
  Subscription logs_;
  int errors_ = 0;
  long frame_ = 0;
  long shifts_ = 0;
  Kestro_Camera* camera_ = nullptr;
  BlobShadowSystem* shadows_ = nullptr;
  VehicleCanvas canvas_;
  std::shared_ptr<Kestro_Inputs> inputs_;
  std::vector<CarParts> cars_;
  std::vector<int> gears_;
  std::vector<glm::vec3> starts_;
  // The damaged full car's knocks, one prepared per car, and when each car takes its.
  std::vector<Collision> prepared_;
  std::vector<long> knockFrames_;
  Collider* wall_ = nullptr;
  glm::vec3 front_{0.0f};  // the body's front centre, in the car's frame
  double knockSeconds_ = 0.0;
  long knocks_ = 0;
};

// ---- Bullet's raycast vehicle with the same car's values -----------------------------

class BulletScene {
 public:
  explicit BulletScene(int cars, bool flat = false)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    {
      Application app;  // only to read the record
      Application::Scope scope(app);
      record_ = *CarSettings::CarSettingsData::ForCar(kCar);
      shape_ = CarTemplateBuilder::ShapeFor(kCar);
    }
    chassisBox_ = std::make_unique<btBoxShape>(ToBt(shape_.bodySize * 0.5f));
    world_.setGravity(btVector3(0, -9.81f, 0));
    const tarn::bench::CarGrid grid = GridOfCars(cars);
    triangles_ = flat ? FlatTriangles(grid.span) : RoadTriangles(grid.span);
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
    for (int i = 0; i < cars; ++i) AddCar(CarStart(i, kSpacing, 0.4f, grid.columns, grid.capacity));
  }
  ~BulletScene() {
    if (std::getenv("TARN_BENCH_CAR_STATE") != nullptr) PrintState();
    for (auto& c : cars_) {
      world_.removeAction(c.vehicle.get());
      world_.removeRigidBody(c.body.get());
    }
    world_.removeRigidBody(groundBody_.get());
  }
  void Step() {
    const Drive drive = DriveAt(frame_++);
    for (Car& car : cars_) {
      const bool below = car.vehicle->getCurrentSpeedKmHour() < kTopKmh;
      for (int i = 2; i < 4; ++i)
        car.vehicle->applyEngineForce(below ? drive.throttle * car.engineForce : 0.0f, i);
      for (int i = 0; i < 4; ++i) car.vehicle->setBrake(drive.brake * kBrakeImpulse, i);
    }
    world_.stepSimulation(kStep, 0, kStep);
  }

 private:
  // Bullet's brake is the wheel's largest rolling-friction impulse, N·s.
  static constexpr float kBrakeImpulse = 60.0f;

  struct Car {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float engineForce = 0.0f;  // N per driven wheel at full throttle
    btVector3 start{0, 0, 0};  // the chassis' centre of mass at the start
  };

  void AddCar(const glm::vec3& position) {
    Car& car = cars_.emplace_back();
    car.start = ToBt(position + com_);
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
    // Bullet's own wheel defaults (a roll influence of 0.1 among them).
    for (int i = 0; i < 4; ++i)
      car.vehicle->addWheel(ToBt(wheels[i] - com_), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            w.suspensionDistance, w.radius, tuning_, i < 2);
    const float steer = kSteerInput * record_.axlesFrontSettings.maxSteerAngle * Deg2Rad;
    for (int i = 0; i < 2; ++i) car.vehicle->setSteeringValue(steer, i);
    const float torque = record_.engineSettings.maximumTorqueAsNM * record_.gearboxSettings.gearRatios[0] *
                         record_.differentialSettings.finalDriveRatio * 0.5f;
    car.engineForce = torque / w.radius;
    world_.addAction(car.vehicle.get());
  }

  void PrintState() const {
    int off = 0, rolled = 0;
    float speed = 0.0f, wander = 0.0f;
    for (const Car& car : cars_) {
      const btTransform& t = car.body->getWorldTransform();
      wander = std::max(wander, (t.getOrigin() - car.start).length());
      off += t.getOrigin().y() < -2.0f ? 1 : 0;
      rolled += t.getBasis().getColumn(1).y() < 0.5f ? 1 : 0;
      speed += car.vehicle->getCurrentSpeedKmHour() / static_cast<float>(cars_.size());
    }
    std::fprintf(stderr,
                 "%zu Bullet cars: %d off the road, %d on their side or roof, mean speed %.1f km/h, "
                 "furthest %.1f m from its start\n",
                 cars_.size(), off, rolled, speed, wander);
  }

  CarSettings::CarSettingsData record_;
  CarShape shape_;
  glm::vec3 com_{0.0f};
  float mass_ = 1.0f;
  long frame_ = 0;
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

// ---- the side-by-side runs -------------------------------------------------------------

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The game's cars of kind K and Bullet's, in alternating blocks of kBlock frames; each
// frame timed on its own, the counting between frames left out of the time. The time
// reported is the game's frame; the counters give Bullet's and the ratio of this run.
template <GameCarScene::Kind K, bool Flat = false>
void StepSideBySide(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  GameCarScene ours(cars, K, Flat);
  BulletScene bullet(cars, Flat);
  for (int i = 0; i < kWarmSteps; ++i) {
    ours.Step();
    bullet.Step();
  }
  ours.CountShifts();
  ours.Check("while setting up and warming up");
  const long skidBefore = GameCarScene::SkidSections();
  double oursSeconds = 0.0, bulletSeconds = 0.0;
  long long allocations = 0;
  long shifts = 0;
  for (auto _ : state) {
    double block = 0.0;
    for (int i = 0; i < kBlock; ++i) {
      tarn::bench::MeasuredAllocations measured;
      const Clock::time_point t0 = Clock::now();
      ours.Step();
      const Clock::time_point t1 = Clock::now();
      allocations += measured.Stop();
      block += Seconds(t1 - t0);
      shifts += ours.CountShifts();
    }
    oursSeconds += block;
    state.SetIterationTime(block / kBlock);
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) bullet.Step();
    bulletSeconds += Seconds(Clock::now() - t0);
  }
  ours.Check("in the measured frames");
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["bullet_us"] = bulletSeconds / frames * 1e6;
  state.counters["ratio"] = oursSeconds / bulletSeconds;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
  state.counters["shifts/frame"] = static_cast<double>(shifts) / frames;
  state.counters["skid/frame"] = static_cast<double>(GameCarScene::SkidSections() - skidBefore) / frames;
  if (K == GameCarScene::Kind::FullCarDamage) state.counters["knock_us"] = ours.KnockMicroseconds();
}

constexpr const char* kFullCar = "fullcar/mesh";
constexpr const char* kFullCarFlat = "fullcar/flat";
constexpr const char* kFullCarDamage = "fullcar_damage/mesh";
constexpr const char* kCarObject = "carobject/mesh";
constexpr const char* kCarObjectNoCanvas = "carobject_nocanvas/mesh";
constexpr double kRatioGoal = 1.3;
constexpr double kFrameGoalUs = 1500.0;
constexpr int kFrameGoalCars = 70;

// Prints the console report, then one table of the medians per car and the goals.
class PerCarReporter : public tarn::bench::CarsMedianReporter {
 public:
  PerCarReporter()
      : CarsMedianReporter({"bullet_us", "ratio", "allocs/frame", "shifts/frame", "skid/frame", "knock_us"},
                           true) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nOne 0.02 s frame with one fixed step, microseconds per car, median of the repetitions; each kind\n"
        "timed side by side with Bullet's raycast car in the same run. Full car: the vehicle components on\n"
        "the engine's wheel colliders; car object: the gameplay template in a driving scene (camera rig,\n"
        "shadow system, with and without the vehicle canvas). Handling preset %d (%s), skid marks on,\n"
        "gears changing.\n",
        kHandlingPreset, kHandlingPresetName);
    std::printf("%-24s %5s %10s %10s %7s %14s %12s %12s %11s %10s\n", "kind", "cars", "ours/car",
                "bullet/car", "ratio", "ratio range", "ours total", "allocs/frame", "shifts/frame",
                "skid/frame");
    for (const char* kind : {kFullCar, kFullCarFlat, kFullCarDamage, kCarObjectNoCanvas, kCarObject}) {
      for (const auto& [cars, us] : Medians(kind)) {
        std::printf("%-24s %5d %10.2f %10s %7s %14s %12.1f %12s %11s %10s\n", kind, cars, us / cars,
                    PerCar(Counter("bullet_us", kind), cars).c_str(),
                    Value(Counter("ratio", kind), cars).c_str(), Range(kind, "ratio", cars).c_str(), us,
                    Value(Counter("allocs/frame", kind), cars).c_str(),
                    Value(Counter("shifts/frame", kind), cars).c_str(),
                    Value(Counter("skid/frame", kind), cars).c_str());
      }
    }
    std::printf("\nGoals:\n");
    std::printf(
        "  full car <= %.1fx Bullet's raycast car in the median of every count: rolling road %s; flat %s\n",
        kRatioGoal, RatioGoal(kFullCar).c_str(), RatioGoal(kFullCarFlat).c_str());
    std::printf("  %d full cars < %.1f ms per frame: %s\n", kFrameGoalCars, kFrameGoalUs / 1000.0,
                FrameGoal(kFullCar).c_str());
    std::printf("  %d damaged full cars < %.1f ms per frame: %s\n", kFrameGoalCars, kFrameGoalUs / 1000.0,
                FrameGoal(kFullCarDamage).c_str());
    std::printf(
        "  no allocation per frame, gear changes included: full car %s; car object %s, with the canvas %s\n",
        NoAllocations(kFullCar).c_str(), NoAllocations(kCarObjectNoCanvas).c_str(),
        NoAllocations(kCarObject).c_str());
    std::printf("  no allocation per frame, knocks and repairs included: damaged full car %s\n",
                NoAllocations(kFullCarDamage).c_str());
    std::printf("  one knock in the damage component: %s us\n", KnockCost().c_str());
    std::printf("  (car object <= %.1fx Bullet's raycast car: %s; with the canvas %s)\n", kRatioGoal,
                RatioGoal(kCarObjectNoCanvas).c_str(), RatioGoal(kCarObject).c_str());
  }

 private:
  static const char* Met(bool met) { return met ? "met" : "NOT met"; }
  // "41.2 / 40.8 / 42.0": the median microseconds of one knock at every count.
  std::string KnockCost() {
    const ByCars& costs = Counter("knock_us", kFullCarDamage);
    if (costs.empty()) return "not run";
    std::string text;
    for (const auto& [cars, us] : costs) text += (text.empty() ? "" : " / ") + Format("%.1f", us);
    return text;
  }
  // "met (1.22 / 1.25 / 1.28)": the median ratio at every count, each of which must meet it.
  std::string RatioGoal(const char* kind) {
    const ByCars& ratios = Counter("ratio", kind);
    if (ratios.empty()) return "not run";
    bool met = true;
    std::string text;
    for (const auto& [cars, ratio] : ratios) {
      met = met && ratio <= kRatioGoal;
      text += (text.empty() ? "" : " / ") + Format("%.2f", ratio);
    }
    return std::string(Met(met)) + " (medians " + text + ")";
  }
  std::string FrameGoal(const char* kind) {
    const auto& medians = Medians(kind);
    const auto it = medians.find(kFrameGoalCars);
    if (it == medians.end()) return "not run";
    return std::string(Met(it->second < kFrameGoalUs)) + " (" + Format("%.2f", it->second / 1000.0) + " ms)";
  }
  std::string NoAllocations(const char* kind) {
    const ByCars& allocs = Counter("allocs/frame", kind);
    if (allocs.empty()) return "not run";
    bool met = true;
    std::string text;
    for (const auto& [cars, a] : allocs) {
      for (double r : Runs("allocs/frame", kind, cars)) met = met && r == 0.0;
      text += (text.empty() ? "" : " / ") + Format("%.3f", a);
    }
    return std::string(Met(met)) + " (" + text + ")";
  }
  // "1.21-1.34": the lowest and highest repetition.
  std::string Range(const char* kind, const char* counter, int cars) {
    const std::vector<double>& runs = Runs(counter, kind, cars);
    if (runs.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    return Format("%.2f", *lo) + "-" + Format("%.2f", *hi);
  }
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

// The full car is counted up to 200 cars (the goal's counts); the car objects to 70.
void Register(const char* name, void (*fn)(benchmark::State&), std::initializer_list<int> cars) {
  tarn::bench::RegisterCarCounts(name, fn, cars)->Iterations(kMeasuredFrames / kBlock)->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
  tarn::bench::ArmAllocationTrace();
  Register(kFullCar, StepSideBySide<GameCarScene::Kind::FullCar>, {1, 10, 70, 200});
  Register(kFullCarFlat, StepSideBySide<GameCarScene::Kind::FullCar, true>, {1, 10, 70, 200});
  Register(kFullCarDamage, StepSideBySide<GameCarScene::Kind::FullCarDamage>, {1, 10, 70});
  Register(kCarObjectNoCanvas, StepSideBySide<GameCarScene::Kind::CarObject>, {1, 10, 70});
  Register(kCarObject, StepSideBySide<GameCarScene::Kind::CarObjectCanvas>, {1, 10, 70});
  PerCarReporter reporter;
  return tarn::bench::RunBenchmarks(argc, argv, reporter);
}
