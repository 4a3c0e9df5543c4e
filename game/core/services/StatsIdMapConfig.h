#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// One statistic's id on the game-services platform.
struct StatIdEntry {
  std::string _key;
  std::string _googlePlayId;

  const std::string& Key() const { return _key; }
  const std::string& GooglePlayId() const { return _googlePlayId; }

  TARN_FIELDS(_key, _googlePlayId)
};

// Platform ids of the statistics, empty by default. Nothing in the game looks them up:
// the statistics client sends the event names, which the platform takes as ids.
struct StatsIdMapConfig {
  std::vector<StatIdEntry> _entries;

  // The first entry of `key` (ordinal) gives its id when that is not blank; false for a
  // blank key, no entry, or a blank id.
  bool TryGetGooglePlayId(std::string_view key, std::string& id) const;

  TARN_FIELDS(_entries)
};

}  // namespace tarn
