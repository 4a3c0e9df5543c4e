#pragma once

// The platform's id of each achievement key, as the editor would set it
// ("AchievementsIdMap"). A key without an entry is known to the platform by itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

struct AchievementIdEntry {
  std::string _key;
  std::string _googlePlayId;
  TARN_FIELDS(_key, _googlePlayId)
};

struct AchievementsIdMapConfig {
  static constexpr std::string_view ResourcePath = "AchievementsIdMap";

  std::vector<AchievementIdEntry> _entries;
  TARN_FIELDS(_entries)

  // The first entry of the key decides: its id, or none when that is blank (later
  // entries of the same key are not consulted).
  std::optional<std::string> TryGetGooglePlayId(std::string_view key) const;
};

}  // namespace tarn
