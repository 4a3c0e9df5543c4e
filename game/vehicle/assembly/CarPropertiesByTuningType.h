#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// The data asset that names, for each kind of tuning part, the property definition
// its selection is stored in. The authored pairs are turned into a map whenever the
// asset is enabled; a later pair for the same kind replaces an earlier one.
class CarPropertiesByTuningType {
 public:
  using Pair = std::pair<TuningType, PropertyDefinitionPtr>;

  std::vector<Pair> _availableProperties;  // authored
  std::unordered_map<TuningType, PropertyDefinitionPtr> _propertiesByTuningType;

  // Rebuilds the map from the authored pairs (the asset being loaded).
  void OnEnable();
  bool TryGetProperty(TuningType tuningType, PropertyDefinitionPtr& propertyDefinition) const;
};

}  // namespace tarn
