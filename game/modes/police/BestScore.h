#pragma once

#include <optional>
#include <string>

#include "engine/json/Fields.h"
#include "engine/json/JsonFwd.h"

namespace tarn {

// One chase run's values, or the best of a map: stored as one JSON object per map.
struct BestScore {
  int PoliceSpawnCount = 0;      // police cars spawned in the run
  int PoliceDestroyedCount = 0;  // police cars left more than the removal distance behind
  float Time = 0.0f;             // s the run lasted (scaled game time)

  TARN_FIELDS(PoliceSpawnCount, PoliceDestroyedCount, Time)

  bool operator==(const BestScore&) const = default;

  // Each field the larger of the two.
  static BestScore Max(const BestScore& a, const BestScore& b);
  // A stored record, checked field by field (`record` names it in the log lines).
  static BestScore Read(const engine::Json& object, const std::string& record);
  std::string ToJson() const;
};

// The chase best of each map in the preference store: "Police" + the map's name, mirrored
// to the cloud as a string.
class ChaseBestScores {
 public:
  static constexpr const char* ModeTypeKey = "Police";
  static constexpr const char* KEY_SUNSENT_OLD = "Sunsset";

  static std::string Key(const std::string& mapName) { return ModeTypeKey + mapName; }
  // The map's best, or none. On Sunset the old "PoliceSunsset" moves first: it is taken
  // as it stands when "PoliceSunset" is absent, else merged into it field by field; the
  // old key goes either way.
  static std::optional<BestScore> Load(const std::string& mapName);
  // Stores the field-wise larger of the run and the best, and marks the key changed.
  static void Save(const std::string& mapName, const BestScore& run, const std::optional<BestScore>& best);
};

}  // namespace tarn
