/*
 * Answers lookups in the loaded event configuration by event type, difficulty or reward type. The
 * lists come from JSON; the maps and the shared mode configuration are derived from them
 * afterwards. A lookup without a match returns false or an empty value and logs nothing.
 */
#include "game/events/TleConfigs.h"

namespace tarn {

void RaceTLEConfig::Initialize() {
  _byDifficulty.clear();
  for (const RaceTLE::BotSettings& entry : _availableDifficulties) _byDifficulty[entry.difficulty] = entry;
}

// An unknown kind leaves config null, which TryGetTLEModeConfig reports as false.
void TLEModeConfigByType::OnAfterDeserialize() {
  config.reset();
  if (kind == "Race") config = std::make_shared<RaceTLEConfig>(race);
  if (kind == "Collect") config = std::make_shared<CollectTLEConfig>(collect);
}

// The first entry of the type decides; if its config is null, a later entry of that type is not
// tried.
bool TLEModeConfigsData::TryGetTLEModeConfig(TLEType type, std::shared_ptr<TLEModeConfig>& config) const {
  for (const TLEModeConfigByType& entry : _availableModeConfigs) {
    if (entry.type != type) continue;
    config = entry.config;
    return config != nullptr;
  }
  config.reset();
  return false;
}

bool TLESceneByType::TryGetTargetTrace(TLEType type, TraceName& trace) {
  if (!_values) {
    _values.emplace();
    for (const TLESceneEntry& pair : _data) (*_values)[pair.Key] = pair.Value;
  }
  const auto it = _values->find(type);
  if (it == _values->end()) return false;
  trace = it->second;
  return true;
}

std::string TLEAdditioanalData::GetRewardItemImage(RewardType rewardType) const {
  for (const TleRewarItemData& entry : TleRewardItems)
    if (entry.rewardType == rewardType) return entry.RewardImage;
  return {};
}

TleBadgeInfo TLEAdditioanalData::GetBadgeInfoByID(TLEType id) const {
  for (const tarn::TleBadgeInfo& entry : TleBadgeInfo)
    if (entry.EventId == id) return entry;
  return {};
}

}  // namespace tarn
