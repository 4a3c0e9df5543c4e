/*
 * Answers which preference keys sync, under which names and in which chunk. Blank names are
 * resolved to their defaults on each read, so the stored fields may stay blank. Key lookups go
 * through an index of positions in the public `keys` list, brought up to date on demand by every
 * method that searches it. Filter copies the rules into an object of its own, which a pass can
 * hold while the configuration changes.
 */
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::authcloudsave {

bool IsBlank(std::string_view text) {
  // Tab to carriage return are adjacent codes, 9 to 13, so one range test covers all five; any
  // other character, a non-breaking space included, counts as text.
  for (const char c : text)
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  return true;
}

std::string PreferenceCloudSyncConfig::CloudSaveKey() const {
  return IsBlank(cloudSaveKey) ? std::string(DefaultCloudSaveKey) : cloudSaveKey;
}

std::string PreferenceCloudSyncConfig::GetCloudSaveKey(std::string_view key) const {
  std::string result = CloudSaveKey();
  // `key` is only tested for blankness, not trimmed: with the cloud save key "slot", "a" gives
  // "slot.a" and " a" gives "slot. a".
  if (!IsBlank(key)) result.append(".").append(key);
  return result;
}

std::string PreferenceCloudSyncConfig::LocalMetadataPrefix() const {
  return std::string(LocalMetadataPrefixView());
}

// The view may point into `localMetadataPrefix`, so it must not be kept across a change of that
// field.
std::string_view PreferenceCloudSyncConfig::LocalMetadataPrefixView() const {
  return IsBlank(localMetadataPrefix) ? DefaultLocalMetadataPrefix : std::string_view(localMetadataPrefix);
}

void PreferenceCloudSyncConfig::SetRuntimeOptions(std::string_view cloudSaveKeyValue,
                                                  std::string_view localMetadataPrefixValue,
                                                  std::optional<bool> assumeExistingLocalValuesAreModified,
                                                  std::optional<bool> forceSave) {
  // Blank means "leave as it is", so a name once set cannot be cleared back to its default through
  // this call.
  if (!IsBlank(cloudSaveKeyValue)) cloudSaveKey = std::string(cloudSaveKeyValue);
  if (!IsBlank(localMetadataPrefixValue)) localMetadataPrefix = std::string(localMetadataPrefixValue);
  if (assumeExistingLocalValuesAreModified)
    assumeExistingLocalValuesAreModifiedOnFirstSync = *assumeExistingLocalValuesAreModified;
  if (forceSave) forceSaveAfterSync = *forceSave;
}

void PreferenceCloudSyncConfig::IndexIfStale() const {
  // The count stands for freshness: -1 equals no size, so the first lookup builds the index, and a
  // key pushed straight into `keys` is picked up by the next one.
  if (indexedKeyCount_ == static_cast<std::ptrdiff_t>(keys.size())) return;
  keyIndex_.clear();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!IsBlank(keys[i].key)) keyIndex_.emplace(keys[i].key, i);  // the first of equal names wins
  indexedKeyCount_ = static_cast<std::ptrdiff_t>(keys.size());
}

bool PreferenceCloudSyncConfig::TryAddRuntimeKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                                 bool uploadLocalIfMissingInCloud,
                                                 bool downloadCloudIfMissingLocally,
                                                 ConflictResolution resolution,
                                                 std::string_view mergeStrategyId, std::string_view chunk) {
  if (IsBlank(key)) return false;
  IndexIfStale();
  if (const auto it = keyIndex_.find(key); it != keyIndex_.end()) {
    // A second registration leaves the type, flags and merge rules alone, and cannot move a key
    // that already has a chunk.
    PreferenceCloudSyncKey& existing = keys[it->second];
    if (existing.chunk.empty() && !chunk.empty()) existing.chunk = std::string(chunk);
    return false;
  }
  keys.push_back(PreferenceCloudSyncKey{std::string(key), valueType, uploadLocalIfMissingInCloud,
                                        downloadCloudIfMissingLocally, resolution,
                                        std::string(mergeStrategyId), std::string(chunk)});
  // Index and count move together to spare a rebuild: after three keys the new one gets position 3
  // and the count becomes 4.
  keyIndex_.emplace(std::string(key), keys.size() - 1);
  indexedKeyCount_ = static_cast<std::ptrdiff_t>(keys.size());
  return true;
}

const PreferenceCloudSyncKey* PreferenceCloudSyncConfig::TryGetKey(std::string_view key) const {
  // A name of blanks passes this test but still gives null, because the index holds no blank
  // names.
  if (key.empty()) return nullptr;
  IndexIfStale();
  const auto it = keyIndex_.find(key);
  return it == keyIndex_.end() ? nullptr : &keys[it->second];
}

std::string PreferenceCloudSyncConfig::GetChunk(std::string_view key) const {
  const PreferenceCloudSyncKey* configured = TryGetKey(key);
  if (configured == nullptr || configured->chunk.empty()) return std::string(SavedGameSnapshot::MainChunk);
  return configured->chunk;
}

const PreferenceCloudSyncKeyPattern* PreferenceCloudSyncConfig::MatchPattern(std::string_view key,
                                                                             std::string_view chunk) const {
  for (const PreferenceCloudSyncKeyPattern& pattern : patterns_)
    if (pattern.matches && pattern.matches(key, chunk)) return &pattern;
  return nullptr;
}

PreferenceCloudSyncKeyFilter PreferenceCloudSyncConfig::Filter() const {
  PreferenceCloudSyncKeyFilter filter;
  for (const PreferenceCloudSyncKey& key : keys)
    if (!IsBlank(key.key)) filter.keys_.insert(key.key);
  filter.patterns_ = patterns_;
  filter.reservedKeys_ = reservedKeys_;
  filter.reservedPrefixes_ = reservedPrefixes_;
  // The prefix is resolved now, so a later change of it does not reach filters already handed out.
  filter.reservedPrefixes_.push_back(LocalMetadataPrefix());
  return filter;
}

bool PreferenceCloudSyncKeyFilter::IsBookkeeping(std::string_view key) const {
  for (const std::string& reserved : reservedKeys_)
    if (key == reserved) return true;
  // Reserved keys must match whole, prefixes only at the start. An empty prefix is skipped because
  // every key starts with it, which would make all keys bookkeeping.
  for (const std::string& prefix : reservedPrefixes_)
    if (!prefix.empty() && key.starts_with(prefix)) return true;
  return false;
}

const PreferenceCloudSyncKeyPattern* PreferenceCloudSyncKeyFilter::Match(std::string_view key,
                                                                         std::string_view chunk) const {
  // Patterns are tried in the order they were registered. One without a function is passed over,
  // since calling an empty std::function throws.
  for (const PreferenceCloudSyncKeyPattern& pattern : patterns_)
    if (pattern.matches && pattern.matches(key, chunk)) return &pattern;
  return nullptr;
}

}  // namespace tarn::authcloudsave
