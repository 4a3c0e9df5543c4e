#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/assembly/CarBodyShape.h"

namespace tarn::engine {
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {
class CarRoot;
class CarTuning;
class CarViewLoader;
class Kestro_Exhausts;
class Kestro_Exterior_Cameras;
class Kestro_PoliceSiren;
class Kestro_Rumble2;
class Kestro_Visual_Dashboard;
class PoliceSignalHandler;
class Tarn_PlayerHandler;
class CarSettingsDataContainer;
class Kestro_AeroDynamics;
class Kestro_Audio;
class Kestro_Axle;
class Kestro_Axles;
class Kestro_CarController;
class Kestro_Clutch;
class Kestro_Damage;
class Kestro_Differential;
class Kestro_Engine;
class Kestro_Gearbox;
class Kestro_Input;
class Kestro_Lights;
class Kestro_Limiter;
class Kestro_Nos;
class Kestro_OtherAddons;
class Kestro_Particles;
class Kestro_Stability;
class Kestro_WheelCollider;

// The body of a car as the builder makes it; its physics values come from a
// CarSettingsData record, its layout from a CarBodyShape.
struct CarShape {
  glm::vec3 position{0.0f, 0.0f, 0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 bodyCenter{0.0f, 0.8f, 0.0f};  // box collider, in the car's frame
  glm::vec3 bodySize{1.8f, 0.6f, 4.2f};
  float wheelBase = 2.6f;    // m between the axles
  float track = 1.6f;        // m between the wheels of an axle
  float wheelHeight = 0.5f;  // m, the wheel nodes (top of the suspension travel) above the car's origin
  DriveLayout drive = DriveLayout::Rear;
  bool drivetrain = true;  // engine, clutch, gearbox and differential(s)
  bool input = true;       // the input stage
  bool aids = true;        // stability aids and aerodynamics (with a centre-of-mass marker)
  bool addOns = true;      // add-on holder with nitrous and limiter; lights, audio, damage, particles
  float centerOfMassHeight = 0.55f;  // m above the car's origin, where the aerodynamics put it
  bool applySettings = true;         // copy the record into the components as the template is authored
};

// Every component of a built car. Wheels: front left, front right, rear left, rear right.
struct CarParts {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  CarRoot* carRoot = nullptr;
  Kestro_CarController* controller = nullptr;
  CarSettingsDataContainer* container = nullptr;
  Kestro_Input* input = nullptr;
  Kestro_Engine* engine = nullptr;
  Kestro_Clutch* clutch = nullptr;
  Kestro_Gearbox* gearbox = nullptr;
  Kestro_Differential* differential = nullptr;       // the rear one (the front one on front drive)
  Kestro_Differential* frontDifferential = nullptr;  // all-wheel drive only
  Kestro_Axles* axles = nullptr;
  Kestro_Axle* front = nullptr;
  Kestro_Axle* rear = nullptr;
  std::array<Kestro_WheelCollider*, 4> wheels{};
  std::array<engine::WheelCollider*, 4> colliders{};
  Kestro_Stability* stability = nullptr;
  Kestro_AeroDynamics* aero = nullptr;
  Kestro_OtherAddons* otherAddons = nullptr;
  Kestro_Nos* nos = nullptr;
  Kestro_Limiter* limiter = nullptr;
  Kestro_Lights* lights = nullptr;
  Kestro_Audio* audio = nullptr;
  Kestro_Damage* damage = nullptr;
  Kestro_Particles* particles = nullptr;
  // The car object's parts (null on a car made by Build alone).
  CarTuning* carTuning = nullptr;
  CarViewLoader* viewLoader = nullptr;
  Tarn_PlayerHandler* playerHandler = nullptr;
  Kestro_Rumble2* rumble = nullptr;
  Kestro_Exhausts* exhausts = nullptr;
  Kestro_Exterior_Cameras* exteriorCameras = nullptr;
  Kestro_Visual_Dashboard* dashboard = nullptr;
  PoliceSignalHandler* policeSignal = nullptr;
  Kestro_PoliceSiren* siren = nullptr;
};

// A car authored in assets/Cars/<key> (Settings.json and Body.json), with the layout
// and body its template uses.
struct AuthoredCar {
  const char* key;
  DriveLayout drive;
  CarShape shape;
};

// Makes drivable cars from their physics records and registers the catalogue's car
// templates with Resources.
class CarTemplateBuilder {
 public:
  // The cars with authored physics, in catalogue order, then those the catalogue does
  // not sell. Their bodies are read once per application.
  static std::span<const AuthoredCar> AuthoredCars();
  // The authored car of that key, or null.
  static const AuthoredCar* Find(std::string_view key);
  // The body a template of that key gets: its Body.json, else (logging one error) the
  // default shape.
  static CarShape ShapeFor(std::string_view key);

  // A car made from `settings` (the defaults of a new record when null), wired as
  // engine → clutch → gearbox → differential(s) → axles → wheels. The hierarchy is
  // built inactive, the record copied in, and then woken (unless shape.applySettings
  // is false, when it is woken with the components' own defaults).
  static CarParts Build(std::shared_ptr<CarSettings::CarSettingsData> settings, const CarShape& shape = {});

  // The parts of a car made by Build or a template (null where it has none).
  static CarParts Parts(engine::GameObject* root);

  // A new child of `parent` on its layer, at a local position: how car parts are added.
  static engine::GameObject* AddChild(engine::GameObject* parent, const std::string& name,
                                      glm::vec3 localPosition = glm::vec3(0.0f));

  // The resource path of a car's gameplay template ("Cars/<key>/[<key>]").
  static std::string TemplatePath(std::string_view key);
  // Registers a template under each catalogue entry's path whose car has a physics
  // record (assets/Cars/<key>/Settings.json). Without a catalogue it registers the
  // authored cars under their conventional paths. The record is read when a car is
  // instantiated; a car whose record is gone then logs an error and yields null.
  static void RegisterTemplates();
};

}  // namespace tarn
