#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/core/Object.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
// The parts a test reaches, complete.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn::test {

using tarn::DriveLayout;

// A car shape for unit tests: the game's car without stability aids, aerodynamics and
// add-ons, so a test sees only the components it exercises.
struct TestCarShape : CarShape {
  TestCarShape() {
    aids = false;
    addOns = false;
  }
};

// Everything a test reaches on a built car (wheels: front left, front right, rear left, rear right).
using TestCar = CarParts;

// The cars authored in assets/Cars, with the layout and body their templates use.
using AuthoredCar = tarn::AuthoredCar;
inline std::span<const AuthoredCar> AuthoredCars() { return CarTemplateBuilder::AuthoredCars(); }

// The record of an authored car ("Cars/<key>/Settings"); throws when it is missing.
std::shared_ptr<CarSettings::CarSettingsData> LoadCarSettings(const std::string& key);

// A drivable car made from `settings` (the defaults of a new record when null) by the
// game's template builder.
TestCar BuildTestCar(std::shared_ptr<CarSettings::CarSettingsData> settings = nullptr,
                     const TestCarShape& shape = {});

// Flat static ground whose top is at y = 0.
engine::GameObject* BuildFlatGround(float size = 2000.0f);

}  // namespace tarn::test
