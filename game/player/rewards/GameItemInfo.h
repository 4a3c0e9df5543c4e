#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace tarn {

// A reward item: what a career stage or an event grants, and what tuning elements
// name as the item that unlocks them. Items are assets (one per resource path), so
// two references are the same item when they hold the same asset.
class GameItemInfo {
 public:
  const std::string& ID() const { return _id; }

  // A new item made at run time, known under no resource path.
  static std::shared_ptr<GameItemInfo> Create(std::string id);

  std::string _id;
  TARN_FIELDS(_id)
};

using GameItemInfoPtr = std::shared_ptr<GameItemInfo>;

// The list of known reward items.
class GameItemsLibrary {
 public:
  static constexpr std::string_view ResourcePath = "GameItems/GameItemsLibrary";

  // The authored library (shared per application), or null when it cannot be read.
  static std::shared_ptr<GameItemsLibrary> Load(std::string_view path = ResourcePath);

  const std::vector<GameItemInfoPtr>& AvailableItems() const { return _availableItems; }

  // An authoring check: logs an error for every item whose id appeared earlier in
  // the list. Nothing calls it in play.
  void Validate() const;

  std::vector<GameItemInfoPtr> _availableItems;
  TARN_FIELDS(_availableItems)
};

}  // namespace tarn

namespace tarn::engine {

// An item field holds the resource path of its asset; null is no item.
template <>
struct JsonFieldTraits<tarn::GameItemInfoPtr> {
  static void Write(JsonWriter& w, const tarn::GameItemInfoPtr& v);
  static bool Read(const Json& j, tarn::GameItemInfoPtr& v);
};

}  // namespace tarn::engine
