/*
 * Looks up the Google Play id listed for a statistic's key, leaving `id` untouched on failure.
 */
#include "game/core/services/StatsIdMapConfig.h"

#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

namespace tarn {

bool StatsIdMapConfig::TryGetGooglePlayId(std::string_view key, std::string& id) const {
  if (authcloudsave::IsBlank(key)) return false;
  for (const StatIdEntry& entry : _entries) {
    if (entry.Key() != key) continue;
    // A blank id ends the search; later duplicates are not tried.
    if (authcloudsave::IsBlank(entry.GooglePlayId())) return false;
    id = entry.GooglePlayId();
    return true;
  }
  return false;
}

}  // namespace tarn
