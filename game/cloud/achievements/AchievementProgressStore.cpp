/*
 * Holds the counters and two string sets in memory and writes each accepted change through to the
 * preferences, then marks the key for the cloud sync. Load has to run before any change: until
 * then the counters read as 0 and the sets are empty, so a small new value would replace a larger
 * stored one. Add goes through SetAtLeast, which refuses what does not raise the counter. The sets
 * are rewritten whole as JSON when an entry is new. The backfill version has no copy in memory.
 */
#include "game/cloud/achievements/AchievementProgressStore.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/player/cars/CarsOpenController.h"

namespace tarn {

using engine::PlayerPrefs;

namespace {
// CarsTuned has no entry, which makes SetAtLeast, and Add through it, refuse that counter.
struct CounterKeyTable {
  std::map<AchievementCounter, std::string> keys = {
      {AchievementCounter::RacesFinished, "AchievementRacesFinished"},
      {AchievementCounter::PlayTimeMinutes, "AchievementPlayTimeMinutes"},
      {AchievementCounter::MultiplayerSessions, "AchievementMultiplayerSessions"},
      {AchievementCounter::MoneyEarned, "AchievementMoneyEarned"},
      {AchievementCounter::DistanceMeters, "AchievementDistanceMeters"},
      {AchievementCounter::RiskyOvertakes, "AchievementRiskyOvertakes"},
      {AchievementCounter::CarsOwned, "AchievementCarsOwned"},
  };
};

// Empty text counts as blank, since all_of holds for no characters. The unsigned char parameter
// matters: isspace is undefined for most negative values.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The highest value a counter keeps: its last threshold, or unbounded without tiers.
std::int64_t CapOf(AchievementCounter counter) {
  const std::vector<AchievementTier>& tiers = AchievementCatalog::TiersOf(counter);
  return tiers.empty() ? std::numeric_limits<std::int32_t>::max() : tiers.back().Threshold;
}

void ReadSet(std::string_view key, std::set<std::string, std::less<>>& set) {
  set.clear();
  const std::string text = PlayerPrefs::GetString(key, "");
  if (IsBlank(text)) return;
  StringListWrapper record;
  try {
    record = engine::JsonUtility::FromJson<StringListWrapper>(text);
  } catch (const std::exception&) {
    return;  // a foreign text reads as empty; the next write replaces it
  }
  // Empty entries are dropped, and repeats fall together in the set.
  for (std::string& entry : record.list)
    if (!entry.empty()) set.insert(std::move(entry));
}

void WriteSet(std::string_view key, const std::set<std::string, std::less<>>& set) {
  StringListWrapper record;
  record.list.assign(set.begin(), set.end());  // a std::set iterates in ordinal order
  PlayerPrefs::SetString(key, engine::JsonUtility::ToJson(record));
  ProgressCloudSyncService::MarkStringChanged(key);
}

}  // namespace

const std::map<AchievementCounter, std::string>& AchievementProgressStore::CounterKeys() {
  return engine::Statics<CounterKeyTable>().keys;
}

// The tuned cars, the unlocked keys and the backfill version are not in this list.
std::vector<std::string> AchievementProgressStore::AllCloudKeys() {
  std::vector<std::string> keys;
  for (const auto& [counter, key] : CounterKeys()) keys.push_back(key);
  return keys;
}

void AchievementProgressStore::Load() {
  _counters.clear();
  for (const auto& [counter, key] : CounterKeys()) {
    const std::int64_t stored = PlayerPrefs::GetInt(key, 0);
    // A sum merged from two devices may pass the last threshold; below 0 no write of
    // this store ever went, so that one is worth a line.
    if (stored < 0)
      engine::Debug::LogWarning("[Achievements] " + key + " = " + std::to_string(stored) + " read as 0");
    // Clamps the copy in memory; the preference keeps its value. A stored 160 finished races reads
    // as 100.
    _counters[counter] = std::clamp<std::int64_t>(stored, 0, CapOf(counter));
  }
  ReadSet(TunedCarsKey, _tunedCars);
  ReadSet(UnlockedKey, _unlocked);
}

std::int64_t AchievementProgressStore::Get(AchievementCounter counter) const {
  if (counter == AchievementCounter::CarsTuned) return static_cast<std::int64_t>(_tunedCars.size());
  const auto it = _counters.find(counter);
  return it == _counters.end() ? 0 : it->second;
}

// With 98 races finished, adding 5 asks for 103, stores 100 and returns true; the next call
// returns false.
bool AchievementProgressStore::Add(AchievementCounter counter, std::int64_t amount) {
  if (amount <= 0) return false;
  const std::int64_t current = Get(counter);
  // Saturates rather than wrapping; the cap below brings it down anyway.
  const std::int64_t sum = current > std::numeric_limits<std::int64_t>::max() - amount
                               ? std::numeric_limits<std::int64_t>::max()
                               : current + amount;
  return SetAtLeast(counter, sum);
}

bool AchievementProgressStore::SetAtLeast(AchievementCounter counter, std::int64_t value) {
  const auto key = CounterKeys().find(counter);
  if (key == CounterKeys().end()) return false;
  const std::int64_t capped = std::clamp<std::int64_t>(value, 0, CapOf(counter));
  // Compares with the capped value, so a counter at its cap causes no further write or sync mark.
  if (Get(counter) >= capped) return false;
  _counters[counter] = capped;
  // The cap makes the narrowing lossless: the largest threshold is 5000000.
  PlayerPrefs::SetInt(key->second, static_cast<int>(capped));
  ProgressCloudSyncService::MarkIntChanged(key->second);
  return true;
}

// The set has no cap, so it goes on growing past the last CarsTuned threshold of 20.
bool AchievementProgressStore::AddTunedCar(std::string_view carId) {
  if (IsBlank(carId) || _tunedCars.contains(carId)) return false;
  _tunedCars.emplace(carId);
  WriteSet(TunedCarsKey, _tunedCars);
  return true;
}

// Records the key locally and tells the platform nothing; a key already in the set costs no write.
void AchievementProgressStore::MarkUnlocked(std::string_view key) {
  if (IsBlank(key) || _unlocked.contains(key)) return;
  _unlocked.emplace(key);
  WriteSet(UnlockedKey, _unlocked);
}

int AchievementProgressStore::BackfillVersion() const { return PlayerPrefs::GetInt(BackfillVersionKey, 0); }

void AchievementProgressStore::SetBackfillVersion(int version) {
  PlayerPrefs::SetInt(BackfillVersionKey, version);
  ProgressCloudSyncService::MarkIntChanged(BackfillVersionKey);
}

}  // namespace tarn
