/*
 * Looks up statistic definitions and packs the outcome of a statistics call into a result. Both
 * lookups scan the list in order and compare the effective event id, so a definition with a blank
 * id is found by its key through either one. Results copy their texts, so they stay usable after
 * the definition or the configuration changes.
 */
#include "game/cloud/stats/StatsConfig.h"

#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

namespace tarn::authcloudsave {

const std::string& StatDefinition::GooglePlayEventId() const {
  return IsBlank(_googlePlayEventId) ? _key : _googlePlayEventId;
}

const std::string& StatDefinition::DisplayName() const { return IsBlank(_displayName) ? _key : _displayName; }

bool StatDefinition::IsValid() const { return !IsBlank(_key) && !IsBlank(GooglePlayEventId()); }

bool StatsConfig::TryGetByKey(std::string_view key, StatDefinition& found) const {
  for (const StatDefinition& definition : _stats) {
    if (definition.Key() == key || definition.GooglePlayEventId() == key) {
      // Written on a match alone: after a false return the caller's object is as it was.
      found = definition;
      return true;
    }
  }
  return false;
}

bool StatsConfig::TryGetByGooglePlayEventId(std::string_view eventId, StatDefinition& found) const {
  for (const StatDefinition& definition : _stats) {
    if (definition.GooglePlayEventId() == eventId) {
      found = definition;
      return true;
    }
  }
  return false;
}

StatValueResult StatValueResult::Create(const StatDefinition& definition, std::int64_t value,
                                        std::int64_t pendingSteps, std::string message) {
  StatValueResult result;
  result.Status = StatsStatus::Success;
  result.Key = definition.Key();
  result.GooglePlayEventId = definition.GooglePlayEventId();
  result.DisplayName = definition.DisplayName();
  result.Type = definition.Type();
  result.Value = value;
  result.PendingSteps = pendingSteps;
  result.Message = std::move(message);
  return result;
}

StatValueResult StatValueResult::Failed(StatsStatus status, StatsError error) {
  StatValueResult result;
  result.Status = status;
  // The key and message are read before the error is moved into the result below. The event id and
  // display name stay empty and the numbers stay 0.
  result.Key = error.EventName().value_or(std::string());
  result.Message = error.Message();
  result.Error = std::move(error);
  return result;
}

}  // namespace tarn::authcloudsave
