#pragma once

#include <memory>
#include <vector>

#include "engine/json/Fields.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

// A serialisable list of cars for the garage; nothing uses it.
// pending: the garage's car variations
class GarageCarData {
 public:
  std::vector<std::shared_ptr<CarInfoSO>> _availableVariations;
  TARN_FIELDS(_availableVariations)

  const std::vector<std::shared_ptr<CarInfoSO>>& AvailableCars() const { return _availableVariations; }

  // Removes every entry whose car has that identity asset, neighbours included.
  void RemoveCarInfoSo(const ScriptableIDPtr& identity);
};

}  // namespace tarn
