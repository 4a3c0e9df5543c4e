#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "game/player/rewards/GameItemInfo.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// The reward items of each part kind.
class GameItemByTuningType {
 public:
  struct Data {
    TuningType tuningType = TuningType::wheel;
    std::vector<GameItemInfoPtr> items;
    TARN_FIELDS(tuningType, items)
  };
  // Kind to items, in the order the kinds first appear in `_data`.
  using Map = std::vector<std::pair<TuningType, std::vector<GameItemInfoPtr>>>;

  static constexpr std::string_view ResourcePath = "Tuning/GameItemByTuningType";
  static std::shared_ptr<GameItemByTuningType> Load(std::string_view path = ResourcePath);

  // Built on the first call (a later record of a kind replaces the earlier list);
  // later calls give the same map.
  const Map& GetMap();
  // The kind of the first record listing the id (ordinal comparison). An id no
  // record lists gives `combine`; every id succeeds.
  bool TryGetItemType(std::string_view itemID, TuningType& type) const;

  std::vector<Data> _data;
  TARN_FIELDS(_data)

 private:
  std::optional<Map> _map;
};

}  // namespace tarn
