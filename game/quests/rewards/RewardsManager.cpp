/*
 * Loads the reward catalogue on demand, keeps it in per-application state and carries out its
 * entries. An entry resolves its executor by name when it is executed or described, then passes on
 * its parameter text. Pictures are looked up among the registered sprites first and otherwise
 * built from a size record and registered.
 */
#include "game/quests/rewards/RewardsManager.h"

#include <optional>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/quests/rewards/RewardsFactory.h"

namespace tarn::QuestRewards {

namespace {

struct CatalogState {
  // Unset means not loaded yet, which differs from a loaded catalogue with no entries.
  std::optional<RewardCatalog> catalog;
};

// The size a picture's asset record gives (the record of a sprite's texture).
struct PictureRecord {
  float width = 0.0F;   // px
  float height = 0.0F;  // px
  TARN_FIELDS(width, height)
};

RewardExecutor* FindExecutor(RewardSE& entry) {
  // Resolved again on each call, so an edited RewardType takes effect and the stored pointer is
  // never relied on from an earlier call.
  entry.RewardExecutor = RewardsFactory::CreateExecutor(entry.RewardType);
  if (entry.RewardExecutor == nullptr)
    engine::Debug::LogError("[Rewards] Reward " + std::to_string(entry.ID) + " names no executor '" +
                            entry.RewardType + "'");
  return entry.RewardExecutor;
}

}  // namespace

void RewardSE::Execute() {
  if (QuestRewards::RewardExecutor* executor = FindExecutor(*this)) executor->Execute(RewardParams);
}

std::string RewardSE::GetLocalizedDescription() {
  QuestRewards::RewardExecutor* executor = FindExecutor(*this);
  return executor != nullptr ? executor->GetLocalizedDescription(RewardParams) : std::string();
}

engine::SpritePtr RewardSE::GetSprite() const {
  if (ImagePath.empty()) return nullptr;
  if (engine::SpritePtr known = engine::Resources::Find<engine::Sprite>(ImagePath)) return known;
  // The record is named after the picture: an ImagePath of "a/b" reads "a/b.json".
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(ImagePath + ".json");
  if (!text) return nullptr;
  PictureRecord size;
  try {
    size = engine::JsonUtility::FromJson<PictureRecord>(*text);
  } catch (const engine::JsonException&) {
    return nullptr;
  }
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(size.width > 0.0F) || !(size.height > 0.0F)) return nullptr;
  engine::SpritePtr sprite = engine::Sprite::Create(ImagePath, size.width, size.height);
  // Registering under the same path lets the lookup above find the sprite next time. The failure
  // returns register nothing, so a path that failed is tried again on the next call.
  engine::Resources::Register(ImagePath, sprite);
  return sprite;
}

RewardCatalog& RewardsManager::RewardConfigCatalog() {
  CatalogState& state = engine::Statics<CatalogState>();
  // Init stores a catalogue even when loading fails, so the dereference below is valid and a
  // failed load is not repeated on every access.
  if (!state.catalog) Init();
  return *state.catalog;
}

void RewardsManager::SetRewardConfigCatalog(RewardCatalog catalog) {
  engine::Statics<CatalogState>().catalog = std::move(catalog);
}

void RewardsManager::Init() {
  // Starts empty and is assigned only after a successful parse, so a JsonException leaves it
  // without entries.
  RewardCatalog catalog;
  const std::optional<std::string> text = engine::Resources::LoadText(CONFIGNAME);
  if (!text) {
    engine::Debug::LogError("[Rewards] " + std::string(CONFIGNAME) + " is missing; no quest rewards");
  } else {
    try {
      catalog = engine::JsonUtility::FromJson<RewardCatalog>(*text);
    } catch (const engine::JsonException& e) {
      engine::Debug::LogError("[Rewards] " + std::string(CONFIGNAME) + " cannot be read (" + e.what() +
                              "); no quest rewards");
    }
  }
  engine::Statics<CatalogState>().catalog = std::move(catalog);
}

}  // namespace tarn::QuestRewards
