#pragma once

// The quest reward catalogue: entries that name an executor and its parameters, read
// once per application from the text resource "rewards_configs_catalog" and kept
// until replaced.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/render/Sprite.h"
#include "game/quests/rewards/RewardExecutor.h"

namespace tarn::QuestRewards {

struct RewardSE {
  int ID = 0;                // the id quest entries (rewardID) and saves refer to
  std::string ImagePath;     // resource path of the reward's picture
  std::string RewardType;    // the executor's class name, e.g. "MoneyRewardExecutor"
  std::string RewardParams;  // the executor's parameters as JSON text; may be empty
  TARN_FIELDS(ID, ImagePath, RewardType, RewardParams)

  // The executor found at the last Execute or GetLocalizedDescription (a cache, not
  // part of the catalogue text).
  QuestRewards::RewardExecutor* RewardExecutor = nullptr;

  // Grants the reward; an entry whose executor does not exist grants nothing (logged).
  void Execute();
  // The executor's description; empty when the executor does not exist.
  std::string GetLocalizedDescription();
  // The picture at ImagePath; null when the path holds none.
  engine::SpritePtr GetSprite() const;
};

struct RewardCatalog {
  std::vector<RewardSE> Configs;
  TARN_FIELDS(Configs)
};

class RewardsManager : public engine::Component {
 public:
  static constexpr std::string_view CONFIGNAME = "rewards_configs_catalog";

  // The catalogue, loaded with Init on first use (and whenever it is unset).
  static RewardCatalog& RewardConfigCatalog();
  static void SetRewardConfigCatalog(RewardCatalog catalog);
  // Reads CONFIGNAME into a new catalogue, replacing the current one. A missing or
  // unreadable text gives an empty catalogue (logged).
  static void Init();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn::QuestRewards
