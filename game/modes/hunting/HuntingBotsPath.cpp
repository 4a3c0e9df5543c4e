/*
 * Finds a bot character's car template by linear search, falling back to another character's car
 * so a duel can still get a bot.
 */
#include "game/modes/hunting/HuntingBotsPath.h"

#include "engine/core/Debug.h"

namespace tarn {

std::string HuntingBotsPath::GetPath(tarn::BotType type) const {
  for (const PathData& data : Data)
    if (data.BotType == type) return data.Path;
  if (Data.empty()) {
    engine::Debug::LogError("[HuntingBotsPath] no bot car paths: no bot car for " +
                            std::to_string(static_cast<int>(type)));
    return {};
  }
  return Data.front().Path;
}

}  // namespace tarn
