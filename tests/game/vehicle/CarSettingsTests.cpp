/*
 * Checks the copying of values between a car settings record and the components of a car, in both
 * directions. SetSettings writes the container's record into body, drivetrain, axles and wheels;
 * GetSettingsToData reads the car back into the record. The tests on copying build a car, give its
 * container the Distinct record and look for that record's numbers, or for their absence where a
 * part has been taken away. The gear ratios are shared rather than copied, so a write to an
 * element on either side reaches the other. The last tests load the authored cars and drive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

using CarSettings::CarSettingsData;
using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

class CarSettingsTest : public test::VehicleFixture {
 protected:
  CarSettingsTest() { UseNeutralSettings(); }

  // A record whose every copied value differs from the components' construction defaults.
  static std::shared_ptr<CarSettingsData> Distinct() {
    // Values left unset keep the record's defaults, and a test can tell nothing from those, so a
    // new expectation needs its field set here first.
    auto d = std::make_shared<CarSettingsData>();
    d->rigidbodySettings = {1234.0f, 0.03f, 0.4f, true, true, false, false};
    d->engineSettings.minEngineRPM = 900.0f;
    d->engineSettings.maxEngineRPM = 6600.0f;
    d->engineSettings.turboCharged = true;
    d->engineSettings.maximumTorqueAsNM = 333.0f;
    d->clutchSettings.engageRPM = 1111.0f;
    d->clutchSettings.automaticClutch = false;
    d->gearboxSettings.gearRatios = {3.3f, 2.2f, 1.1f};
    d->gearboxSettings.shiftUpRPM = 5900.0f;
    d->gearboxSettings.shiftingTime = 0.9f;
    d->differentialSettings = {DifferentialType::Open, 55.0f, 4.1f};
    d->axlesFrontSettings.isSteer = true;
    d->axlesFrontSettings.maxSteerAngle = 33.0f;
    d->axlesFrontSettings.maxBrakeTorque = 4444.0f;
    d->axlesFrontSettings.wheelSettings.radius = 0.31f;
    d->axlesFrontSettings.wheelSettings.camber = 2.0f;
    d->axlesFrontSettings.wheelSettings.suspensionSpring = 41000.0f;
    d->axlesFrontSettings.wheelSettings.sidewaysFrictionExtremumValue = 1.2f;
    d->axlesRearSettings.isHandbrake = true;
    d->axlesRearSettings.wheelSettings.radius = 0.34f;
    d->axlesRearSettings.wheelSettings.mass = 27.0f;
    d->inputsSettings.autoReverse = false;
    d->dynamicsSettings.downForce = 22.0f;
    d->stabilitySettings.engageABSThreshold = 0.45f;
    return d;
  }
};

TEST_F(CarSettingsTest, SetSettingsCopiesTheRecordIntoEveryComponent) {
  TestCar car = BuildTestCar(Distinct(), [] {
    TestCarShape s;
    // Building must not copy the record yet: the two components added below have to be there when
    // SetSettings runs.
    s.applySettings = false;
    return s;
  }());
  auto* aero = car.root->AddComponent<Kestro_AeroDynamics>();
  auto* stability = car.root->AddComponent<Kestro_Stability>();
  // The record says 0.9, so 0.25 surviving shows that SetSettings skips this field.
  car.gearbox->shiftingTime = 0.25f;
  car.container->SetSettings();

  EXPECT_FLOAT_EQ(car.body->mass(), 1234.0f);
  EXPECT_FLOAT_EQ(car.body->drag(), 0.03f);
  EXPECT_FLOAT_EQ(car.body->angularDrag(), 0.4f);
  EXPECT_FALSE(car.body->automaticCenterOfMass());
  EXPECT_FLOAT_EQ(car.engine->minEngineRPM, 900.0f);
  EXPECT_FLOAT_EQ(car.engine->maxEngineRPM, 6600.0f);
  EXPECT_TRUE(car.engine->turboCharged);
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, 333.0f);
  EXPECT_FLOAT_EQ(car.clutch->engageRPM, 1111.0f);
  EXPECT_FALSE(car.clutch->automaticClutch);
  EXPECT_EQ(car.gearbox->gearRatios, (std::vector<float>{3.3f, 2.2f, 1.1f}));
  EXPECT_FLOAT_EQ(car.gearbox->shiftUpRPM, 5900.0f);
  EXPECT_FLOAT_EQ(car.gearbox->shiftingTime, 0.25f);  // never copied
  EXPECT_EQ(car.differential->differentialType, DifferentialType::Open);
  EXPECT_FLOAT_EQ(car.differential->limitedSlipRatio, 55.0f);
  EXPECT_FLOAT_EQ(car.differential->finalDriveRatio, 4.1f);
  EXPECT_TRUE(car.front->isSteer);
  EXPECT_FLOAT_EQ(car.front->maxSteerAngle, 33.0f);
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, 4444.0f);
  EXPECT_TRUE(car.rear->isHandbrake);
  EXPECT_FALSE(car.input->autoReverse);
  EXPECT_FLOAT_EQ(aero->downForce, 22.0f);
  EXPECT_FLOAT_EQ(stability->engageABSThreshold, 0.45f);
  // Colliders 0 and 1 belong to the front axle and take 0.31, while 2 and 3 are the rear's and
  // take 0.34, so swapped axles would show.
  for (int i : {0, 1}) {
    EXPECT_FLOAT_EQ(car.colliders[i]->radius, 0.31f);
    EXPECT_FLOAT_EQ(car.wheels[i]->camber, 2.0f);
    EXPECT_FLOAT_EQ(car.colliders[i]->suspensionSpring.spring, 41000.0f);
    EXPECT_FLOAT_EQ(car.colliders[i]->sidewaysFriction.extremumValue, 1.2f);
  }
  for (int i : {2, 3}) {
    EXPECT_FLOAT_EQ(car.colliders[i]->radius, 0.34f);
    EXPECT_FLOAT_EQ(car.colliders[i]->mass, 27.0f);
  }
}

// The record and the gearbox hold one ratio array: a ratio either replaces, both see.
TEST_F(CarSettingsTest, TheGearboxAndTheRecordShareOneRatioArray) {
  const auto record = Distinct();  // 3.3, 2.2, 1.1
  // The default shape lets the build copy the record in, so the array is shared before SetSettings
  // is called here.
  TestCar car = BuildTestCar(record);
  ASSERT_TRUE(car.gearbox->gearRatios.SharesWith(record->gearboxSettings.gearRatios));
  // Written through the record and read through the gearbox, where gear 1 is the second ratio: 1.9
  // and no longer 2.2.
  record->gearboxSettings.gearRatios[1] = 1.9f;
  car.gearbox->currentGear = 1;
  EXPECT_FLOAT_EQ(car.gearbox->CurrentRatio(), 1.9f);
  // The other way round: the gearbox writes and the record, also as JSON, shows 0.9.
  car.gearbox->gearRatios[2] = 0.9f;
  EXPECT_FLOAT_EQ(record->gearboxSettings.gearRatios[2], 0.9f);
  EXPECT_NE(engine::JsonUtility::ToJson(record->gearboxSettings).find("\"gearRatios\":[3.3,1.9,0.9]"),
            std::string::npos);

  // Reading the car back keeps the one array.
  car.container->GetSettingsToData();
  EXPECT_TRUE(record->gearboxSettings.gearRatios.SharesWith(car.gearbox->gearRatios));
  // A whole new list is the gearbox's own, and a copied record has an array of its own.
  CarSettingsData copy = *record;
  // Copying a record clones the ratios, so 5.0 stays in the copy and the original keeps 3.3.
  copy.gearboxSettings.gearRatios[0] = 5.0f;
  // Assigning a list gives the gearbox a new array, unlike writing to an element, which the record
  // would see.
  car.gearbox->gearRatios = {4.0f, 3.0f};
  EXPECT_EQ(record->gearboxSettings.gearRatios, (std::vector<float>{3.3f, 1.9f, 0.9f}));
  // Copied in again, the gearbox shares the record's array once more.
  car.container->SetSettings();
  EXPECT_TRUE(car.gearbox->gearRatios.SharesWith(record->gearboxSettings.gearRatios));
  EXPECT_EQ(car.gearbox->gearRatios, (std::vector<float>{3.3f, 1.9f, 0.9f}));
}

TEST_F(CarSettingsTest, AMissingBodyIsReportedAndTheRestIsStillCopied) {
  TestCar car = BuildTestCar();
  // An object with neither body nor controller: the body is missed first, then the controller, and
  // the expectations rely on that order.
  auto* loose = engine::GameObject::Create("Loose");
  auto* container = loose->AddComponent<CarSettingsDataContainer>();
  container->CarSettingsData = Distinct();
  container->SetSettings();
  ASSERT_EQ(log().Errors().size(), 2u);  // no body, no controller
  EXPECT_NE(log().Errors()[0].find("[CarSettingsDataContainer]"), std::string::npos);
  EXPECT_NE(log().Errors()[0].find("Rigidbody"), std::string::npos);
  EXPECT_NE(log().Errors()[1].find("Kestro_CarController"), std::string::npos);

  log().Clear();
  // Here only the body is gone, so there is one error and the engine still gets its 333 Nm.
  engine::DestroyImmediate(car.body);
  car.container->CarSettingsData = Distinct();
  car.container->SetSettings();
  EXPECT_EQ(log().Errors().size(), 1u);
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, 333.0f);
}

TEST_F(CarSettingsTest, ACarWithOneAxleGetsNoAxleOrWheelValues) {
  TestCar car = BuildTestCar();
  engine::DestroyImmediate(car.rear->gameObject());
  // Front and rear are told apart only when there are two axles, so the surviving axle keeps its
  // old values although the record holds 0.31 and isSteer true.
  const float radius = car.colliders[0]->radius;
  car.container->CarSettingsData = Distinct();
  car.container->SetSettings();
  EXPECT_FALSE(car.front->isSteer);
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, radius);
  // The engine does not depend on the axles and is filled as usual.
  EXPECT_FLOAT_EQ(car.engine->maximumTorqueAsNM, 333.0f);
}

TEST_F(CarSettingsTest, AnAxleMissingAWheelGetsItsOwnValuesOnlyAndNamesBothWheels) {
  TestCar car = BuildTestCar();
  // The wheel object stays on the car; only the axle's reference to it is cleared.
  car.front->rightWheelCollider = nullptr;
  const float radius = car.colliders[0]->radius;
  car.container->CarSettingsData = Distinct();
  car.container->SetSettings();
  EXPECT_TRUE(car.front->isSteer);
  EXPECT_FLOAT_EQ(car.front->maxBrakeTorque, 4444.0f);
  // The left wheel is there but gets nothing either: wheel values go to both wheels of an axle or
  // to neither.
  EXPECT_FLOAT_EQ(car.colliders[0]->radius, radius);
  EXPECT_EQ(
      log().Errors(),
      std::vector<std::string>{"[CarSettingsDataContainer] left Wheel_FL (Kestro_WheelCollider) right null"});
}

TEST_F(CarSettingsTest, ReadingBackMakesTheRightWheelEqualTheLeft) {
  TestCar car = BuildTestCar(Distinct());
  // Left and right now differ in three values. Radius and offset are to come from the left wheel,
  // the damper from the right.
  car.colliders[0]->radius = 0.29f;
  car.wheels[0]->offset = 0.02f;
  car.colliders[1]->suspensionSpring.damper = 3100.0f;
  car.container->GetSettingsToData();
  const auto& front = car.container->CarSettingsData->axlesFrontSettings.wheelSettings;
  EXPECT_FLOAT_EQ(front.radius, 0.29f);
  EXPECT_FLOAT_EQ(car.colliders[1]->radius, 0.29f);
  EXPECT_FLOAT_EQ(car.wheels[1]->offset, 0.02f);
  EXPECT_FLOAT_EQ(front.suspensionDamper, 3100.0f);  // the spring comes from the right wheel
  EXPECT_TRUE(log().Contains("Getting settings from the car controller to the data container."));
}

// ---- the authored cars ----

TEST_F(CarSettingsTest, EveryAuthoredCarLoadsWithLowDragAndItsOwnCharacter) {
  for (const test::AuthoredCar& c : test::AuthoredCars()) {
    auto data = test::LoadCarSettings(c.key);
    EXPECT_NEAR(data->rigidbodySettings.drag, 0.01f, 1e-6f) << c.key;
    EXPECT_FALSE(data->rigidbodySettings.automaticCenterOfMass) << c.key;
    EXPECT_GE(data->gearboxSettings.gearRatios.size(), 5u) << c.key;
    EXPECT_TRUE(data->axlesFrontSettings.isSteer) << c.key;
    EXPECT_TRUE(data->axlesRearSettings.isHandbrake) << c.key;
  }
  // Compares the returned pointers and not the contents, so a change made through one loaded
  // record is seen by whoever loads that car again.
  EXPECT_EQ(test::LoadCarSettings("Rio"), test::LoadCarSettings("Rio"));  // one asset per path
  const auto kitten = test::LoadCarSettings("Kitten");
  const auto bison = test::LoadCarSettings("Bison");
  EXPECT_LT(kitten->rigidbodySettings.mass, 1200.0f);
  EXPECT_GT(bison->rigidbodySettings.mass, 1600.0f);
  EXPECT_TRUE(bison->engineSettings.turboCharged);
  EXPECT_FALSE(kitten->engineSettings.turboCharged);
}

TEST_F(CarSettingsTest, EveryAuthoredCarDrivesOffUnderFullThrottle) {
  for (const test::AuthoredCar& c : test::AuthoredCars()) {
    TestCarShape shape;
    shape.drive = c.drive;
    shape.position = {0.0f, 0.0f, 0.0f};
    TestCar car = BuildTestCar(test::LoadCarSettings(c.key), shape);
    car.input->OverrideInputs(std::make_shared<Kestro_Inputs>(Kestro_Inputs{1.0f, 0, 0, 0, 0, 0, {}}));
    // Six seconds under the overriding inputs must bring the car past 40 km/h and out of gear 0,
    // the first.
    Seconds(6.0f, kStep);
    EXPECT_GT(car.controller->speed, 40.0f) << c.key;
    EXPECT_GT(car.controller->maximumSpeed, 150.0f) << c.key;
    EXPECT_GT(car.controller->currentGear, 0) << c.key;
    // Removed at once, since the next car is built at the same position and would collide with it.
    engine::DestroyImmediate(car.root);
  }
}

}  // namespace
}  // namespace tarn
