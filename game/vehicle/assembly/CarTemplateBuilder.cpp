/*
 * Assembles cars in code as trees of game objects and registers factories that let Resources make
 * them by path. A body shape decides where parts sit and which optional groups exist, while a
 * settings record supplies the physics values. Build creates the tree inactive, links the
 * drivetrain stages through their output events, copies the record in and only then activates the
 * root. RegisterTemplates stores factories that call CarObjectBuilder when a gameplay car is
 * instantiated. Parts works the other way and gathers the component pointers from an existing
 * root. AuthoredCars and Find share one list, filled on first use and kept in application state.
 */
#include "game/vehicle/assembly/CarTemplateBuilder.h"

#include <algorithm>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/player/cars/CarData.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningTemplateSlots.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarViewLoader.h"
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/effects/Kestro_PoliceSiren.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {

namespace {

using engine::GameObject;

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
  return CarTemplateBuilder::AddChild(parent, name, localPosition);
}

// The axle nodes sit at the car's origin, so a position in the car's frame also serves as the
// local position under the axle. SetLayer replaces the layer AddChild copied from the parent. Both
// wheel components share one node, which is why Build and Parts can reach the physics collider
// through GetComponent on the Kestro one.
Kestro_WheelCollider* Wheel(GameObject* axle, const std::string& name, glm::vec3 carLocal, int layer) {
  GameObject* node = Child(axle, name, carLocal);
  node->SetLayer(layer);
  node->AddComponent<engine::WheelCollider>();
  return node->AddComponent<Kestro_WheelCollider>();
}

// Ties the differential to its car and axle but not to the gearbox; Build adds it as a listener of
// the gearbox output afterwards.
Kestro_Differential* Differential(GameObject* parent, const std::string& name, Kestro_CarController* car,
                                  Kestro_Axle* axle) {
  auto* d = Child(parent, name)->AddComponent<Kestro_Differential>();
  d->SetCarController(car);
  d->connectedAxle = axle;
  return d;
}

// The cars with authored data: the catalogue's, in its order, then the police 4WD it
// does not sell.
constexpr const char* kAuthoredKeys[] = {
    "Rio",
    "Kitten",
    "Bison",
    "BMWM3",
    "TaxiPremium",
    "BMWM1",
    "PoliceCarPremium",
    "E36Premium",
    "McLaren720Premium",
    "AudiR8Premium",
    "CLS63Premium",
    "BMWM4Premium",
    "Patrol",
};

// The flag, not an empty list, records that the reading has been done.
struct AuthoredCarsState {
  bool read = false;
  std::vector<AuthoredCar> cars;
};

// Fills the list on the first call and never changes it afterwards, so the span from AuthoredCars
// and the pointers from Find are not invalidated by later calls. The keys are string literals, so
// the stored pointers need no owner.
std::vector<AuthoredCar>& AuthoredCarList() {
  AuthoredCarsState& state = engine::Statics<AuthoredCarsState>();
  if (!state.read) {
    state.read = true;
    for (const char* key : kAuthoredKeys) {
      const CarShape shape = CarTemplateBuilder::ShapeFor(key);
      state.cars.push_back({key, shape.drive, shape});
    }
  }
  return state.cars;
}

}  // namespace

std::span<const AuthoredCar> CarTemplateBuilder::AuthoredCars() { return AuthoredCarList(); }

// The string view compares characters, not addresses, and the match is exact: "Rio" is found,
// "rio" gives null.
const AuthoredCar* CarTemplateBuilder::Find(std::string_view key) {
  for (const AuthoredCar& car : AuthoredCarList())
    if (key == car.key) return &car;
  return nullptr;
}

// The body loader yields null both for a missing file and for one it cannot parse. Reading the
// file again tells the two apart, so that only a missing one is logged here. In both cases the
// caller gets a usable default shape.
CarShape CarTemplateBuilder::ShapeFor(std::string_view key) {
  const std::string name(key);
  if (const std::shared_ptr<CarBodyShape> body = CarBodyShape::ForCar(name)) return body->ToShape();
  // A body that is there but does not parse has been reported by Resources already.
  if (!engine::Resources::ReadAssetFile("Cars/" + name + "/Body.json")) {
    engine::Debug::LogError("[CarTemplateBuilder] no body shape for car " + name +
                            "; using the default shape");
  }
  return CarShape{};
}

// The order matters: nodes first, then links between components, then the record's values, then
// activation. Groups the shape switches off leave their pointers null in the result, so callers
// must check them. The container keeps the same record the caller passed, not a copy, so later
// changes to it are visible through both.
CarParts CarTemplateBuilder::Build(std::shared_ptr<CarSettings::CarSettingsData> settings,
                                   const CarShape& shape) {
  if (!settings) settings = std::make_shared<CarSettings::CarSettingsData>();
  const int vehicleLayer = engine::LayerMask::NameToLayer("Kestro_Vehicle");
  const int wheelLayer = engine::LayerMask::NameToLayer("Kestro_WheelCollider");

  CarParts car;
  car.root = GameObject::Create("Car");
  // Built inactive so every component wakes once the car is whole and carries its values.
  car.root->SetActive(false);
  car.root->SetLayer(vehicleLayer);
  car.root->transform()->SetPositionAndRotation(shape.position, shape.rotation);
  auto* box = car.root->AddComponent<engine::BoxCollider>();
  box->SetCenter(shape.bodyCenter);
  box->SetSize(shape.bodySize);
  car.body = car.root->AddComponent<engine::Rigidbody>();
  // The mass is taken from the record here, before the applySettings branch, so it applies even to
  // a car that keeps its components' own defaults otherwise.
  car.body->SetMass(settings->rigidbodySettings.mass);
  car.carRoot = car.root->AddComponent<CarRoot>();
  // Every car carries its tuning beside its root; the root takes its data from it.
  auto* tuning = car.root->AddComponent<CarTuning>();
  tuning->carRoot = car.carRoot;
  car.carRoot->carTuning = tuning;
  car.controller = car.root->AddComponent<Kestro_CarController>();
  car.container = car.root->AddComponent<CarSettingsDataContainer>();
  car.container->CarSettingsData = settings;

  GameObject* axlesNode = Child(car.root, "Axles");
  car.axles = axlesNode->AddComponent<Kestro_Axles>();
  // Wheels lie symmetrically about the car's origin, with front at positive z and left at negative
  // x. With the default wheel base of 2.6 and track of 1.6 the halves are 1.3 and 0.8, so the
  // front left wheel goes to (-0.8, 0.5, 1.3) and the rear right one to (0.8, 0.5, -1.3).
  const float halfBase = shape.wheelBase * 0.5f;
  const float halfTrack = shape.track * 0.5f;
  GameObject* frontNode = Child(axlesNode, "Axle_Front");
  GameObject* rearNode = Child(axlesNode, "Axle_Rear");
  car.front = frontNode->AddComponent<Kestro_Axle>();
  car.rear = rearNode->AddComponent<Kestro_Axle>();
  car.wheels[0] = Wheel(frontNode, "Wheel_FL", {-halfTrack, shape.wheelHeight, halfBase}, wheelLayer);
  car.wheels[1] = Wheel(frontNode, "Wheel_FR", {halfTrack, shape.wheelHeight, halfBase}, wheelLayer);
  car.wheels[2] = Wheel(rearNode, "Wheel_RL", {-halfTrack, shape.wheelHeight, -halfBase}, wheelLayer);
  car.wheels[3] = Wheel(rearNode, "Wheel_RR", {halfTrack, shape.wheelHeight, -halfBase}, wheelLayer);
  // Index i names the same wheel in both arrays; Parts keeps this order too.
  for (int i = 0; i < 4; ++i) car.colliders[i] = car.wheels[i]->GetComponent<engine::WheelCollider>();
  car.front->leftWheelCollider = car.wheels[0];
  car.front->rightWheelCollider = car.wheels[1];
  car.rear->leftWheelCollider = car.wheels[2];
  car.rear->rightWheelCollider = car.wheels[3];
  // Testing for the opposite layout lets all-wheel drive pass both lines: Front powers the front
  // axle only, Rear the rear only, All both.
  car.front->isPower = shape.drive != DriveLayout::Rear;
  car.rear->isPower = shape.drive != DriveLayout::Front;

  if (shape.drivetrain) {
    GameObject* drivetrain = Child(car.root, "Drivetrain");
    car.engine = Child(drivetrain, "Engine")->AddComponent<Kestro_Engine>();
    car.clutch = Child(drivetrain, "Clutch")->AddComponent<Kestro_Clutch>();
    car.gearbox = Child(drivetrain, "Gearbox")->AddComponent<Kestro_Gearbox>();
    // Each stage listens to the one before it, so a stage left out of this chain would receive no
    // output from its predecessor.
    car.engine->outputEvent.AddListener(car.clutch);
    car.clutch->outputEvent.AddListener(car.gearbox);
    // All-wheel drive falls to the rear axle here and gets its front differential below. The main
    // differential must be created first, because Parts tells the two apart by the order in which
    // it finds them.
    Kestro_Axle* driven = shape.drive == DriveLayout::Front ? car.front : car.rear;
    car.differential = Differential(drivetrain, "Differential", car.controller, driven);
    car.gearbox->outputEvent.AddListener(car.differential);
    if (shape.drive == DriveLayout::All) {
      car.frontDifferential = Differential(drivetrain, "Differential_Front", car.controller, car.front);
      car.gearbox->outputEvent.AddListener(car.frontDifferential);
    }
  }
  if (shape.input) car.input = Child(car.root, "Inputs")->AddComponent<Kestro_Input>();

  if (shape.aids) {
    car.stability = Child(car.root, "Stability")->AddComponent<Kestro_Stability>();
    GameObject* aeroNode = Child(car.root, "AeroDynamics");
    car.aero = aeroNode->AddComponent<Kestro_AeroDynamics>();
    // The marker hangs from the root, not from the aerodynamics node, so its height is measured
    // directly in the car's frame.
    car.aero->COM = Child(car.root, "COM", {0.0f, shape.centerOfMassHeight, 0.0f})->transform();
  }
  if (shape.addOns) {
    GameObject* addOns = Child(car.root, "OtherAddons");
    car.otherAddons = addOns->AddComponent<Kestro_OtherAddons>();
    car.nos = Child(addOns, "Nos")->AddComponent<Kestro_Nos>();
    // The limiter gets one slot per gear ratio and at least one: five ratios give five slots, and
    // an empty ratio list still gives one.
    car.limiter = Child(addOns, "Limiter")->AddComponent<Kestro_Limiter>();
    // No limit in any gear until a mode asks for one.
    car.limiter->limitSpeedAtGear.assign(
        std::max<std::size_t>(settings->gearboxSettings.gearRatios.size(), 1), Kestro_Limiter::NoLimit);
    car.lights = Child(car.root, "Lights")->AddComponent<Kestro_Lights>();
    car.audio = Child(car.root, "Audio")->AddComponent<Kestro_Audio>();
    car.damage = Child(car.root, "Damage")->AddComponent<Kestro_Damage>();
    car.particles = Child(car.root, "Particles")->AddComponent<Kestro_Particles>();
  }

  // The template carries the record's values before anything wakes: the wheels keep
  // the authored friction curves as their defaults.
  if (shape.applySettings) {
    // Runs only now because the components that receive the values must already exist in the tree.
    car.container->SetSettings();
    // As authoring does: the torque curve follows the record's engine speeds.
    if (car.engine != nullptr) car.engine->CreateNMCurve();
    // The record has one differential and the copy reaches the first one only; an
    // all-wheel-drive car's front differential gets the same values, or the engine
    // (which follows the last differential to register) would turn at another ratio.
    if (car.frontDifferential != nullptr) {
      const auto& d = settings->differentialSettings;
      car.frontDifferential->differentialType = d.differentialType;
      car.frontDifferential->limitedSlipRatio = d.limitedSlipRatio;
      car.frontDifferential->finalDriveRatio = d.finalDriveRatio;
    }
  }
  car.root->SetActive(true);
  return car;
}

// Searches children with inactive ones included, so a part that is switched off is still found. A
// null root gives an all-null result.
CarParts CarTemplateBuilder::Parts(GameObject* root) {
  CarParts car;
  if (root == nullptr) return car;
  car.root = root;
  car.body = root->GetComponent<engine::Rigidbody>();
  car.carRoot = root->GetComponent<CarRoot>();
  car.controller = root->GetComponent<Kestro_CarController>();
  car.container = root->GetComponent<CarSettingsDataContainer>();
  car.input = root->GetComponentInChildren<Kestro_Input>(true);
  car.engine = root->GetComponentInChildren<Kestro_Engine>(true);
  car.clutch = root->GetComponentInChildren<Kestro_Clutch>(true);
  car.gearbox = root->GetComponentInChildren<Kestro_Gearbox>(true);
  // The first differential found is the main one and a later one the front one, matching the order
  // in which Build creates them.
  for (Kestro_Differential* d : root->GetComponentsInChildren<Kestro_Differential>(true)) {
    if (car.differential == nullptr) {
      car.differential = d;
    } else {
      car.frontDifferential = d;
    }
  }
  car.axles = root->GetComponentInChildren<Kestro_Axles>(true);
  // Axles come from the controller rather than from a search, which could not tell front from
  // rear. Without a controller, or with either axle missing, all wheel and collider entries stay
  // null.
  if (car.controller != nullptr) {
    car.front = car.controller->FrontAxle();
    car.rear = car.controller->RearAxle();
  }
  if (car.front != nullptr && car.rear != nullptr) {
    car.wheels = {car.front->leftWheelCollider.Get(), car.front->rightWheelCollider.Get(),
                  car.rear->leftWheelCollider.Get(), car.rear->rightWheelCollider.Get()};
    for (int i = 0; i < 4; ++i)
      car.colliders[i] =
          car.wheels[i] != nullptr ? car.wheels[i]->GetComponent<engine::WheelCollider>() : nullptr;
  }
  car.stability = root->GetComponentInChildren<Kestro_Stability>(true);
  car.aero = root->GetComponentInChildren<Kestro_AeroDynamics>(true);
  car.otherAddons = root->GetComponentInChildren<Kestro_OtherAddons>(true);
  car.nos = root->GetComponentInChildren<Kestro_Nos>(true);
  car.limiter = root->GetComponentInChildren<Kestro_Limiter>(true);
  car.lights = root->GetComponentInChildren<Kestro_Lights>(true);
  car.audio = root->GetComponentInChildren<Kestro_Audio>(true);
  car.damage = root->GetComponentInChildren<Kestro_Damage>(true);
  car.particles = root->GetComponentInChildren<Kestro_Particles>(true);
  car.carTuning = root->GetComponent<CarTuning>();
  car.viewLoader = root->GetComponentInChildren<CarViewLoader>(true);
  car.playerHandler = root->GetComponent<Tarn_PlayerHandler>();
  car.rumble = root->GetComponentInChildren<Kestro_Rumble2>(true);
  car.exhausts = root->GetComponentInChildren<Kestro_Exhausts>(true);
  car.exteriorCameras = root->GetComponentInChildren<Kestro_Exterior_Cameras>(true);
  car.dashboard = root->GetComponentInChildren<Kestro_Visual_Dashboard>(true);
  car.policeSignal = root->GetComponentInChildren<PoliceSignalHandler>(true);
  car.siren = root->GetComponentInChildren<Kestro_PoliceSiren>(true);
  return car;
}

// Parents without keeping the world pose, then sets the offset, so the child lands relative to its
// parent wherever that stands. The layer is copied once; changing the parent's later does not
// reach the child. The parent must not be null.
GameObject* CarTemplateBuilder::AddChild(GameObject* parent, const std::string& name,
                                         glm::vec3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  go->SetLayer(parent->layer());
  return go;
}

// "Rio" gives "Cars/Rio/[Rio]".
std::string CarTemplateBuilder::TemplatePath(std::string_view key) {
  return "Cars/" + std::string(key) + "/[" + std::string(key) + "]";
}

void CarTemplateBuilder::RegisterTemplates() {
  // The gameplay template; every car with one also gets its view. A car object is
  // built when instantiated, so a record removed meanwhile is logged then.
  auto add = [](std::string path, const std::string& key) {
    // The factory outlives this call, so it captures its own copy of the key.
    engine::Resources::RegisterTemplate(std::move(path), [key]() -> GameObject* {
      return CarObjectBuilder::Build(key, CarObjectBuilder::Use::Gameplay);
    });
    CarObjectBuilder::RegisterViewTemplate(key);
  };
  // Only the presence of the record is tested; its content is not parsed here. The empty key is
  // refused before a path is made from it.
  auto hasSettings = [](const std::string& key) {
    return !key.empty() && engine::Resources::ReadAssetFile("Cars/" + key + "/Settings.json").has_value();
  };
  // Checking for the file first means that Load is not called at all in a build without a
  // catalogue.
  if (engine::Resources::ReadAssetFile(std::string(CarData::ResourcePath) + ".json")) {
    if (const std::shared_ptr<CarData> catalogue = CarData::Load()) {
      for (const auto& entry : catalogue->AllCars()) {
        if (!entry) continue;
        const CarInfo& info = entry->Info();
        const std::string key = info.CarRootKey();
        if (!hasSettings(key)) continue;
        // The two paths are independent: an entry may have a gameplay template, a menu template,
        // both or neither.
        if (!info.path.empty()) add(info.path, key);
        if (!info.pathForMenu.empty()) CarObjectBuilder::RegisterMenuTemplate(info.pathForMenu, key);
      }
    }
  }
  // Authored cars the catalogue does not sell yet (and builds without a catalogue)
  // still get templates under the conventional paths.
  for (const char* key : kAuthoredKeys) {
    const std::string path = TemplatePath(key);
    // This pass must follow the catalogue's, since a path that already has a template is left
    // alone. The test is on the path, not the key, so a car the catalogue registered under another
    // path can get the conventional one as well.
    if (engine::Resources::LoadTemplate(path) != nullptr || !hasSettings(key)) continue;
    add(path, key);
    if (engine::Resources::LoadTemplate(CarObjectBuilder::MenuPath(key)) == nullptr)
      CarObjectBuilder::RegisterMenuTemplate(CarObjectBuilder::MenuPath(key), key);
  }
  // The parts the cars' catalogues mount.
  TuningTemplateSlots::RegisterPartTemplates();
}

}  // namespace tarn
