#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Object.h"
#include "game/vehicle/CarSettingsData.h"

namespace tarn::engine {
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {
class CarRoot;
class CarSettingsDataContainer;
class Kestro_Axle;
class Kestro_Axles;
class Kestro_CarController;
class Kestro_Clutch;
class Kestro_Differential;
class Kestro_Engine;
class Kestro_Gearbox;
class Kestro_Input;
class Kestro_WheelCollider;
}  // namespace tarn

namespace tarn::test {

enum class DriveLayout { Front, Rear, All };

// The shape of a test car; its physics values come from a CarSettingsData record.
struct TestCarShape {
  glm::vec3 position{0.0f, 0.0f, 0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 bodyCenter{0.0f, 0.8f, 0.0f};  // box collider, in the car's frame
  glm::vec3 bodySize{1.8f, 0.6f, 4.2f};
  float wheelBase = 2.6f;    // m between the axles
  float track = 1.6f;        // m between the wheels of an axle
  float wheelHeight = 0.5f;  // m, the wheel nodes (top of the suspension travel) above the car's origin
  DriveLayout drive = DriveLayout::Rear;
  bool drivetrain = true;     // engine, clutch, gearbox and differential(s)
  bool input = true;          // the input stage
  bool applySettings = true;  // run the settings container once the car is built
};

// Everything a test reaches on a built car. Wheels: front left, front right, rear left, rear right.
struct TestCar {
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
};

// A car authored in assets/Cars, with the drive layout its template uses (the record
// itself carries no power flags).
struct AuthoredCar {
  const char* key;
  DriveLayout drive;
};
std::span<const AuthoredCar> AuthoredCars();

// The record of an authored car ("Cars/<key>/Settings"); throws when it is missing.
std::shared_ptr<CarSettings::CarSettingsData> LoadCarSettings(const std::string& key);

// A drivable car made from `settings` (the defaults of a new record when null), wired
// as a car template would be: engine → clutch → gearbox → differential → axle → wheels.
TestCar BuildTestCar(std::shared_ptr<CarSettings::CarSettingsData> settings = nullptr,
                     const TestCarShape& shape = {});

// Flat static ground whose top is at y = 0.
engine::GameObject* BuildFlatGround(float size = 2000.0f);

}  // namespace tarn::test
