/*
 * Finds a bot character's driving values by type or by list position and returns them as copies.
 */
#include "game/modes/career/CareerBotData.h"

#include "engine/core/Debug.h"

namespace tarn {

BotData CareerBotData::GetBotData(tarn::BotType type) const {
  for (const BotData& data : BotSettingsData)
    if (data.BotType == type) return data;
  return {};
}

BotData CareerBotData::GetBotData(int index) const {
  // The sign is tested before the cast below, which would turn -1 into a huge index.
  if (index < 0 || index >= Length()) {
    engine::Debug::LogError("[CareerBotData] no bot at index " + std::to_string(index));
    return {};
  }
  return BotSettingsData[static_cast<std::size_t>(index)];
}

}  // namespace tarn
