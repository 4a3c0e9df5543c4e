// The local player's car has its physics record copied in again after it woke (the
// tuning's activation does it). That copy must not change how the car drives: every
// catalogue car launches to 100 km/h and reaches its top speed the same with and
// without it, under the game's authored handling preset and with presets off. Each
// run gets an application of its own, so the two runs of a car start from equal worlds.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/Launch.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

using test::VehicleFixture;

constexpr float kStep = 0.02f;
constexpr float kTimeTolerance = 0.001f;  // s: well under one physics step
constexpr float kSpeedTolerance = 0.01f;  // km/h

using test::Launch;

// What the car drives with beyond its launch: the values a handling preset or the
// road-mode handler sets over the record once the car is awake.
struct Handling {
  float angularDrag = 0.0f;
  DifferentialType differential = DifferentialType::Open;
  float frontAntiroll = 0.0f, rearAntiroll = 0.0f;
  float shiftThreshold = 0.0f;
  float wheelMass = 0.0f, forcePoint = 0.0f;
  float sidewaysGrip = 0.0f, forwardGrip = 0.0f;
  bool operator==(const Handling&) const = default;
};

Handling HandlingOf(const CarParts& car) {
  return {car.body->angularDrag(),
          car.controller->Differential()->differentialType,
          car.front->antirollForce,
          car.rear->antirollForce,
          car.gearbox->shiftThreshold,
          car.colliders[3]->mass,
          car.colliders[3]->forceAppPointDistance,
          car.wheels[3]->sidewaysFrictionCurve_Def.asymptoteValue,
          car.wheels[3]->forwardFrictionCurve_Def.extremumSlip};
}

class SettingsReapplyTest : public VehicleFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool AuthoredPreset() const { return GetParam(); }

  // A fresh application with a straight long enough for the slowest climb to top speed.
  void FreshWorld() {
    Restart();
    TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's: the car's tuning copies its record in too
    test::BuildFlatGround(40000.0f);
    if (!AuthoredPreset()) UseNeutralSettings();
    CarTemplateBuilder::RegisterTemplates();
  }

  static std::vector<std::string> CatalogueKeys() {
    std::vector<std::string> keys;
    if (const std::shared_ptr<CarData> catalogue = CarData::Load())
      for (const auto& entry : catalogue->AllCars())
        if (entry) keys.push_back(entry->Info().CarRootKey());
    return keys;
  }

  // The car's gameplay template, settled at rest (a preset is applied by then),
  // optionally with its record copied in again, settled a little more, then driven at
  // full throttle until the speed stops growing.
  Launch Drive(const std::string& key, bool reapply, Handling* handling = nullptr) {
    FreshWorld();
    const engine::Template* source = engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath(key));
    EXPECT_NE(source, nullptr) << key;
    if (source == nullptr) return {};
    CarParts car = CarTemplateBuilder::Parts(
        engine::Instantiate(*source, {0.0f, 0.3f, -19000.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
    Step(50);
    if (reapply) car.container->SetSettings();
    Step(10);
    if (handling != nullptr) *handling = HandlingOf(car);
    auto inputs = std::make_shared<Kestro_Inputs>();
    car.input->OverrideInputs(inputs);
    inputs->throttleInput = 1.0f;
    const Launch result =
        test::MeasureLaunch([this] { Step(); }, [&car] { return car.controller->speed; }, kStep);
    EXPECT_TRUE(log().Errors().empty()) << key;
    return result;
  }
};

TEST_P(SettingsReapplyTest, CopyingTheRecordAgainAfterWakingLeavesEveryCatalogueCarDrivingAlike) {
  const std::vector<std::string> keys = CatalogueKeys();
  ASSERT_EQ(keys.size(), 12u);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    Handling builtHandling, reappliedHandling;
    const Launch asBuilt = Drive(key, false, &builtHandling);
    const Launch reapplied = Drive(key, true, &reappliedHandling);
    ASSERT_GT(asBuilt.to100, 0.0f);
    EXPECT_NEAR(reapplied.to100, asBuilt.to100, kTimeTolerance);
    EXPECT_NEAR(reapplied.topSpeed, asBuilt.topSpeed, kSpeedTolerance);
    EXPECT_TRUE(reappliedHandling == builtHandling);
  }
}

// The garage car is the local player's too, and copied into when activated: it keeps
// standing still, and its gearbox still shares the asset's ratios.
class MenuCarReapplyTest : public VehicleFixture {};

TEST_F(MenuCarReapplyTest, AMenuCarCopiedIntoStaysKinematicOnTheAssetsRatios) {
  CarTemplateBuilder::RegisterTemplates();
  const engine::Template* source = engine::Resources::LoadTemplate(CarObjectBuilder::MenuPath("Rio"));
  ASSERT_NE(source, nullptr);
  CarParts car = CarTemplateBuilder::Parts(
      engine::Instantiate(*source, {0.0f, 2.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  Step(5);
  car.container->SetSettings();
  Step(50);
  EXPECT_TRUE(car.body->isKinematic());
  EXPECT_FLOAT_EQ(car.root->transform()->position().y, 2.0f);
  const auto asset = CarSettings::CarSettingsData::ForCar("Rio");
  EXPECT_FALSE(asset->rigidbodySettings.isKinematic) << "the driven car's record is not touched";
  EXPECT_TRUE(car.gearbox->gearRatios.SharesWith(asset->gearboxSettings.gearRatios));
  EXPECT_TRUE(log().Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Presets, SettingsReapplyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AuthoredPreset" : "NoPreset");
                         });

}  // namespace
}  // namespace tarn
