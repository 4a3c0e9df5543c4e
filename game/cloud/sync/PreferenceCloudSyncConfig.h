#pragma once

// Which preference keys the per-key sync mirrors and by which rules, and the names of
// its bookkeeping keys in the store.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

enum class ConflictResolution : std::int32_t { LatestWins = 0, Merge = 1 };

struct PreferenceCloudSyncKey {
  std::string key;
  PreferenceCloudSyncValueType valueType = PreferenceCloudSyncValueType::String;
  bool uploadLocalIfMissingInCloud = true;
  bool downloadCloudIfMissingLocally = true;
  ConflictResolution resolution = ConflictResolution::LatestWins;
  std::string mergeStrategyId;  // empty: none
  std::string chunk;            // empty: "main"
};

// A family of keys the game writes under names it makes up as it goes (a car's
// tuning values, a map's purchase): registered at start, so their records apply on a
// device that has none of them yet.
struct PreferenceCloudSyncKeyPattern {
  std::string name;  // for the log
  // Whether `key`, found in the cloud's chunk `chunk`, belongs to the family.
  std::function<bool(std::string_view key, std::string_view chunk)> matches;
  ConflictResolution resolution = ConflictResolution::LatestWins;
  std::string mergeStrategyId;  // empty: none; an additive strategy makes the family additive
};

// What the sync may take from the cloud, fixed when a pass captures: keys named by
// the configuration or a registered pattern, never the sync's or the game's own
// bookkeeping, and never a key only because the store happens to hold it.
class PreferenceCloudSyncKeyFilter {
 public:
  bool IsBookkeeping(std::string_view key) const;
  const PreferenceCloudSyncKeyPattern* Match(std::string_view key, std::string_view chunk) const;
  bool Knows(std::string_view key, std::string_view chunk) const {
    return !IsBookkeeping(key) && (keys_.contains(key) || Match(key, chunk) != nullptr);
  }

 private:
  friend class PreferenceCloudSyncConfig;
  std::set<std::string, std::less<>> keys_;
  std::vector<PreferenceCloudSyncKeyPattern> patterns_;
  std::vector<std::string> reservedKeys_;
  std::vector<std::string> reservedPrefixes_;
};

class PreferenceCloudSyncConfig {
 public:
  static constexpr std::string_view DefaultCloudSaveKey = "_ormi_player_prefs_sync";
  static constexpr std::string_view DefaultLocalMetadataPrefix = "_ormi_stellan_sync_modified_at_";

  std::string cloudSaveKey;         // blank reads as DefaultCloudSaveKey
  std::string localMetadataPrefix;  // blank reads as DefaultLocalMetadataPrefix
  bool assumeExistingLocalValuesAreModifiedOnFirstSync = true;
  bool forceSaveAfterSync = true;
  std::vector<PreferenceCloudSyncKey> keys;

  std::string CloudSaveKey() const;
  // The cloud save key, followed by "." and `key` for a non-blank key.
  std::string GetCloudSaveKey(std::string_view key = {}) const;
  std::string LocalMetadataPrefix() const;
  std::string_view LocalMetadataPrefixView() const;

  // Replaces each text that is not blank and each flag that has a value.
  void SetRuntimeOptions(std::string_view cloudSaveKeyValue, std::string_view localMetadataPrefixValue,
                         std::optional<bool> assumeExistingLocalValuesAreModified = std::nullopt,
                         std::optional<bool> forceSave = std::nullopt);
  // False for a blank key. A key already configured only gains `chunk` when it has
  // none, and gives false; a new one is appended and gives true.
  bool TryAddRuntimeKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                        bool uploadLocalIfMissingInCloud, bool downloadCloudIfMissingLocally,
                        ConflictResolution resolution, std::string_view mergeStrategyId,
                        std::string_view chunk);
  // The configured key; null for an empty or unknown key. Valid until `keys` changes.
  const PreferenceCloudSyncKey* TryGetKey(std::string_view key) const;
  // The key's chunk, or "main" for a key without one or not configured.
  std::string GetChunk(std::string_view key) const;

  // Registers a family of keys; registered at start, before any download.
  void AddKeyPattern(PreferenceCloudSyncKeyPattern pattern) { patterns_.push_back(std::move(pattern)); }
  // The first pattern `key` (in cloud chunk `chunk`) belongs to, or null.
  const PreferenceCloudSyncKeyPattern* MatchPattern(std::string_view key, std::string_view chunk) const;
  // Keys of the game's own bookkeeping, never taken from the cloud whatever the rules
  // (the metadata prefix's keys always are).
  void ReserveKey(std::string_view key) { reservedKeys_.emplace_back(key); }
  void ReservePrefix(std::string_view prefix) { reservedPrefixes_.emplace_back(prefix); }
  PreferenceCloudSyncKeyFilter Filter() const;

 private:
  std::vector<PreferenceCloudSyncKeyPattern> patterns_;
  std::vector<std::string> reservedKeys_;
  std::vector<std::string> reservedPrefixes_;
  void IndexIfStale() const;
  mutable std::map<std::string, std::size_t, std::less<>> keyIndex_;
  mutable std::ptrdiff_t indexedKeyCount_ = -1;
};

// True for a text of white space only (or none).
bool IsBlank(std::string_view text);

}  // namespace tarn::authcloudsave
