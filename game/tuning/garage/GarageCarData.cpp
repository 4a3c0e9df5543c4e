#include "game/tuning/garage/GarageCarData.h"

#include <algorithm>

namespace tarn {

void GarageCarData::RemoveCarInfoSo(const ScriptableIDPtr& identity) {
  if (identity == nullptr) return;
  // One pass that keeps the rest in order: stepping forward while erasing would skip
  // the entry that moves into an erased one's place.
  std::erase_if(_availableVariations, [&identity](const std::shared_ptr<CarInfoSO>& car) {
    return car && car->Info().ID() == identity;
  });
}

}  // namespace tarn
