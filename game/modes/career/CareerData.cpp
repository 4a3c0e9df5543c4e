/*
 * Deep-copies the career reward tables, finds a stage's extra rewards and gives shared level and
 * stage entries their JSON form. Both Clone methods go through CloneLevels and CloneStage, which
 * put a null where the source has one, so a list position still stands for the same level or stage
 * number. The JSON traits hand over to two template helpers that turn a missing entry into null
 * and back.
 */
#include "game/modes/career/CareerData.h"

namespace tarn {

namespace {

std::shared_ptr<StageRewardsData> CloneStage(const std::shared_ptr<StageRewardsData>& stage) {
  if (!stage) return nullptr;
  auto copy = std::make_shared<StageRewardsData>();
  copy->rewards.reserve(stage->rewards.size());
  for (const RewardInfo& reward : stage->rewards) {
    // The data only: a cached reward object would be shared with the authored table.
    RewardInfo fresh;
    fresh.CopyFrom(reward);
    copy->rewards.push_back(std::move(fresh));
  }
  return copy;
}

std::vector<std::shared_ptr<LevelRewardsData>> CloneLevels(
    const std::vector<std::shared_ptr<LevelRewardsData>>& levels) {
  std::vector<std::shared_ptr<LevelRewardsData>> copy;
  copy.reserve(levels.size());
  for (const auto& level : levels) {
    // A gap is copied as a gap. Dropping it would move each later level down one index, so the
    // rewards of level 2 would be found under level 1.
    if (!level) {
      copy.push_back(nullptr);
      continue;
    }
    auto fresh = std::make_shared<LevelRewardsData>();
    for (const auto& stage : level->stageRewards) fresh->stageRewards.push_back(CloneStage(stage));
    copy.push_back(std::move(fresh));
  }
  return copy;
}

}  // namespace

CareerData CareerData::Clone() const {
  CareerData copy;
  copy._availalbeRewards = CloneLevels(_availalbeRewards);
  copy._defaultFallbackReward.CopyFrom(_defaultFallbackReward);
  copy._availableRewardsFromRemote = _availableRewardsFromRemote;
  return copy;
}

CareerAdditionalRewardsData CareerAdditionalRewardsData::Clone() const {
  CareerAdditionalRewardsData copy;
  copy._availalbeRewards = CloneLevels(_availalbeRewards);
  return copy;
}

bool CareerAdditionalRewardsData::TryGetRewards(int level, int stage,
                                                std::shared_ptr<StageRewardsData>& rewards) const {
  // Cleared first, so a caller that reuses its pointer can't see the previous lookup's rewards
  // after a false. Both numbers count from 0: with three levels, level 3 stops at the size check
  // and level 2 goes on to its stages.
  rewards = nullptr;
  if (level < 0 || level >= static_cast<int>(_availalbeRewards.size())) return false;
  const auto& levelData = _availalbeRewards[static_cast<std::size_t>(level)];
  if (!levelData) return false;
  if (stage < 0 || stage >= static_cast<int>(levelData->stageRewards.size())) return false;
  rewards = levelData->stageRewards[static_cast<std::size_t>(stage)];
  return rewards != nullptr;
}

}  // namespace tarn

namespace tarn::engine {

namespace {

template <class T>
void WriteShared(JsonWriter& w, const std::shared_ptr<T>& value) {
  if (value)
    JsonFieldTraits<T>::Write(w, *value);
  else
    w.Null();
}

// Null is a valid value and clears the entry. Anything else that isn't an object returns false and
// leaves value as it was. An object is read into a new T, so other holders of the old pointer keep
// their data unchanged.
template <class T>
bool ReadShared(const Json& json, std::shared_ptr<T>& value) {
  if (json.is_null()) {
    value = nullptr;
    return true;
  }
  if (!json.is_object()) return false;
  auto fresh = std::make_shared<T>();
  JsonFieldTraits<T>::Read(json, *fresh);
  value = std::move(fresh);
  return true;
}

}  // namespace

void JsonFieldTraits<std::shared_ptr<tarn::StageRewardsData>>::Write(
    JsonWriter& w, const std::shared_ptr<tarn::StageRewardsData>& value) {
  WriteShared(w, value);
}
bool JsonFieldTraits<std::shared_ptr<tarn::StageRewardsData>>::Read(
    const Json& json, std::shared_ptr<tarn::StageRewardsData>& value) {
  return ReadShared(json, value);
}
void JsonFieldTraits<std::shared_ptr<tarn::LevelRewardsData>>::Write(
    JsonWriter& w, const std::shared_ptr<tarn::LevelRewardsData>& value) {
  WriteShared(w, value);
}
bool JsonFieldTraits<std::shared_ptr<tarn::LevelRewardsData>>::Read(
    const Json& json, std::shared_ptr<tarn::LevelRewardsData>& value) {
  return ReadShared(json, value);
}

}  // namespace tarn::engine
