/*
 * Builds a debug panel of text labels in code and refills it each frame from the scene's active
 * player car. Update looks the car up afresh, then passes it to one writer each for wheels,
 * driving aids, drivetrain and input. The writers share no state beyond the label slots, and their
 * text goes through Put, which skips an empty slot. InstallTemplate fills the same slots, so a new
 * figure needs a slot in the class, a label in the template and a write in one of the writers.
 */
#include "game/vehicle/hud/Kestro_Telemetry.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UiBuilder.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {

constexpr int kCanvasOrder = 90;
constexpr float kRowHeight = 26.0f, kFontSize = 20.0f;
constexpr float kColumnWidth = 260.0f;

// Joins both parts in a string reserved to their full length, so building the line takes at most
// one allocation.
void Put(const Kestro_Telemetry::Text& row, std::string_view label, std::string_view value) {
  engine::ui::TextGraphic* text = row.Get();
  if (text == nullptr) return;
  std::string line;
  line.reserve(label.size() + value.size());
  line.append(label).append(value);
  text->SetText(std::string_view(line));
}

// The formatted number only has to live until Put returns, because Put copies it into its own
// line.
void PutF(const Kestro_Telemetry::Text& row, std::string_view label, float value, int decimals) {
  Put(row, label, engine::FormatF(value, decimals));
}

const char* Engaged(bool on) { return on ? "Engaged" : "Not Engaged"; }

}  // namespace

void Kestro_Telemetry::Update() {
  const Kestro_SceneManager* scene = Kestro_SceneManager::Existing();
  // Overwritten on every update, null included, so a car assigned from elsewhere lasts no longer
  // than the next frame.
  carController = scene != nullptr ? scene->activePlayerVehicle.Get() : nullptr;
  Kestro_CarController* car = carController.Get();
  if (car == nullptr) return;
  WheelRowsFrom(*car);
  StabilityRows(*car);
  VehicleRows(*car);
  InputRows(*car);
}

void Kestro_Telemetry::WheelRowsFrom(Kestro_CarController& car) {
  const auto& wheels = car.AllWheelColliders();
  // The smaller of the two counts keeps both indexes in range: a car with six wheels shows its
  // first four, one with two fills two columns.
  const std::size_t shown = std::min<std::size_t>(wheels.size(), WheelRows);
  for (std::size_t i = 0; i < shown; ++i) {
    Kestro_WheelCollider* wheel = wheels[i].Get();
    engine::WheelCollider* physics = wheel != nullptr ? wheel->WheelCollider() : nullptr;
    // A skipped wheel does not shift the others, since column i belongs to entry i of the car's
    // own list.
    if (physics == nullptr) continue;
    const WheelInfo& row = wheelInfos[i];
    Put(row.wheelName, "Name: ", physics->gameObject()->name());
    PutF(row.RPM_Wheel, "RPM: ", physics->rpm(), 0);
    // Torque, brake and angle are read from the physics collider, while force and both slips come
    // from the game's wrapper around it.
    PutF(row.Torque_Wheel, "Torque: ", physics->motorTorque, 0);
    PutF(row.Brake_Wheel, "Brake: ", physics->brakeTorque, 0);
    PutF(row.Force_Wheel, "Force: ", wheel->bumpForce, 0);
    PutF(row.Angle_Wheel, "Angle: ", physics->steerAngle, 0);
    PutF(row.Sideways_Wheel, "Slip_Sd: ", wheel->wheelSlipAmountSideways, 2);
    PutF(row.Forward_Wheel, "Slip_Fwd: ", wheel->wheelSlipAmountForward, 2);
    // The collider must be checked before its object is asked for a name. A wheel that has one but
    // is not grounded gets an empty name.
    if (const engine::Collider* ground = wheel->wheelHit.collider())
      Put(row.GroundHit_Wheel,
          "Hit: ", physics->isGrounded() ? std::string_view(ground->gameObject()->name()) : "");
  }
}

void Kestro_Telemetry::StabilityRows(Kestro_CarController& car) {
  // A car without the stability component reads "Not Equipped", which keeps it apart from aids
  // that are fitted but idle.
  if (const Kestro_Stability* stability = car.Stability()) {
    Put(ABS, "ABS: ", Engaged(stability->ABSEngaged));
    Put(ESP, "ESP: ", Engaged(stability->ESPEngaged));
    Put(TCS, "TCS: ", Engaged(stability->TCSEngaged));
    return;
  }
  Put(ABS, "ABS: ", "Not Equipped");
  Put(ESP, "ESP: ", "Not Equipped");
  Put(TCS, "TCS: ", "Not Equipped");
}

void Kestro_Telemetry::VehicleRows(const Kestro_CarController& car) {
  PutF(wheelSpeed, "Wheel Speed Average: ", car.wheelRPM2Speed, 0);
  PutF(physicalSpeed, "Physical Speed: ", car.speed, 0);
  PutF(engineRPM, "Engine RPM: ", car.engineRPM, 0);
  PutF(finalTorque, "Final Torque: ", car.producedDifferentialTorque, 0);
  // Direction is tested first, so reverse shows "R" even during a shift. Forward gears count from
  // zero: currentGear 0 is shown as 1.
  if (car.direction != 1)
    Put(gear, "Gear: ", "R");
  else if (car.shiftingNow())
    Put(gear, "Gear: ", "N");
  else
    Put(gear, "Gear: ", std::to_string(car.currentGear + 1));
  Put(controllable, "Controllable: ", car.canControl ? "True" : "False");
}

void Kestro_Telemetry::InputRows(const Kestro_CarController& car) {
  PutF(throttle_P, "Player Throttle: ", car.throttleInput_P, 2);
  PutF(steer_P, "Player Steer: ", car.steerInput_P, 2);
  PutF(brake_P, "Player Brake: ", car.brakeInput_P, 2);
  PutF(handbrake_P, "Player Handbrake: ", car.handbrakeInput_P, 2);
  PutF(clutch_P, "Player Clutch: ", car.clutchInput_P, 2);
  PutF(throttle_V, "Vehicle Throttle: ", car.throttleInput_V, 2);
  PutF(steer_V, "Vehicle Steer: ", car.steerInput_V, 2);
  PutF(brake_V, "Vehicle Brake: ", car.brakeInput_V, 2);
  PutF(handbrake_V, "Vehicle Handbrake: ", car.handbrakeInput_V, 2);
  PutF(clutch_V, "Vehicle Clutch: ", car.clutchInput_V, 2);
}

void Kestro_Telemetry::InstallTemplate() {
  // Only a builder is registered here. The lambda captures nothing, so it does not depend on
  // anything in this call staying alive.
  engine::Resources::RegisterTemplate(TemplatePath, [] {
    engine::GameObject* root = engine::ui::CreateUIObject("KestroTelemetry");
    UiBuilder::AddCanvas(root, kCanvasOrder);
    auto* rootRect = root->GetComponent<engine::ui::RectTransform>();
    // The component has to exist before the labels, because the table below holds pointers to its
    // slots.
    auto* panel = root->AddComponent<Kestro_Telemetry>();
    int line = 0;
    float column = 0.0f;
    // Captures line and column by reference, and each call moves one row down: with column 0 the
    // first label sits at (20, -20), the second at (20, -46).
    auto row = [&](Text& slot, const char* name) {
      const glm::vec2 at{20.0f + column, -20.0f - kRowHeight * static_cast<float>(line++)};
      slot = UiBuilder::AddLabel(rootRect, name, "", "", at, {kColumnWidth, kRowHeight}, kFontSize);
    };
    // The order of this table is the order on screen, from top to bottom.
    const std::vector<std::pair<Text*, const char*>> rows = {
        {&panel->ABS, "ABS"},
        {&panel->ESP, "ESP"},
        {&panel->TCS, "TCS"},
        {&panel->wheelSpeed, "WheelSpeed"},
        {&panel->physicalSpeed, "PhysicalSpeed"},
        {&panel->engineRPM, "EngineRPM"},
        {&panel->gear, "Gear"},
        {&panel->finalTorque, "FinalTorque"},
        {&panel->controllable, "Controllable"},
        {&panel->throttle_P, "Throttle_P"},
        {&panel->steer_P, "Steer_P"},
        {&panel->brake_P, "Brake_P"},
        {&panel->handbrake_P, "Handbrake_P"},
        {&panel->clutch_P, "Clutch_P"},
        {&panel->throttle_V, "Throttle_V"},
        {&panel->steer_V, "Steer_V"},
        {&panel->brake_V, "Brake_V"},
        {&panel->handbrake_V, "Handbrake_V"},
        {&panel->clutch_V, "Clutch_V"},
    };
    for (const auto& [slot, name] : rows) row(*slot, name);
    for (std::size_t w = 0; w < WheelRows; ++w) {
      WheelInfo& info = panel->wheelInfos[w];
      // Column 0 holds the car's own rows, so wheel 0 starts at x = 20 + 260 = 280 and wheel 3 at
      // 1060. Resetting line puts each wheel's name level with the top row.
      column = kColumnWidth * static_cast<float>(w + 1);
      line = 0;
      row(info.wheelName, "WheelName");
      row(info.RPM_Wheel, "RPM");
      row(info.Torque_Wheel, "Torque");
      row(info.Brake_Wheel, "Brake");
      row(info.Force_Wheel, "Force");
      row(info.Angle_Wheel, "Angle");
      row(info.Sideways_Wheel, "Sideways");
      row(info.Forward_Wheel, "Forward");
      row(info.GroundHit_Wheel, "GroundHit");
    }
    return root;
  });
}

}  // namespace tarn
