/*
 * Resolves a reward's id to a part name, an item icon or a category icon. Names come from the
 * first table entry that lists the item; icon paths are built under one folder and looked up as
 * resources, with a default sprite when the lookup finds nothing.
 */
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

bool PartLocalizationData::TryGetName(std::string_view itemID, std::string& name) const {
  name.clear();
  if (itemID.empty() || _translationName.empty()) return false;
  for (const GameItemInfoPtr& item : _availableItems) {
    if (item && item->ID() == itemID) {
      // The item only proves that this entry applies; the text is the entry's shared category
      // name, not a name of the item.
      name = engine::Localization::GetTranslation(_translationName);
      return true;
    }
  }
  return false;
}

std::string CareerAdditionalRewardsVisualData::GetItemCategoryName(std::string_view itemID) const {
  std::string name;
  for (const PartLocalizationData& entry : _localizationData)
    if (entry.TryGetName(itemID, name)) return name;
  return {};
}

engine::SpritePtr CareerAdditionalRewardsVisualData::GetItemIcon(std::string_view gameItemID) const {
  return GetIcon(_iconsPath + std::string(gameItemID), _defaultItemIcon);
}

engine::SpritePtr CareerAdditionalRewardsVisualData::GetItemCategoryIcon(std::string_view gameItemID) const {
  TuningType type = TuningType::combine;
  // The starting value of `type` does not reach a path: it is used only after the lookup succeeds.
  if (!CarTuningsHelper::TryGetGameItemType(gameItemID, type)) return _defaultCategoryIcon;
  const std::string path = engine::FormatString("{0}category_{1}", _iconsPath, ToString(type));
  engine::Debug::Log(path);
  return GetIcon(path, _defaultCategoryIcon);
}

engine::SpritePtr CareerAdditionalRewardsVisualData::GetIcon(std::string_view path,
                                                             engine::SpritePtr fallback) {
  if (engine::SpritePtr sprite = engine::Resources::Find<engine::Sprite>(path)) return sprite;
  // A null fallback is returned as it is, so a caller can still get no sprite.
  return fallback;
}

}  // namespace tarn
