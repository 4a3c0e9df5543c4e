#pragma once

// Icons and part names of the career's rewards, shared with the live events' screens.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/render/Sprite.h"
#include "game/player/rewards/GameItemInfo.h"

namespace tarn {

// One localised category name and the reward items it covers.
struct PartLocalizationData {
  std::string _translationName;  // localisation key
  std::vector<GameItemInfoPtr> _availableItems;
  TARN_FIELDS(_translationName, _availableItems)

  // False with the empty text unless both ids are given and a present item has `itemID`.
  bool TryGetName(std::string_view itemID, std::string& name) const;
};

class CareerAdditionalRewardsVisualData {
 public:
  static constexpr std::string_view AssetPath = "Career/CareerAdditionalRewardsVisualData";

  engine::SpritePtr _defaultCategoryIcon;
  engine::SpritePtr _defaultItemIcon;
  std::string _iconsPath = "Career/RewardIcons/";
  std::vector<PartLocalizationData> _localizationData;
  TARN_FIELDS(_iconsPath, _localizationData)

  // The name of the first entry that covers the item; empty when none does.
  std::string GetItemCategoryName(std::string_view itemID) const;
  engine::SpritePtr GetItemIcon(std::string_view gameItemID) const;
  // By the item's part kind when the tuning catalogue tells it, else the default.
  engine::SpritePtr GetItemCategoryIcon(std::string_view gameItemID) const;
  static engine::SpritePtr GetIcon(std::string_view path, engine::SpritePtr fallback);
};

}  // namespace tarn
