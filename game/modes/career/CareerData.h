#pragma once

// The career's reward table and the extra rewards the remote switch adds. The assets
// are authored once; the reward controller works on copies.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "game/player/rewards/RewardInfo.h"
#include "game/remote/sections/CareerSections.h"

namespace tarn {
struct LevelRewardsData;
}  // namespace tarn

namespace tarn::engine {

// A missing entry is written and read as null.
template <>
struct JsonFieldTraits<std::shared_ptr<tarn::StageRewardsData>> {
  static void Write(JsonWriter& w, const std::shared_ptr<tarn::StageRewardsData>& value);
  static bool Read(const Json& json, std::shared_ptr<tarn::StageRewardsData>& value);
};
template <>
struct JsonFieldTraits<std::shared_ptr<tarn::LevelRewardsData>> {
  static void Write(JsonWriter& w, const std::shared_ptr<tarn::LevelRewardsData>& value);
  static bool Read(const Json& json, std::shared_ptr<tarn::LevelRewardsData>& value);
};

}  // namespace tarn::engine

namespace tarn {

// One level's rewards, one entry per stage in stage order (an entry may be missing).
struct LevelRewardsData {
  std::vector<std::shared_ptr<StageRewardsData>> stageRewards;
  TARN_FIELDS(stageRewards)
};

// The career reward table: one entry per level, in level order. Its lengths are the
// career's numbers of levels and stages.
// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
class CareerData {
 public:
  static constexpr std::string_view AssetPath = "Career/CareerData";

  std::vector<std::shared_ptr<LevelRewardsData>> _availalbeRewards;
  RewardInfo _defaultFallbackReward;                    // not read
  std::vector<RewardType> _availableRewardsFromRemote;  // not read
  TARN_FIELDS(_availalbeRewards, _defaultFallbackReward, _availableRewardsFromRemote)

  const std::vector<std::shared_ptr<LevelRewardsData>>& AvailableRewards() const { return _availalbeRewards; }
  void Initialize() {}
  // A copy whose levels, stages and rewards are new objects (each reward without its
  // cached object), so changing it never reaches the authored table.
  CareerData Clone() const;
};

// Rewards appended to the table's stages when the remote switch is on.
class CareerAdditionalRewardsData {
 public:
  static constexpr std::string_view AssetPath = "Career/CareerAdditionalRewardsData";

  std::vector<std::shared_ptr<LevelRewardsData>> _availalbeRewards;
  TARN_FIELDS(_availalbeRewards)

  const std::vector<std::shared_ptr<LevelRewardsData>>& AvailableRewards() const { return _availalbeRewards; }
  // False and none unless the level and the stage are within the lists and present.
  bool TryGetRewards(int level, int stage, std::shared_ptr<StageRewardsData>& rewards) const;
  void SetRewards(std::vector<std::shared_ptr<LevelRewardsData>> rewards) {
    _availalbeRewards = std::move(rewards);
  }
  CareerAdditionalRewardsData Clone() const;
};

}  // namespace tarn
