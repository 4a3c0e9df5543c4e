/*
 * Finds the platform id of an achievement key by a linear, case-sensitive search and treats a
 * blank key or a blank id as no id.
 */
#include "game/cloud/achievements/AchievementsIdMapConfig.h"

#include <algorithm>
#include <cctype>

namespace tarn {

namespace {
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

std::optional<std::string> AchievementsIdMapConfig::TryGetGooglePlayId(std::string_view key) const {
  // Keeps a blank key from matching an entry whose key was left blank.
  if (IsBlank(key)) return std::nullopt;
  for (const AchievementIdEntry& entry : _entries) {
    if (entry._key != key) continue;
    if (IsBlank(entry._googlePlayId)) return std::nullopt;
    return entry._googlePlayId;
  }
  return std::nullopt;
}

}  // namespace tarn
