/*
 * Raises the race camera for a part: from Start it listens for the part's activation, then hands
 * the offset to the car reached through the part's root.
 */
#include "game/tuning/parts/CarCameraOffsetByPart.h"

#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void CarCameraOffsetByPart::Start() {
  if (TuningPart* part = _part.Get()) _activated = part->OnActivated([this] { OnPartActivated(); });
}

void CarCameraOffsetByPart::OnDisable() { _activated.Reset(); }

void CarCameraOffsetByPart::OnPartActivated() {
  TuningPart* part = _part.Get();
  CarTuning* tuning = part != nullptr ? part->Root() : nullptr;
  if (CarRoot* car = tuning != nullptr ? tuning->carRoot.Get() : nullptr)
    car->SetCameraOffsetHeight(_heightOffset);
}

}  // namespace tarn
