#include "game/vehicle/drivetrain/Kestro_Limiter.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"

namespace tarn {

void Kestro_Limiter::ResetLimiter() {
  Kestro_CarController* car = CarController();
  Kestro_Gearbox* gearbox = car != nullptr ? car->Gearbox() : nullptr;
  limitSpeedAtGear.assign(gearbox != nullptr ? gearbox->gearRatios.size() : 0, NoLimit);
}

void Kestro_Limiter::Update() {
  Kestro_CarController* car = CarController();
  if (car == nullptr || car->Gearbox() == nullptr) return;
  const int gear = car->currentGear;
  if (gear >= 0 && gear < static_cast<int>(limitSpeedAtGear.size())) {
    limitingNow = limitSpeedAtGear[static_cast<std::size_t>(gear)] < std::abs(car->speed);
  } else {
    // Every gear needs an entry; a missing one limits nothing.
    if (!reportedShortTable_) {
      reportedShortTable_ = true;
      engine::Debug::LogError("[Kestro_Limiter] No speed limit for gear index " + std::to_string(gear) +
                                  " (" + std::to_string(limitSpeedAtGear.size()) +
                                  " entries); that gear is not limited.",
                              this);
    }
    limitingNow = false;
  }
  Kestro_Engine* engine = car->Engine();
  if (engine == nullptr) return;
  engine->cutFuel = limitingNow;
  // The engine may already have taken this frame's fuel: cut it too, so the limit
  // holds whichever of the two runs first.
  if (limitingNow) engine->fuelInput = 0.0f;
}

}  // namespace tarn
