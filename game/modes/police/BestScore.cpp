/*
 * Keeps the best chase values of each map as one JSON string in the preference store. Loading
 * first folds the old Sunset key into the right one and then reads the normal key; saving merges
 * the new run with the best its caller holds. Both writing paths mark the key for the cloud after
 * storing it and then flush the store.
 */
#include "game/modes/police/BestScore.h"

#include <algorithm>

#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/modes/police/PoliceRecordCheck.h"

namespace tarn {

// The result can mix runs: 10 cars in 300 s and 12 cars in 250 s give 12 cars and 300 s.
BestScore BestScore::Max(const BestScore& a, const BestScore& b) {
  return {std::max(a.PoliceSpawnCount, b.PoliceSpawnCount),
          std::max(a.PoliceDestroyedCount, b.PoliceDestroyedCount), std::max(a.Time, b.Time)};
}

BestScore BestScore::Read(const engine::Json& object, const std::string& record) {
  BestScore score;
  PoliceRecordCheck check(object, record);
  check.Int("PoliceSpawnCount", score.PoliceSpawnCount, 0);
  check.Int("PoliceDestroyedCount", score.PoliceDestroyedCount, 0);
  // A run is not longer than the game can be played at a stretch: a year.
  constexpr float kLongestRun = 365.0f * 24.0f * 3600.0f;  // s
  check.Float("Time", score.Time, 0.0f, kLongestRun);
  return score;
}

std::string BestScore::ToJson() const { return engine::JsonUtility::ToJson(*this); }

std::optional<BestScore> ChaseBestScores::Load(const std::string& mapName) {
  const std::string key = Key(mapName);
  if (mapName == "Sunset") {
    const std::string oldKey = std::string(ModeTypeKey) + KEY_SUNSENT_OLD;
    if (engine::PlayerPrefs::HasKey(oldKey)) {
      std::optional<BestScore> moved;
      if (const std::optional<engine::Json> old = PoliceRecordCheck::ReadStored(oldKey))
        moved = BestScore::Read(*old, oldKey);
      if (moved) {
        std::optional<BestScore> current;
        if (const std::optional<engine::Json> now = PoliceRecordCheck::ReadStored(key))
          current = BestScore::Read(*now, key);
        // A newer record already under the right name is not overwritten by the old one.
        const BestScore kept = current ? BestScore::Max(*current, *moved) : *moved;
        engine::PlayerPrefs::SetString(key, kept.ToJson());
        ProgressCloudSyncService::MarkStringChanged(key);
      }
      // The old key goes even when its record could not be read, so a bad record is not tried
      // again at the next load.
      engine::PlayerPrefs::DeleteKey(oldKey);
      engine::PlayerPrefs::Save();
    }
  }
  const std::optional<engine::Json> stored = PoliceRecordCheck::ReadStored(key);
  if (!stored) return std::nullopt;
  ProgressCloudSyncService::RegisterKey(key, PreferenceCloudSyncValueType::String);
  return BestScore::Read(*stored, key);
}

void ChaseBestScores::Save(const std::string& mapName, const BestScore& run,
                           const std::optional<BestScore>& best) {
  const std::string key = Key(mapName);
  // The stored record is not read again here: without a best the run replaces whatever is there,
  // so the caller should pass what Load returned.
  const BestScore kept = best ? BestScore::Max(run, *best) : run;
  engine::PlayerPrefs::SetString(key, kept.ToJson());
  ProgressCloudSyncService::MarkStringChanged(key);
  engine::PlayerPrefs::Save();
}

}  // namespace tarn
