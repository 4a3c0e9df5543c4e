/*
 * Creates and loads reward items, and maps item fields in JSON to asset paths. Writing stores the
 * path of the asset; reading loads the asset back through Resources. An item's id plays no part in
 * that mapping, so duplicate ids are found only by Validate.
 */
#include "game/player/rewards/GameItemInfo.h"

#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/text/Format.h"

namespace tarn {

std::shared_ptr<GameItemInfo> GameItemInfo::Create(std::string id) {
  auto item = std::make_shared<GameItemInfo>();
  item->_id = std::move(id);
  return item;
}

std::shared_ptr<GameItemsLibrary> GameItemsLibrary::Load(std::string_view path) {
  return engine::Resources::Load<GameItemsLibrary>(path);
}

void GameItemsLibrary::Validate() const {
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < _availableItems.size(); ++i) {
    const GameItemInfoPtr& item = _availableItems[i];
    if (!item) continue;
    // The insert fails for an id already seen: ids a, b, a log one error, for index 2.
    if (!seen.insert(item->ID()).second)
      engine::Debug::LogError(
          engine::FormatString("Duplicated item with id {0} and index {1}", item->ID(), static_cast<int>(i)));
  }
}

}  // namespace tarn

namespace tarn::engine {

void JsonFieldTraits<tarn::GameItemInfoPtr>::Write(JsonWriter& w, const tarn::GameItemInfoPtr& v) {
  Resources::WriteAssetPath(w, v.get());
}

bool JsonFieldTraits<tarn::GameItemInfoPtr>::Read(const Json& j, tarn::GameItemInfoPtr& v) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  if (!j.is_string()) return false;
  v = Resources::Load<tarn::GameItemInfo>(j.get_ref<const std::string&>());
  if (!v) Debug::LogError("[Resources] missing game item " + j.get<std::string>());
  // A path that loads nothing fails the read, unlike an explicit null, which is a valid empty
  // field.
  return v != nullptr;
}

}  // namespace tarn::engine
