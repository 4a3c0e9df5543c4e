#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TuningFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/WheelCollider.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningSyncer.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/parts/RimsAndNeonTemplates.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn::test {

// The tuning holder, the rims and neon templates and a road scene (outside the main
// menu, where a car waits to be tuned); cars are the game's own car objects.
class TunedCarFixture : public TuningFixture {
 protected:
  static constexpr int kRoadScene = 5;
  using CarEdit = std::function<void(CarParts&)>;

  // A built car with its tuning pieces at hand.
  struct Car {
    CarParts parts;
    CarTuning* tuning = nullptr;
    CarRimsTuning* rims = nullptr;
    CarStanceTuning* stance = nullptr;
    std::vector<WheelSetter*> wheels;  // front left, front right, rear left, rear right

    engine::WheelCollider* Collider(int i) const { return parts.colliders[static_cast<std::size_t>(i)]; }
    Kestro_WheelCollider* Wheel(int i) const { return parts.wheels[static_cast<std::size_t>(i)]; }
    PropertyBag& Bag() const { return *tuning->PropertyBag(); }
    Property& Value(const std::string& id) const { return *Bag().GetProperty(id); }
  };

  TunedCarFixture() {
    engine::SceneManager::RegisterScene(kRoadScene, "Road", [] {});
    engine::SceneManager::LoadScene(kRoadScene);
    Tick();
  }

  // Catalogue, holder (with `edit`) and templates.
  void SetUpTuning(const Edit& edit = {}) {
    StartTuning(edit);
    RimsAndNeonTemplates::RegisterTemplates();
  }

  // A gameplay car of `key`, untuned as a road car is until its owner's values are known.
  Car BuildCar(const std::string& key = "Rio") {
    Car car;
    // Without its syncer nothing sets the car up: it waits as another player's car does
    // until its owner's values arrive.
    engine::World& world = engine::Application::Require().world();
    world.BeginConstruction();
    engine::GameObject* root = CarObjectBuilder::Build(key, CarObjectBuilder::Use::Gameplay);
    if (root != nullptr)
      if (auto* syncer = root->GetComponent<CarTuningSyncer>()) engine::DestroyImmediate(syncer);
    world.EndConstruction();
    car.parts = CarTemplateBuilder::Parts(root);
    car.tuning = car.parts.carTuning;
    car.rims = car.parts.root->GetComponent<CarRimsTuning>();
    car.stance = car.parts.root->GetComponent<CarStanceTuning>();
    if (car.stance != nullptr)
      for (const auto& wheel : car.stance->_wheels) car.wheels.push_back(wheel.Get());
    return car;
  }
  // The player's own car set up as its syncer does: saved values, then the components.
  static void Tune(Car& car, bool local = true) {
    car.tuning->Activate(local);
    car.tuning->Initialize();
  }
  Car TunedCar(const std::string& key = "Rio", const CarEdit& edit = {}) {
    Car car = BuildCar(key);
    if (edit) edit(car.parts);
    Tune(car);
    Tick();
    return car;
  }

  // The rims instances on the car's wheels, by name.
  static std::vector<std::string> RimsNames(const Car& car) {
    std::vector<std::string> names;
    for (const auto& entry : car.rims->RimsOnWheels())
      names.push_back(entry.second.Get() != nullptr ? entry.second->gameObject()->name() : "(gone)");
    return names;
  }
};

}  // namespace tarn::test
