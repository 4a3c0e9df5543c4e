#pragma once

#include "engine/math/Color.h"

namespace tarn::engine {
class MeshFilter;
struct Template;
}  // namespace tarn::engine

namespace tarn {

class Kestro_Axle;
class Kestro_CarController;

// Run-time changes to a car's geometry, handling and looks. Every setter takes the car
// first; a missing car logs "Vehicle is missing!" and changes nothing, and a setter
// whose axle, wheel or component is missing leaves that part alone. The stance tuning
// uses the camber, wheel-offset, radius and suspension-distance setters; the rest (and
// the per-car save) serve the component set's own customisation screens.
//
// The per-car save keys are the car object's name plus a suffix ("_FrontCamber", ...):
// numbers in the preference store, switches and colours through Kestro_PlayerPrefsX.
class Kestro_Customization {
 public:
  Kestro_Customization() = delete;

  static constexpr const char* VehicleMissing = "Vehicle is missing!";
  static constexpr const char* CustomizationVehicleMissing =
      "Player vehicle is not selected for customization! Use "
      "Kestro_Customization.SetCustomizationMode(playerVehicle, "
      "true/false); for enabling / disabling customization mode for player vehicle.";
  static constexpr double MinimumSuspensionDistance = 0.01;   // m; at or below it the distance becomes 0.05
  static constexpr float FallbackSuspensionDistance = 0.05f;  // m
  static constexpr float MinimumTorque = 50.0f, MaximumTorque = 5000.0f;  // N·m
  static constexpr float MaximumBrake = 50000.0f;                         // N·m

  // False, with the error "Vehicle is missing!", when there is no car.
  static bool CheckVehicle(const Kestro_CarController* vehicle);

  // ---- stance ----
  static void SetFrontCambers(Kestro_CarController* vehicle, float camberAngle);  // degrees
  static void SetRearCambers(Kestro_CarController* vehicle, float camberAngle);
  // `Tuning` is carried for the callers and ignored.
  static void SetFrontWheelExits(Kestro_CarController* vehicle, float exit, bool Tuning);  // m
  static void SetRearWheelExits(Kestro_CarController* vehicle, float exit, bool Tuning);
  static void SetFrontWheelsRadius(Kestro_CarController* vehicle, float radius);  // m
  static void SetRearWheelsRadius(Kestro_CarController* vehicle, float radius);
  static void SetWheelsRadius(Kestro_Axle* axle, float radius);
  // A distance of 0.01 m or less (compared in double precision) becomes 0.05 m.
  static void SetFrontSuspensionsDistances(Kestro_CarController* vehicle, float distance);
  static void SetRearSuspensionsDistances(Kestro_CarController* vehicle, float distance);

  // ---- the component set's own customisation ----
  // Customising takes the car's controls away and puts the player camera behind it.
  static void SetCustomizationMode(Kestro_CarController* vehicle, bool state);
  static void SetSmokeColor(Kestro_CarController* vehicle, int indexOfGroundMaterial,
                            const engine::Color& color);
  static void SetHeadlightsColor(Kestro_CarController* vehicle, const engine::Color& color);
  // Both wheels of the axle take the radius of the wheel mesh (less 1 cm).
  static void SetFrontScale(Kestro_CarController* vehicle, const engine::MeshFilter* wheel);
  static void SetRearScale(Kestro_CarController* vehicle, const engine::MeshFilter* wheel);
  // Hides every wheel model and puts a copy of `wheel` in its place (mirrored on the
  // right); with applyRadius the wheels take the new model's size.
  static void ChangeWheels(Kestro_CarController* vehicle, const engine::Template* wheel, bool applyRadius);
  // 0 rests at full extension, 1 fully compressed.
  static void SetFrontSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition);
  static void SetRearSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition);
  static void SetAllSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition);
  static void SetGearShiftingThreshold(Kestro_CarController* vehicle, float targetValue);
  static void SetClutchThreshold(Kestro_CarController* vehicle, float targetValue);
  static void SetCounterSteering(Kestro_CarController* vehicle, bool state);
  static void SetSteeringLimit(Kestro_CarController* vehicle, bool state);
  static void SetNOS(Kestro_CarController* vehicle, bool state);
  static void SetRevLimiter(Kestro_CarController* vehicle, bool state);
  static void SetFrontSuspensionsSpringForce(Kestro_CarController* vehicle, float targetValue);  // N/m
  static void SetRearSuspensionsSpringForce(Kestro_CarController* vehicle, float targetValue);
  static void SetFrontSuspensionsSpringDamper(Kestro_CarController* vehicle, float targetValue);  // N·s/m
  static void SetRearSuspensionsSpringDamper(Kestro_CarController* vehicle, float targetValue);
  static void SetMaximumTorque(Kestro_CarController* vehicle, float targetValue);  // N·m, 50..5000
  static void SetMaximumBrake(Kestro_CarController* vehicle, float targetValue);   // N·m, 0..50000
  static void Repair(Kestro_CarController* vehicle);
  static void SetESP(Kestro_CarController* vehicle, bool state);
  static void SetABS(Kestro_CarController* vehicle, bool state);
  static void SetTCS(Kestro_CarController* vehicle, bool state);
  static void SetSH(Kestro_CarController* vehicle, bool state);
  static void SetSHStrength(Kestro_CarController* vehicle, float value);
  static void SetTransmission(Kestro_CarController* vehicle, bool automatic);

  // ---- the per-car save ----
  static void SaveStats(Kestro_CarController* vehicle);
  // Nothing without a save; a missing key keeps the car's value.
  static void LoadStats(Kestro_CarController* vehicle);
  // Gives `vehicle` the values of `defaultCar` (white smoke and headlights) and saves them.
  static void ResetStats(Kestro_CarController* vehicle, Kestro_CarController* defaultCar);
};

}  // namespace tarn
