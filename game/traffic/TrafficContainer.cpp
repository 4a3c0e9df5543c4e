/*
 * Finds a car's pool index by linear pointer search; null is refused first, so an emptied slot
 * cannot match.
 */
#include "game/traffic/TrafficContainer.h"

#include "game/traffic/Tarn_TrafficCar.h"

namespace tarn {

int TrafficContainer::IndexOf(const Tarn_TrafficCar* car) const {
  if (car == nullptr) return -1;
  for (std::size_t i = 0; i < _availableCars.size(); ++i) {
    if (_availableCars[i] == car) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tarn
