/*
 * Groups the records in `_data` into a map of items by kind and finds the kind that lists a given
 * item id. The map is built once and then kept, while the id search walks the records directly, so
 * a later change to `_data` reaches the search but not a map already built.
 */
#include "game/tuning/properties/GameItemByTuningType.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::shared_ptr<GameItemByTuningType> GameItemByTuningType::Load(std::string_view path) {
  return engine::Resources::Load<GameItemByTuningType>(path);
}

const GameItemByTuningType::Map& GameItemByTuningType::GetMap() {
  if (_map) return *_map;
  Map map;
  for (const Data& record : _data) {
    auto it = std::find_if(map.begin(), map.end(),
                           [&](const auto& entry) { return entry.first == record.tuningType; });
    if (it == map.end()) {
      map.emplace_back(record.tuningType, record.items);
    } else {
      // Replacing in place keeps the kind's original position: records A, B, A give A, B, with A
      // holding the third record's items.
      it->second = record.items;
    }
  }
  _map = std::move(map);
  return *_map;
}

bool GameItemByTuningType::TryGetItemType(std::string_view itemID, TuningType& type) const {
  for (const Data& record : _data) {
    for (const GameItemInfoPtr& item : record.items) {
      if (item && item->ID() == itemID) {
        type = record.tuningType;
        return true;
      }
    }
  }
  type = TuningType::combine;
  return true;
}

}  // namespace tarn
