/*
 * Sets stance values on a tuned car and checks where each one lands: suspension distance and
 * radius on the wheel colliders, camber and offset on the wheels, scale, width and tyre mesh on
 * the WheelSetter nodes. The first suite gets its cars from the shared fixture and writes
 * properties by id; the checks follow each write without a tick, so a change has to reach the
 * wheel within SetValue itself. Wheels 0 and 1 are the front axle, 2 and 3 the rear. The second
 * suite needs no car: it puts a WheelSetter on small hand-built node trees and tests its radius
 * and width arithmetic directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/TunedCarFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/vehicle/CarSettingsData.h"

namespace tarn {
namespace {

constexpr float kRioRadius = 0.33F;  // m, Rio's settings record
// Slack for results that pass through float arithmetic, such as 0.33 * 1.1 = 0.363. Values that
// should arrive untouched are mostly compared with EXPECT_EQ instead, so a stray conversion shows
// up.
constexpr float kEps = 1e-5F;

// GoogleTest makes a new fixture object for each test, so SetUpTuning has run before any test body
// starts.
class StanceTest : public test::TunedCarFixture {
 protected:
  StanceTest() { SetUpTuning(); }

  // Writes through the car's property bag, the same path a live change takes, so whatever listens
  // to the property has run by the time this returns. The car is const because the property is
  // changed, not the handle.
  static void SetFloat(const Car& car, const std::string& id, float value) {
    car.Value(id).SetValue<float>(value);
  }
  static float Radius(const Car& car, int wheel) { return car.Collider(wheel)->radius; }
  // The setter sits on the model node, so this is the wheel scale: y and z carry it, while x stays
  // as it was.
  static glm::vec3 ModelScale(const Car& car, int wheel) {
    return car.wheels[wheel]->transform()->localScale();
  }
  // The width node is the parent of the model; its x carries the stretch. Keeping width here and
  // scale on the model lets either change without overwriting the other.
  static glm::vec3 PoserScale(const Car& car, int wheel) {
    return car.wheels[wheel]->_scalePoser->localScale();
  }
};

// A road car waits for its owner's values with its wheels hidden; once tuned it shows
// them and drives on what its record says.
TEST_F(StanceTest, TheWheelsStayHiddenUntilTheTuningIsAppliedThenDriveOnTheRecordsValues) {
  // BuildCar leaves the tuning out, unlike TunedCar, so the hidden state before Tune can be seen.
  Car car = BuildCar();
  Tick();
  // Fatal on purpose: the loops below index wheels 0 to 3.
  ASSERT_EQ(car.wheels.size(), 4U);
  for (WheelSetter* wheel : car.wheels) {
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->gameObject()->activeSelf());
  }

  Tune(car);
  Tick();
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    WheelSetter* wheel = car.wheels[i];
    EXPECT_TRUE(wheel->gameObject()->activeInHierarchy());
    EXPECT_EQ(car.Wheel(i)->wheelModel->gameObject()->name(), "Pivot_" + wheel->gameObject()->name())
        << "the wheel's model, not its collider node";
    // The width node sits on the pivot and carries the model.
    EXPECT_EQ(wheel->transform()->parent(), wheel->_scalePoser.Get());
    EXPECT_EQ(wheel->_scalePoser->parent(), car.Wheel(i)->wheelModel.Get());
    // With no saved diameter the car shows step 0 of its wheel data.
    EXPECT_EQ(wheel->_meshFilter->sharedMesh(), rio->wheelData[0].wheelMeshes);
    // The radius measured from the tyre mesh and the radius on the collider are checked
    // separately: the first proves the mesh fits the record, the second that the result reached
    // physics.
    EXPECT_NEAR(wheel->CalculateRadius(), kRioRadius, kEps);
    EXPECT_NEAR(Radius(car, i), kRioRadius, kEps);
    EXPECT_NEAR(car.Collider(i)->suspensionDistance, 0.2F, kEps);
    EXPECT_EQ(car.Wheel(i)->camber, 0.0F);
    EXPECT_EQ(car.Wheel(i)->offset, 0.0F);
  }
  // The message is evaluated when the check fails, which means the list has an entry, so front()
  // is not reached on an empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// The default tyre of every catalogue car measures what its record drives with, so
// tuning a car changes nothing of how it drives.
TEST_F(StanceTest, EveryCatalogueCarTunedAtItsDefaultsKeepsItsRecordsWheelRadiusAndSuspension) {
  for (const auto& entry : CarData::Load()->AllCars()) {
    const std::string key = entry->Info().CarRootKey();
    SCOPED_TRACE(key);
    const auto record = CarSettings::CarSettingsData::ForCar(key);
    ASSERT_NE(record, nullptr);
    Car car = TunedCar(key);
    for (int i = 0; i < 4; ++i) {
      // The record holds one set of wheel settings per axle, so indices 0 and 1 compare with the
      // front and 2 and 3 with the rear.
      const float expected = i < 2 ? record->axlesFrontSettings.wheelSettings.radius
                                   : record->axlesRearSettings.wheelSettings.radius;
      // Exactly: a tuned car must drive bit for bit as its template does.
      EXPECT_EQ(Radius(car, i), expected) << i;
      EXPECT_EQ(
          car.Collider(i)->suspensionDistance,
          (i < 2 ? record->axlesFrontSettings : record->axlesRearSettings).wheelSettings.suspensionDistance)
          << i;
    }
    // Removes the car before the next key builds its own, so the loop does not pile up cars in the
    // scene.
    engine::DestroyImmediate(car.parts.root);
  }
}

// The limit applies to what the collider gets, not to the stored property: 0.3 drives as 0.2 but
// still reads back as 0.3. At the low end zero, negative and tiny distances all become 0.05, while
// 0.1 passes unchanged; the cases do not fix where between 0.01 and 0.1 the replacement stops.
TEST_F(StanceTest, SuspensionIsLimitedToTwentyCentimetresAndATinyDistanceBecomesFive) {
  struct Case {
    float value;
    float distance;
  };
  const Case cases[] = {{0.0F, 0.05F},  {0.3F, 0.2F},   {0.1F, 0.1F},
                        {-0.2F, 0.05F}, {0.01F, 0.05F}, {0.2F, 0.2F}};
  Car car = TunedCar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetFloat(car, "suspensionFront", c.value);
    EXPECT_NEAR(car.Collider(0)->suspensionDistance, c.distance, kEps);
    EXPECT_NEAR(car.Collider(1)->suspensionDistance, c.distance, kEps);
    EXPECT_NEAR(car.Collider(2)->suspensionDistance, 0.2F, kEps) << "the rear axle keeps its own";
    SetFloat(car, "suspensionRear", c.value);
    EXPECT_NEAR(car.Collider(3)->suspensionDistance, c.distance, kEps);
    // Puts the rear axle back to its starting 0.2. Without this the next round's check of wheel 2
    // would read this round's value, for example 0.05 after the first case.
    SetFloat(car, "suspensionRear", 0.2F);
    EXPECT_FLOAT_EQ(car.Value("suspensionFront").GetValue<float>(), c.value) << "the bag keeps what was set";
  }
}

// Setting one axle's id must leave the other alone, hence the zero checks on wheels 2 and 0. The
// comparisons are exact because neither value is limited or scaled on its way, not even a camber
// as large as 45.
TEST_F(StanceTest, CamberAndOffsetReachTheirAxleUnlimited) {
  Car car = TunedCar();
  SetFloat(car, "camberFront", 45.0F);
  SetFloat(car, "wheelExitRear", -0.3F);
  EXPECT_EQ(car.Wheel(0)->camber, 45.0F);
  EXPECT_EQ(car.Wheel(1)->camber, 45.0F);
  EXPECT_EQ(car.Wheel(2)->camber, 0.0F);
  EXPECT_EQ(car.Wheel(0)->offset, 0.0F);
  EXPECT_EQ(car.Wheel(2)->offset, -0.3F);
  EXPECT_EQ(car.Wheel(3)->offset, -0.3F);
}

// A saved scale outside stock plus or minus 0.1 is shown and driven at the nearest
// limit; the bag keeps the saved value.
TEST_F(StanceTest, AWheelScaleIsShownAndDrivenWithinItsStockScaleStep) {
  struct Case {
    float stock;  // the car's catalogue default
    float value;
    float shown;
  };
  // The window moves with the stock value: stock 1.2 allows 1.1 to 1.3, so a saved 1.0 is shown as
  // 1.1 there, although it would be within the limits of a car whose stock is 1.0.
  const Case cases[] = {{1.0F, 1.25F, 1.1F}, {1.0F, 0.5F, 0.9F}, {1.0F, 1.05F, 1.05F},
                        {1.2F, 1.0F, 1.1F},  {1.2F, 1.3F, 1.3F}, {1.2F, 1.35F, 1.3F}};
  const PropertyDefinitionPtr scaleFront = PropertyDefinition::Load("Tuning/Properties/wheelScaleFront");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stock " << c.stock << ", " << c.value);
    // Replaces the car's whole default list with this one entry, so c.stock is what the front
    // limits are worked out from.
    Car car = TunedCar("Rio", [&](CarParts& parts) {
      PropertyInstance stock(scaleFront);
      stock.GetProperty()->SetValueWithoutNotify<float>(c.stock);
      parts.carTuning->tuningData._defaultProperties = {stock};
    });
    // Taken before the write, so the x check proves the scale left that axis alone whatever it
    // started at.
    const glm::vec3 before = ModelScale(car, 0);
    SetFloat(car, "wheelScaleFront", c.value);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(ModelScale(car, i).y, c.shown, kEps);
      EXPECT_NEAR(ModelScale(car, i).z, c.shown, kEps);
      EXPECT_EQ(ModelScale(car, i).x, before.x) << "x is the width's";
      // The collider follows the limited scale, not the saved one: a saved 1.25 gives 0.33 * 1.1 =
      // 0.363, not 0.4125.
      EXPECT_NEAR(Radius(car, i), kRioRadius * c.shown, kEps);
    }
    EXPECT_NEAR(Radius(car, 2), kRioRadius, kEps) << "the rear axle keeps its own";
    EXPECT_EQ(car.Value("wheelScaleFront").GetValue<float>(), c.value);
    engine::DestroyImmediate(car.parts.root);
  }
}

TEST_F(StanceTest, WidthStretchesOnlyTheWidthNodeAlongXAndLeavesTheRadius) {
  Car car = TunedCar();
  SetFloat(car, "widthRear", 1.2F);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(PoserScale(car, i), glm::vec3(1.2F, 1.0F, 1.0F));
    // The setter also remembers the width, which it needs when the width node is placed after the
    // value was set.
    EXPECT_EQ(car.wheels[i]->_width, 1.2F);
    EXPECT_EQ(ModelScale(car, i), glm::vec3(1.0F));
    EXPECT_NEAR(Radius(car, i), kRioRadius, kEps);
  }
  EXPECT_EQ(PoserScale(car, 0), glm::vec3(1.0F));
  // Scale and width are independent: a later scale keeps the stretch.
  SetFloat(car, "wheelScaleRear", 1.1F);
  EXPECT_EQ(PoserScale(car, 3), glm::vec3(1.2F, 1.0F, 1.0F));
  // The radius grows by the scale alone, to 0.363; the 1.2 width plays no part in it.
  EXPECT_NEAR(Radius(car, 3), kRioRadius * 1.1F, kEps);
}

TEST_F(StanceTest, ADiameterStepSwapsTheTyreAndScalesTheRimsSlotAndAStepTheCarLacksChangesNothing) {
  Car car = TunedCar();
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  // Two steps make 0 and 1 the valid indices, which the out-of-range values below depend on.
  ASSERT_EQ(rio->wheelData.size(), 2U);
  Property& diameter = car.Value("WheelDiameter");
  // Moves off step 0 first, so that a rejected step keeping the current tyre can be told apart
  // from one falling back to the default.
  diameter.SetValue<std::int32_t>(1);
  for (WheelSetter* wheel : car.wheels) {
    EXPECT_EQ(wheel->_meshFilter->sharedMesh(), rio->wheelData[1].wheelMeshes);
    EXPECT_NEAR(wheel->RimsRoot()->localScale().y, 1.1F, kEps);
    EXPECT_NEAR(wheel->RimsRoot()->localScale().z, 1.1F, kEps);
    EXPECT_EQ(wheel->RimsRoot()->localScale().x, 1.0F);
  }
  // Far past the end, the first index past the end, and below zero. Each must leave step 1 in
  // place and, as the last check shows, log no error.
  for (const int outside : {7, 2, -1}) {
    SCOPED_TRACE(outside);
    diameter.SetValue<std::int32_t>(outside);
    for (WheelSetter* wheel : car.wheels) {
      EXPECT_EQ(wheel->_meshFilter->sharedMesh(), rio->wheelData[1].wheelMeshes);
      EXPECT_NEAR(wheel->RimsRoot()->localScale().y, 1.1F, kEps);
    }
  }
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(StanceTest, ACarWithoutWheelDataIgnoresTheDiameterButTakesTheRest) {
  Car car = TunedCar("Rio", [](CarParts& parts) { parts.carTuning->tuningData.wheelData.clear(); });
  // Read after tuning, so it is whatever tyre the car shows when its catalogue offers none.
  const engine::MeshPtr stock = car.wheels[0]->_meshFilter->sharedMesh();
  car.Value("WheelDiameter").SetValue<std::int32_t>(1);
  EXPECT_EQ(car.wheels[0]->_meshFilter->sharedMesh(), stock);
  EXPECT_EQ(car.wheels[0]->RimsRoot()->localScale(), glm::vec3(1.0F));
  SetFloat(car, "wheelScaleFront", 1.05F);
  SetFloat(car, "widthFront", 0.9F);
  SetFloat(car, "wheelExitFront", 0.02F);
  SetFloat(car, "suspensionFront", 0.15F);
  SetFloat(car, "camberFront", -3.0F);
  // 0.33 * 1.05 = 0.3465: the radius follows the scale even with no wheel data to pick a tyre
  // from.
  EXPECT_NEAR(Radius(car, 0), kRioRadius * 1.05F, kEps);
  EXPECT_EQ(PoserScale(car, 1).x, 0.9F);
  EXPECT_EQ(car.Wheel(1)->offset, 0.02F);
  EXPECT_NEAR(car.Collider(1)->suspensionDistance, 0.15F, kEps);
  EXPECT_EQ(car.Wheel(0)->camber, -3.0F);
}

// Saved values were already in the bag when the car was tuned, so they show at once.
TEST_F(StanceTest, SavedValuesShowWhenTheCarIsTunedAndABrokenValueIsRefused) {
  // Saved before the car is tuned, since that is when the bag's values are first applied.
  CarTuningsHelper::SaveCarProperty("Rio", "camberRear", -4.0F);
  CarTuningsHelper::SaveCarProperty("Rio", "widthFront", 1.1F);
  Car car = TunedCar();
  EXPECT_EQ(car.Wheel(3)->camber, -4.0F);
  EXPECT_EQ(PoserScale(car, 0).x, 1.1F);

  SetFloat(car, "camberRear", std::numeric_limits<float>::quiet_NaN());
  // Infinity shows that the finite check comes before the limits: merely clamped, it would end at
  // 1.1 and a radius of 0.363, but the radius stays 0.33. NaN likewise leaves the last good camber
  // of -4 in place.
  SetFloat(car, "wheelScaleFront", std::numeric_limits<float>::infinity());
  EXPECT_EQ(car.Wheel(3)->camber, -4.0F);
  EXPECT_NEAR(Radius(car, 0), kRioRadius, kEps);
  EXPECT_EQ(log().Count("[CarTuning]: [CarStanceTuning]: Ignoring camberRear = nan: not a finite number"),
            1U);
  // One error per refused value.
  EXPECT_EQ(log().Errors().size(), 2U);
}

TEST_F(StanceTest, TheStockScaleIsTheCatalogueFloatDefaultElseOne) {
  const PropertyDefinitionPtr scaleRear = PropertyDefinition::Load("Tuning/Properties/wheelScaleRear");
  const auto intDefinition = std::make_shared<IntPropertyDefinition>("wheelScaleRear", 3);
  // Builds catalogue data with a single default. The float is written only into a float property;
  // for the integer definition the value argument is ignored and its own default stays.
  auto withDefault = [](const PropertyDefinitionPtr& definition, float value) {
    TuningData data;
    PropertyInstance instance(definition);
    if (instance.GetProperty()->ValueType() == PropertyValueType::Float)
      instance.GetProperty()->SetValueWithoutNotify<float>(value);
    data._defaultProperties.push_back(instance);
    return data;
  };
  // These locals must outlive the cases, which hold pointers to them.
  const TuningData none;
  const TuningData rear = withDefault(scaleRear, 1.2F);
  const TuningData ofInts = withDefault(intDefinition, 0.0F);
  struct Case {
    const char* name;
    const TuningData* data;
    float stock;
  };
  const Case cases[] = {{"no catalogue", nullptr, 1.0F},
                        {"no default", &none, 1.0F},
                        {"a float default", &rear, 1.2F},
                        {"a default of another kind", &ofInts, 1.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CarStanceTuning::GetStockWheelScale(c.data, "wheelScaleRear"), c.stock);
    // 5 and -5 lie beyond every window, so the result is the limit itself: 1.3 and 1.1 for stock
    // 1.2, 1.1 and 0.9 where the stock falls back to 1.
    EXPECT_NEAR(CarStanceTuning::ClampWheelScale(c.data, "wheelScaleRear", 5.0F), c.stock + 0.1F, kEps);
    EXPECT_NEAR(CarStanceTuning::ClampWheelScale(c.data, "wheelScaleRear", -5.0F), c.stock - 0.1F, kEps);
  }
  EXPECT_EQ(CarStanceTuning::GetStockWheelScale(&rear, "wheelScaleFront"), 1.0F) << "another id";
}

// ---- the wheel setter ----

class WheelSetterTest : public test::AppFixture {
 protected:
  static engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

// Each chosen axis gives half the mesh size times the scales of the nodes from the mesh up to the
// setter, taken without sign, and the largest wins. With the mesh below, y is 0.3 * 1.1 * 2.0 =
// 0.66 and beats x at 0.1; mirrored, x is 0.1 * 3 = 0.3. An empty axis mask gives 0.
TEST_F(WheelSetterTest, TheRadiusIsTheLargestHalfSizeAlongItsAxesThroughTheScalesDownToTheMesh) {
  struct Case {
    const char* name;
    bool meshOnChild;
    glm::vec3 setterScale;
    glm::vec3 childScale;
    std::uint8_t axes;
    float radius;
  };
  // The tyre is 0.2 wide (x) and 0.6 across (y, z).
  const Case cases[] = {
      {"own mesh, x and y", false, glm::vec3(1.0F), glm::vec3(1.0F), WheelSetter::X | WheelSetter::Y, 0.3F},
      {"own mesh, scaled",
       false,
       {1.0F, 1.2F, 1.2F},
       glm::vec3(1.0F),
       WheelSetter::X | WheelSetter::Y,
       0.36F},
      {"x alone", false, glm::vec3(1.0F), glm::vec3(1.0F), WheelSetter::X, 0.1F},
      {"z alone", false, {1.0F, 1.0F, 1.5F}, glm::vec3(1.0F), WheelSetter::Z, 0.45F},
      {"no axis", false, glm::vec3(1.0F), glm::vec3(1.0F), 0, 0.0F},
      {"mesh below, both scales",
       true,
       {1.0F, 1.1F, 1.1F},
       {1.0F, 2.0F, 1.0F},
       WheelSetter::X | WheelSetter::Y,
       0.66F},
      {"mirrored", false, {-3.0F, 1.0F, 1.0F}, glm::vec3(1.0F), WheelSetter::X, 0.3F},
  };
  const engine::MeshPtr tyre = engine::CreateBoxMesh("Tyre", {0.2F, 0.6F, 0.6F});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* model = engine::GameObject::Create("Model");
    model->transform()->SetLocalScale(c.setterScale);
    engine::GameObject* holder = model;
    if (c.meshOnChild) {
      // Two levels deep, with the extra scale on the middle node, so a calculation that looked
      // only at the mesh's node and the setter's would miss the factor of 2.
      holder = Child(Child(model, "Middle"), "Tyre");
      holder->transform()->parent()->SetLocalScale(c.childScale);
    }
    auto* filter = holder->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(tyre);
    auto* setter = model->AddComponent<WheelSetter>();
    setter->_meshFilter = filter;
    setter->_radiusAxis = c.axes;
    EXPECT_NEAR(setter->CalculateRadius(), c.radius, kEps);
    engine::DestroyImmediate(model);
  }
  // A setter with no mesh filter reports 0 instead of failing.
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<WheelSetter>();
  EXPECT_EQ(bare->CalculateRadius(), 0.0F);
}

// The tree starts as Pivot, Model, ScalePoser and must end as Pivot, ScalePoser, Model. With the
// width node at the pivot's origin, its x scale stretches the model about the hub rather than
// shifting it sideways.
TEST_F(WheelSetterTest, AtThePivotTheWidthNodeTakesTheModelAndStretchesItAboutTheHub) {
  engine::GameObject* pivot = engine::GameObject::Create("Pivot");
  pivot->transform()->SetPosition({1.0F, 0.3F, 1.2F});
  engine::GameObject* model = Child(pivot, "Model");
  model->transform()->SetLocalPosition({0.0F, 0.0F, 0.0F});
  engine::GameObject* poser = Child(model, "ScalePoser");
  // A leftover scale that has to be replaced, not multiplied: the result is 1.25, 1, 1.
  poser->transform()->SetLocalScale({3.0F, 3.0F, 3.0F});
  auto* setter = model->AddComponent<WheelSetter>();
  setter->_scalePoser = poser->transform();
  // Set before the pivot exists, so OnWheelPivotCreated has to apply the remembered width.
  setter->UpdateWidth(1.25F);

  setter->OnWheelPivotCreated();
  EXPECT_EQ(poser->transform()->parent(), pivot->transform());
  EXPECT_EQ(model->transform()->parent(), poser->transform());
  EXPECT_EQ(poser->transform()->localPosition(), glm::vec3(0.0F));
  EXPECT_EQ(poser->transform()->localScale(), glm::vec3(1.25F, 1.0F, 1.0F));
  EXPECT_NEAR(glm::distance(model->transform()->position(), glm::vec3(1.0F, 0.3F, 1.2F)), 0.0F, kEps);

  // Once the node is in place, a new width shows at once and replaces the old one: 0.8, not 1.25 *
  // 0.8.
  setter->UpdateWidth(0.8F);
  EXPECT_EQ(poser->transform()->localScale(), glm::vec3(0.8F, 1.0F, 1.0F));
  EXPECT_EQ(model->transform()->localScale(), glm::vec3(1.0F));
}

}  // namespace
}  // namespace tarn
