/*
 * Looks up a wheel's rims by linear search; the null check keeps a null wheel from matching an
 * entry whose wheel is gone.
 */
#include "game/tuning/CarRimsTuning.h"

#include "game/tuning/TuningPart.h"
#include "game/tuning/WheelSetter.h"

namespace tarn {

TuningPart* CarRimsTuning::RimsOn(const WheelSetter* wheel) const {
  if (wheel == nullptr) return nullptr;
  for (const RimsOnWheel& entry : _rimsOnWheels)
    if (entry.first.Get() == wheel) return entry.second.Get();
  return nullptr;
}

}  // namespace tarn
