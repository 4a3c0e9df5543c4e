/*
 * The authored pairs stay a plain list until OnEnable indexes them, so TryGetProperty finds
 * nothing before that call.
 */
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

void CarPropertiesByTuningType::OnEnable() {
  std::unordered_map<TuningType, PropertyDefinitionPtr> map;
  map.reserve(_propertiesByTuningType.size());
  for (const Pair& pair : _availableProperties) map.insert_or_assign(pair.first, pair.second);
  _propertiesByTuningType = std::move(map);
}

// On a miss the out parameter is set to null, so a value left from an earlier lookup cannot be
// mistaken for a result.
bool CarPropertiesByTuningType::TryGetProperty(TuningType tuningType,
                                               PropertyDefinitionPtr& propertyDefinition) const {
  auto it = _propertiesByTuningType.find(tuningType);
  if (it == _propertiesByTuningType.end()) {
    propertyDefinition = nullptr;
    return false;
  }
  propertyDefinition = it->second;
  return true;
}

}  // namespace tarn
