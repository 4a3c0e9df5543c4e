#pragma once

#include <memory>
#include <vector>

#include "engine/json/Fields.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

// A serialisable list of cars for the garage, kept with its removal rule; no garage
// screen reads it (the carousel shows the catalogue's cars).
class GarageCarData {
 public:
  std::vector<std::shared_ptr<CarInfoSO>> _availableVariations;
  TARN_FIELDS(_availableVariations)

  const std::vector<std::shared_ptr<CarInfoSO>>& AvailableCars() const { return _availableVariations; }

  // Removes every entry whose car has that identity asset, neighbours included.
  void RemoveCarInfoSo(const ScriptableIDPtr& identity);
};

}  // namespace tarn
