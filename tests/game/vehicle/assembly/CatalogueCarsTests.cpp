// Every car the catalogue sells, made from its template and its authored data: it
// builds without complaint, carries its own record and body, and drives like a car.
// The four archetypes get the full proving ground; these get a short launch.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/CarFallPreventer.h"
#include "game/vehicle/assembly/CarBodyShape.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {
namespace {

using test::VehicleFixture;

class CatalogueCarsTest : public VehicleFixture {
 protected:
  CatalogueCarsTest() {
    UseNeutralSettings();
    TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which every car's tuning reads
    CarTemplateBuilder::RegisterTemplates();
  }

  // The keys of the catalogue's cars, in its order.
  static std::vector<std::string> CatalogueKeys() {
    std::vector<std::string> keys;
    const std::shared_ptr<CarData> catalogue = CarData::Load();
    if (!catalogue) return keys;
    for (const auto& entry : catalogue->AllCars())
      if (entry) keys.push_back(entry->Info().CarRootKey());
    return keys;
  }

  CarParts Spawn(const std::string& key, glm::vec3 at) {
    const engine::Template* source = engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath(key));
    if (source == nullptr) return {};
    return CarTemplateBuilder::Parts(engine::Instantiate(*source, at, glm::quat(1, 0, 0, 0)));
  }
};

// What each template makes from these records is checked with the other authored
// cars in the proving-ground tests.
TEST_F(CatalogueCarsTest, EveryCatalogueCarIsAuthoredWithADistinctRecordAndABody) {
  const std::vector<std::string> keys = CatalogueKeys();
  ASSERT_EQ(keys.size(), 12u);
  std::set<std::tuple<float, float, float>> characters;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const AuthoredCar* authored = CarTemplateBuilder::Find(key);
    ASSERT_NE(authored, nullptr);
    const auto record = CarSettings::CarSettingsData::ForCar(key);
    const auto body = CarBodyShape::ForCar(key);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(authored->drive, body->Layout());
    EXPECT_NEAR(record->rigidbodySettings.drag, 0.01f, 1e-6f);
    // Every car carries a centre-of-mass marker, and the body has to use it.
    EXPECT_FALSE(record->rigidbodySettings.automaticCenterOfMass);
    characters.emplace(record->rigidbodySettings.mass, record->engineSettings.maximumTorqueAsNM,
                       record->differentialSettings.finalDriveRatio);
  }
  EXPECT_EQ(characters.size(), keys.size()) << "two catalogue cars share mass, torque and final drive";
  EXPECT_TRUE(log().Errors().empty());
}

// Every gameplay template puts a car that leaves the world back on the road and casts
// a shadow a little larger than its body; on flat ground that shadow finds the road
// beneath its own body.
TEST_F(CatalogueCarsTest, EveryCatalogueCarGuardsItsBodyAndCastsAShadowOfItsSize) {
  engine::GameObject* holder = engine::GameObject::Create("BlobShadows");
  holder->AddComponent<engine::MeshFilter>();
  holder->AddComponent<engine::MeshRenderer>();
  auto* system = holder->AddComponent<BlobShadowSystem>();
  const std::vector<std::string> keys = CatalogueKeys();
  ASSERT_FALSE(keys.empty());
  std::vector<CarBlobShadow*> shadows;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    SCOPED_TRACE(key);
    const CarParts car = Spawn(key, {static_cast<float>(i) * 8.0f, 0.0f, 0.0f});
    ASSERT_NE(car.root, nullptr);
    auto* guard = car.root->GetComponent<CarFallPreventer>();
    ASSERT_NE(guard, nullptr) << "on the body's object";
    EXPECT_EQ(guard->_rigidbody.Get(), car.body);
    EXPECT_EQ(guard->_minPositionY, -25.0f);
    EXPECT_EQ(guard->_maxPositionY, 25.0f);
    auto* shadow = car.root->GetComponent<CarBlobShadow>();
    ASSERT_NE(shadow, nullptr);
    const glm::vec3 body = CarTemplateBuilder::ShapeFor(key).bodySize;
    EXPECT_FLOAT_EQ(shadow->Size().x, body.x + 0.4f);
    EXPECT_FLOAT_EQ(shadow->Size().y, body.z + 0.4f);
    EXPECT_EQ(shadow->settings.opacity, CarBlobShadow::Settings{}.opacity);
    shadows.push_back(shadow);
  }
  Frames(5, kStep);
  EXPECT_EQ(system->RegisteredCount(), static_cast<int>(keys.size()));
  for (const CarBlobShadow* shadow : shadows) {
    EXPECT_TRUE(shadow->HasGround()) << shadow->gameObject()->name();
    EXPECT_NEAR(shadow->GroundPoint().y, 0.0f, 1e-3f) << shadow->gameObject()->name();
  }
  EXPECT_EQ(system->QuadCount(), static_cast<int>(keys.size()));
  EXPECT_TRUE(log().Errors().empty());
}

// Full throttle from rest for at most 16 s: 100 km/h is reached in time. The top speed
// is the one the gearing allows (the engine's limit in top gear), and the drive at that
// speed still beats the body's drag, so the drivetrain and not the drag sets it.
TEST_F(CatalogueCarsTest, EveryCatalogueCarReaches100InTimeAndHasAPlausibleTopSpeed) {
  const std::vector<std::string> keys = CatalogueKeys();
  ASSERT_FALSE(keys.empty());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    CarParts car = Spawn(key, {0.0f, 0.3f, -500.0f});
    ASSERT_NE(car.controller, nullptr);
    auto inputs = std::make_shared<Kestro_Inputs>();
    car.input->OverrideInputs(inputs);
    Step(50);
    inputs->throttleInput = 1.0f;
    float to100 = -1.0f;
    for (int i = 1; i <= static_cast<int>(16.0f / kStep) && to100 < 0.0f; ++i) {
      Step();
      if (car.controller->speed >= 100.0f) to100 = static_cast<float>(i) * kStep;
    }
    EXPECT_GT(to100, 0.0f) << "not at 100 km/h after 16 s: " << car.controller->speed;
    EXPECT_LT(std::abs(car.body->position().x), 5.0f) << "drifts sideways under full throttle";

    const float top = car.controller->maximumSpeed;
    EXPECT_GE(top, 150.0f);
    EXPECT_LE(top, 350.0f);
    const auto& s = *car.container->CarSettingsData;
    const auto& e = s.engineSettings;
    const float ratio = s.gearboxSettings.gearRatios.back() * s.differentialSettings.finalDriveRatio;
    const float radius = s.axlesRearSettings.wheelSettings.radius;
    const float boost =
        e.turboCharged ? Kestro_Engine::TurboTorqueFactor(1.0f, 1.0f, e.turboChargerCoEfficient) : 1.0f;
    const float driveAtTop =
        car.engine->NMCurve.Evaluate(e.maxEngineRPM) * e.maximumTorqueAsNM * boost * ratio / radius;
    const float dragAtTop = s.rigidbodySettings.mass * s.rigidbodySettings.drag * top / 3.6f;
    EXPECT_GT(driveAtTop, dragAtTop);
    engine::DestroyImmediate(car.root);
  }
  EXPECT_TRUE(log().Errors().empty());
}

// A body record missing or wrong is not fatal: one error, and the car still gets built.
TEST_F(CatalogueCarsTest, ACarWithoutABodyOrWithAnUnknownLayoutFallsBack) {
  const CarShape fallback = CarTemplateBuilder::ShapeFor("NoSuchCar");
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "[CarTemplateBuilder] no body shape for car NoSuchCar; using the default shape"});
  const CarShape defaults;
  EXPECT_EQ(fallback.bodySize, defaults.bodySize);
  EXPECT_EQ(fallback.wheelBase, defaults.wheelBase);
  EXPECT_EQ(fallback.drive, defaults.drive);
  EXPECT_NE(CarTemplateBuilder::Build(nullptr, fallback).controller, nullptr);

  auto odd = std::make_shared<CarBodyShape>();
  odd->drive = "Sideways";
  odd->wheelBase = 3.1f;
  engine::Resources::Register<CarBodyShape>("Cars/Odd/Body", odd);
  const CarShape shape = CarTemplateBuilder::ShapeFor("Odd");
  ASSERT_EQ(log().Errors().size(), 2u);
  EXPECT_EQ(log().Errors()[1], "[CarBodyShape] unknown drive layout \"Sideways\"; the rear axle is driven");
  EXPECT_EQ(shape.drive, DriveLayout::Rear);
  EXPECT_FLOAT_EQ(shape.wheelBase, 3.1f);
}

TEST_F(CatalogueCarsTest, LayoutNamesReadBack) {
  for (const DriveLayout layout : {DriveLayout::Front, DriveLayout::Rear, DriveLayout::All}) {
    CarBodyShape body;
    body.drive = CarBodyShape::LayoutName(layout);
    EXPECT_EQ(body.Layout(), layout) << body.drive;
  }
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
