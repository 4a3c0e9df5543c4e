/*
 * Gives game code one static surface for registering, spawning, driving, moving and repairing
 * cars, so that it need not know the managers and components behind it. Several operations come in
 * two forms: one takes the car, the other works on the active player car.
 */
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/vehicle/Kestro_Settings.h"

namespace tarn::engine {
// Only a reference to Template is used here, so the declaration is enough and includers avoid the
// full definition.
struct Template;
}

namespace tarn {

class Kestro_CarController;

// The component set's entry point for game code.
class Kestro {
 public:
  // There is no instance state, so construction is ruled out.
  Kestro() = delete;

  static void RegisterPlayerVehicle(Kestro_CarController* vehicle);
  static void RegisterPlayerVehicle(Kestro_CarController* vehicle, bool isControllable);
  static void RegisterPlayerVehicle(Kestro_CarController* vehicle, bool isControllable, bool engineState);
  static void DeRegisterPlayerVehicle();
  static void SetBehavior(int behaviorIndex);
  static void SetMobileController(MobileController type);
  // Instantiates and activates a car, optionally as the player's car.
  static Kestro_CarController* SpawnKestra(const engine::Template& carTemplate, const glm::vec3& position,
                                           const glm::quat& rotation, bool registerAsPlayerVehicle,
                                           bool isControllable, bool isEngineRunning);
  // This call and the two after it ignore a null vehicle.
  static void SetControl(Kestro_CarController* vehicle, bool isControllable);
  static void SetEngine(Kestro_CarController* vehicle, bool engineState);
  static void SetAutomaticGear(Kestro_CarController* vehicle, bool state);
  static void ChangeCamera();
  static void Transport(const glm::vec3& position, const glm::quat& rotation);
  static void Transport(Kestro_CarController* vehicle, const glm::vec3& position, const glm::quat& rotation);
  static void CleanSkidmarks();
  static void CleanSkidmarks(int index);
  static void Repair();
  static void Repair(Kestro_CarController* vehicle);
  static void StartStopRecord();
  static void StartStopReplay();
  static void StopRecordReplay();
};

}  // namespace tarn
