#include "TestCar.h"

#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Axle.h"
#include "game/vehicle/Kestro_Axles.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Clutch.h"
#include "game/vehicle/Kestro_Differential.h"
#include "game/vehicle/Kestro_Engine.h"
#include "game/vehicle/Kestro_Gearbox.h"
#include "game/vehicle/Kestro_Input.h"
#include "game/vehicle/Kestro_WheelCollider.h"

namespace tarn::test {

namespace {

using engine::GameObject;

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  go->SetLayer(parent->layer());
  return go;
}

Kestro_WheelCollider* Wheel(GameObject* axle, const std::string& name, glm::vec3 carLocal, int layer) {
  GameObject* node = Child(axle, name, carLocal);
  node->SetLayer(layer);
  node->AddComponent<engine::WheelCollider>();
  return node->AddComponent<Kestro_WheelCollider>();
}

Kestro_Differential* Differential(GameObject* parent, const std::string& name, Kestro_CarController* car,
                                  Kestro_Axle* axle) {
  auto* d = Child(parent, name)->AddComponent<Kestro_Differential>();
  d->SetCarController(car);
  d->connectedAxle = axle;
  return d;
}

}  // namespace

std::span<const AuthoredCar> AuthoredCars() {
  static constexpr AuthoredCar kCars[] = {
      {"Rio", DriveLayout::Rear},
      {"Kitten", DriveLayout::Front},
      {"Bison", DriveLayout::Rear},
      {"Patrol", DriveLayout::All},
  };
  return kCars;
}

std::shared_ptr<CarSettings::CarSettingsData> LoadCarSettings(const std::string& key) {
  auto data = CarSettings::CarSettingsData::ForCar(key);
  if (!data) throw std::runtime_error("no car settings for " + key);
  return data;
}

TestCar BuildTestCar(std::shared_ptr<CarSettings::CarSettingsData> settings, const TestCarShape& shape) {
  if (!settings) settings = std::make_shared<CarSettings::CarSettingsData>();
  const int vehicleLayer = engine::LayerMask::NameToLayer("Kestro_Vehicle");
  const int wheelLayer = engine::LayerMask::NameToLayer("Kestro_WheelCollider");

  TestCar car;
  car.root = GameObject::Create("TestCar");
  // Built inactive, as a template is, so every component wakes once the car is whole.
  car.root->SetActive(false);
  car.root->SetLayer(vehicleLayer);
  car.root->transform()->SetPositionAndRotation(shape.position, shape.rotation);
  auto* box = car.root->AddComponent<engine::BoxCollider>();
  box->SetCenter(shape.bodyCenter);
  box->SetSize(shape.bodySize);
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(settings->rigidbodySettings.mass);
  car.carRoot = car.root->AddComponent<CarRoot>();
  car.controller = car.root->AddComponent<Kestro_CarController>();
  car.container = car.root->AddComponent<CarSettingsDataContainer>();
  car.container->CarSettingsData = settings;

  GameObject* axlesNode = Child(car.root, "Axles");
  car.axles = axlesNode->AddComponent<Kestro_Axles>();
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
  for (int i = 0; i < 4; ++i) car.colliders[i] = car.wheels[i]->GetComponent<engine::WheelCollider>();
  car.front->leftWheelCollider = car.wheels[0];
  car.front->rightWheelCollider = car.wheels[1];
  car.rear->leftWheelCollider = car.wheels[2];
  car.rear->rightWheelCollider = car.wheels[3];
  car.front->isPower = shape.drive != DriveLayout::Rear;
  car.rear->isPower = shape.drive != DriveLayout::Front;

  if (shape.drivetrain) {
    GameObject* drivetrain = Child(car.root, "Drivetrain");
    car.engine = Child(drivetrain, "Engine")->AddComponent<Kestro_Engine>();
    car.clutch = Child(drivetrain, "Clutch")->AddComponent<Kestro_Clutch>();
    car.gearbox = Child(drivetrain, "Gearbox")->AddComponent<Kestro_Gearbox>();
    car.engine->outputEvent.AddListener(car.clutch);
    car.clutch->outputEvent.AddListener(car.gearbox);
    if (shape.drive == DriveLayout::Front) {
      car.differential = Differential(drivetrain, "Differential", car.controller, car.front);
    } else {
      car.differential = Differential(drivetrain, "Differential", car.controller, car.rear);
    }
    car.gearbox->outputEvent.AddListener(car.differential);
    if (shape.drive == DriveLayout::All) {
      car.frontDifferential = Differential(drivetrain, "Differential_Front", car.controller, car.front);
      car.gearbox->outputEvent.AddListener(car.frontDifferential);
    }
  }
  if (shape.input) car.input = Child(car.root, "Inputs")->AddComponent<Kestro_Input>();

  car.root->SetActive(true);
  if (shape.applySettings) car.container->SetSettings();
  return car;
}

engine::GameObject* BuildFlatGround(float size) {
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetPosition({0.0f, -1.0f, 0.0f});
  ground->AddComponent<engine::BoxCollider>()->SetSize({size, 2.0f, size});
  return ground;
}

}  // namespace tarn::test
