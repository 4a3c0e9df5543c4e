/*
 * Checks the text rows of the telemetry panel against a car whose controller is frozen, so written
 * values stay put. The fixture registers the panel's template and instantiates it by path. A test
 * then makes a car the scene manager's active vehicle, writes into its controller and calls the
 * panel's Update directly, without letting a frame pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/AidsFixture.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/hud/Kestro_Telemetry.h"

namespace tarn {
namespace {

class TelemetryTest : public test::AidsFixture {
 protected:
  TelemetryTest() {
    UseNeutralSettings();
    // The template has to be registered before the next line can load it by its path.
    Kestro_Telemetry::InstallTemplate();
    const engine::Template* authored = engine::Resources::LoadTemplate(Kestro_Telemetry::TemplatePath);
    panel = engine::Instantiate(*authored)->GetComponent<Kestro_Telemetry>();
  }

  // Rows are handles, so one that was not wired would be dereferenced as null here; the first test
  // checks the wiring.
  static std::string Text(const Kestro_Telemetry::Text& row) { return row.Get()->text(); }

  // A car held still, so what a test writes into its controller stays.
  test::TestCar Car(bool withStability) {
    test::TestCar car = test::BuildTestCar();
    if (withStability) car.stability = AddOn<Kestro_Stability>(car, "Stability");
    FreezeController(car);
    // The panel shows the scene manager's active vehicle, so calling Car a second time switches
    // the panel to the newer car.
    Kestro_SceneManager::Instance()->activePlayerVehicle = car.controller;
    return car;
  }

  Kestro_Telemetry* panel = nullptr;
};

TEST_F(TelemetryTest, TheAuthoredSettingsNameTheRegisteredPanelAndLeaveItOff) {
  const std::optional<std::string> authored = engine::Resources::ReadAssetFile("Kestro_Settings.json");
  ASSERT_TRUE(authored.has_value());
  Kestro_Settings settings;
  // The file is laid over default settings, so a field it leaves out keeps its default.
  engine::JsonUtility::FromJsonOverwrite(*authored, settings);
  EXPECT_FALSE(settings.useTelemetry);
  EXPECT_EQ(settings.KestroTelemetry, Kestro_Telemetry::TemplatePath);
  ASSERT_NE(panel, nullptr);
  // Counting the wired rows covers the 19 single ones listed; the per-wheel rows are sampled by
  // two fields in the loop below.
  int wired = 0;
  for (const auto* row :
       {&panel->ABS, &panel->ESP, &panel->TCS, &panel->wheelSpeed, &panel->physicalSpeed, &panel->engineRPM,
        &panel->gear, &panel->finalTorque, &panel->controllable, &panel->throttle_P, &panel->steer_P,
        &panel->brake_P, &panel->handbrake_P, &panel->clutch_P, &panel->throttle_V, &panel->steer_V,
        &panel->brake_V, &panel->handbrake_V, &panel->clutch_V})
    wired += row->Get() != nullptr ? 1 : 0;
  EXPECT_EQ(wired, 19);
  for (const auto& info : panel->wheelInfos) {
    EXPECT_NE(info.wheelName.Get(), nullptr);
    EXPECT_NE(info.GroundHit_Wheel.Get(), nullptr);
  }
}

TEST_F(TelemetryTest, TheGearRowReadsReverseNeutralWhileShiftingAndTheGearNumber) {
  test::TestCar car = Car(true);
  struct Case {
    int direction, gear;
    bool shifting;
    const char* expected;
  };
  // The cases fix the precedence. Reverse wins over shifting, shifting wins over the gear number,
  // and the number is the zero-based gear plus one, so gear 4 reads 5.
  for (const Case& c :
       {Case{-1, 3, false, "Gear: R"}, Case{-1, 0, true, "Gear: R"}, Case{1, 2, true, "Gear: N"},
        Case{1, 0, false, "Gear: 1"}, Case{1, 4, false, "Gear: 5"}}) {
    car.controller->direction = c.direction;
    car.controller->currentGear = c.gear;
    car.controller->shiftingNow(c.shifting);
    panel->Update();
    EXPECT_EQ(Text(panel->gear), c.expected) << c.direction << " " << c.gear << " " << c.shifting;
  }
}

TEST_F(TelemetryTest, ACarWithoutStabilityShowsNotEquippedAndItsOtherRowsStillUpdate) {
  test::TestCar car = Car(false);
  car.controller->engineRPM = 3456.4f;
  car.controller->throttleInput_P = 0.456f;
  car.controller->canControl = false;
  panel->Update();
  EXPECT_EQ(Text(panel->ABS), "ABS: Not Equipped");
  EXPECT_EQ(Text(panel->ESP), "ESP: Not Equipped");
  EXPECT_EQ(Text(panel->TCS), "TCS: Not Equipped");
  // Engine speed is shown as a whole number, 3456.4 as 3456, and pedals with two decimals, 0.456
  // as 0.46.
  EXPECT_EQ(Text(panel->engineRPM), "Engine RPM: 3456");
  EXPECT_EQ(Text(panel->throttle_P), "Player Throttle: 0.46");
  EXPECT_EQ(Text(panel->controllable), "Controllable: False");
  EXPECT_EQ(Text(panel->wheelInfos[0].wheelName), "Name: " + car.colliders[0]->gameObject()->name());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the slip value open.
  EXPECT_EQ(Text(panel->wheelInfos[0].Sideways_Wheel).rfind("Slip_Sd: ", 0), 0u);

  // The same panel has to pick up the new active car and its stability add-on, without being
  // created anew.
  test::TestCar aided = Car(true);
  aided.stability->ABSEngaged = true;
  panel->Update();
  EXPECT_EQ(Text(panel->ABS), "ABS: Engaged");
  EXPECT_EQ(Text(panel->ESP), "ESP: Not Engaged");
}

TEST_F(TelemetryTest, WithoutAnActiveCarTheTextsStay) {
  test::TestCar car = Car(false);
  car.controller->engineRPM = 1200.0f;
  panel->Update();
  ASSERT_EQ(Text(panel->engineRPM), "Engine RPM: 1200");
  Kestro_SceneManager::Instance()->activePlayerVehicle = nullptr;
  // The controller changes after the car has stopped being active. The old 1200 must remain, and
  // the panel must also drop its reference to the car.
  car.controller->engineRPM = 5000.0f;
  panel->Update();
  EXPECT_EQ(Text(panel->engineRPM), "Engine RPM: 1200");
  EXPECT_EQ(panel->carController.Get(), nullptr);
}

}  // namespace
}  // namespace tarn
