/*
 * Turns parsed JSON into the patrol's rule and save records, and keeps the best score per racer
 * kind. A reader starts from a default-built record and passes every field through
 * PoliceRecordCheck with a fallback and, for many, a cap, so one bad field does not cost the rest.
 * Nested records extend the record name with a dot or an index, which lets a log line point at the
 * exact place. Lists of rules keep an entry for each array element, whereas saved scores drop
 * entries whose kind or value can't be used.
 */
#include "game/modes/police/PatrolRecords.h"

#include <algorithm>
#include <limits>

#include "engine/json/JsonUtility.h"
#include "game/modes/police/PoliceRecordCheck.h"
#include "game/traffic/police/DriverRecordChecks.h"

namespace tarn {

namespace {

using C = PoliceRecordCheck;

// The largest kind, 999, is also the cap ReadSave puts on a key, so a kind above it needs that cap
// raised too.
bool KnownBotType(int value) { return (value >= 0 && value <= 9) || value == 100 || value == 999; }

// A (Min, Max) pair: each a number in [0, cap], Min below Max, else the default.
template <class R, class V>
void ReadRange(C& check, const char* field, R& range, const R& fallback, V cap) {
  // Without a usable object the range is left untouched, which here means the default its record
  // was built with.
  const engine::Json* object = check.Object(field);
  if (object == nullptr) return;
  C inner(*object, check.record() + "." + field);
  // The type of the cap picks the reader, so an int range needs an int cap and a float range a
  // float one.
  if constexpr (std::is_same_v<V, int>) {
    inner.Int("Min", range.Min, fallback.Min, cap);
    inner.Int("Max", range.Max, fallback.Max, cap);
  } else {
    inner.Float("Min", range.Min, fallback.Min, cap);
    inner.Float("Max", range.Max, fallback.Max, cap);
  }
  // Checked after both ends are read, since two valid numbers can still make an invalid pair. With
  // a default of (50, 100), a record giving only Max 40 yields (50, 40), and the whole pair goes
  // back to (50, 100). Equal ends are refused as well.
  if (range.Min >= range.Max) {
    check.Refuse(field, object->dump(),
                 "(" + std::to_string(fallback.Min) + ", " + std::to_string(fallback.Max) + ")");
    range = fallback;
  }
}

// The fallback 1000 repeats the default of maxHealth in the struct, so the two have to change
// together. Without a carConfig object the driving values keep their own defaults.
PoliceChaseEnemyConfig ReadEnemyConfig(const engine::Json& object, const std::string& record) {
  PoliceChaseEnemyConfig config;
  C check(object, record);
  check.Int("maxHealth", config.maxHealth, 1000, C::MaxHealth, true);
  if (const engine::Json* car = check.Object("carConfig"))
    config.carConfig = driver_records::ReadChecked<AICarConfig>(*car, record + ".carConfig");
  return config;
}

// Reads the same field names as ReadEnemyConfig but the shorter set of driving values, which
// PoliceChaseModeConfigsProvider later widens to a full configuration.
PoliceChaseEnemyConfigLight ReadEnemyConfigLight(const engine::Json& object, const std::string& record) {
  PoliceChaseEnemyConfigLight config;
  C check(object, record);
  check.Int("maxHealth", config.maxHealth, 1000, C::MaxHealth, true);
  if (const engine::Json* car = check.Object("carConfig"))
    config.carConfig = driver_records::ReadChecked<AICarConfigLight>(*car, record + ".carConfig");
  return config;
}

// Pushes whatever read returns for each element, so the list is as long as the array and positions
// match the log. The third element is named like "record.availableConfigs[2]". A missing array
// gives an empty list.
template <class T, class F>
std::vector<T> ReadList(C& check, const char* field, F read) {
  std::vector<T> list;
  if (const engine::Json* array = check.Array(field)) {
    std::size_t i = 0;
    for (const engine::Json& entry : *array)
      list.push_back(read(entry, check.record() + "." + field + "[" + std::to_string(i++) + "]"));
  }
  return list;
}

}  // namespace

PatrolScore PatrolSave::GetBestScore(BotType type) const {
  for (const auto& entry : bestScores)
    if (entry.key == type) return entry.value;
  return {};
}

// Overwrites without comparing, so the caller decides whether a score is better. It changes the
// first entry of the kind, the same one GetBestScore finds; a kind not yet listed is appended.
void PatrolSave::SetBestScore(BotType type, const PatrolScore& score) {
  for (auto& entry : bestScores)
    if (entry.key == type) {
      entry.value = score;
      return;
    }
  bestScores.emplace_back(type, score);
}

PoliceChaseEnemySpawnConfig PatrolRecords::ReadSpawnConfig(const engine::Json& object,
                                                           const std::string& record) {
  PoliceChaseEnemySpawnConfig config;
  // A second, untouched default record supplies the fallbacks, so they don't depend on what has
  // already been written to config.
  const PoliceChaseEnemySpawnConfig d;
  C check(object, record);
  check.Float("initialSpawnDelay", config.initialSpawnDelay, d.initialSpawnDelay, C::MaxSeconds);
  check.Float("spawnInterval", config.spawnInterval, d.spawnInterval, C::MaxSeconds);
  check.Float("spawnDistanceFromPlayer", config.spawnDistanceFromPlayer, d.spawnDistanceFromPlayer,
              C::MaxDistance);
  config.availableConfigs = ReadList<PoliceChaseEnemyConfig>(check, "availableConfigs", ReadEnemyConfig);
  return config;
}

PoliceChaseModeConfig PatrolRecords::ReadModeConfig(const engine::Json& object, const std::string& record) {
  PoliceChaseModeConfig config;
  const PoliceChaseModeConfig d;
  C check(object, record);
  check.Float("timeToCatch", config.timeToCatch, d.timeToCatch, C::MaxSeconds, true);
  check.Float("catchDistance", config.catchDistance, d.catchDistance, C::MaxDistance);
  // The cap is held in km/h while the field is in m/s, hence the division: 360 km/h would be 100
  // m/s.
  check.Float("maxCatchingVelocityMagnitude", config.maxCatchingVelocityMagnitude,
              d.maxCatchingVelocityMagnitude, C::MaxSpeedKmh / 3.6f);
  check.Float("timeToEmptyProgress", config.timeToEmptyProgress, d.timeToEmptyProgress, C::MaxSeconds, true);
  // The last argument is the highest enumerator accepted. One added after it would be treated as
  // unknown until this argument is changed; the same goes for the other Enum calls.
  check.Enum("winConditionType", config.winConditionType, d.winConditionType,
             WinConditionType::OnRacerCatched);
  check.Enum("looseConditionType", config.looseConditionType, d.looseConditionType,
             LooseConditionType::LooseTimerByDistance);
  check.Float("distanceToEnemyForLoose", config.distanceToEnemyForLoose, d.distanceToEnemyForLoose,
              C::MaxDistance);
  // This field counts whole seconds, so the shared cap is cast to int to suit the Int reader.
  check.Int("timeToLooseWhenEnemyFar", config.timeToLooseWhenEnemyFar, d.timeToLooseWhenEnemyFar,
            static_cast<int>(C::MaxSeconds), true);
  check.Bool("useHitDamage", config.useHitDamage, d.useHitDamage);
  ReadRange(check, "hitDamage", config.hitDamage, d.hitDamage, C::MaxHealth);
  ReadRange(check, "hitVelocityForDamageRange", config.hitVelocityForDamageRange, d.hitVelocityForDamageRange,
            C::MaxTorque);
  if (const engine::Json* spawn = check.Object("enemySpawnConfig"))
    config.enemySpawnConfig = ReadSpawnConfig(*spawn, record + ".enemySpawnConfig");
  return config;
}

PoliceChasePoliceSpawnerConfig PatrolRecords::ReadPoliceConfig(const engine::Json& object,
                                                               const std::string& record) {
  PoliceChasePoliceSpawnerConfig config;
  const PoliceChasePoliceSpawnerConfig d;
  C check(object, record);
  check.Int("maxActiveCars", config.maxActiveCars, d.maxActiveCars, C::MaxActiveCars);
  check.Float("distanceForCarReset", config.distanceForCarReset, d.distanceForCarReset, C::MaxDistance);
  check.Int("catchedRacerForSpawn", config.catchedRacerForSpawn, d.catchedRacerForSpawn);
  check.Float("catchTimeInSecondsForSpawn", config.catchTimeInSecondsForSpawn, d.catchTimeInSecondsForSpawn,
              C::MaxSeconds, true);
  check.Float("carLifetime", config.carLifetime, d.carLifetime, C::MaxSeconds, true);
  check.Enum("spawnBehaviourType", config.spawnBehaviourType, d.spawnBehaviourType,
             PoliceSpawnBehaviourType::ByPickups);
  check.Enum("deactivateCarsbehaviourType", config.deactivateCarsbehaviourType, d.deactivateCarsbehaviourType,
             PoliceDeactivateCarsBehaviourType::ByIndividualTime);
  return config;
}

// The two loss limits default to 1000 m and 30 s, as in the mode record. The provider copies them
// over unconditionally, so an empty light record puts these defaults in place of the mode asset's
// own limits.
PoliceChaseRemoteLight PatrolRecords::ReadRemoteLight(const engine::Json& object, const std::string& record) {
  PoliceChaseRemoteLight light;
  const PoliceChaseRemoteLight d;
  C check(object, record);
  check.Float("distanceToEnemyForLoose", light.distanceToEnemyForLoose, d.distanceToEnemyForLoose,
              C::MaxDistance);
  check.Int("timeToLooseWhenEnemyFar", light.timeToLooseWhenEnemyFar, d.timeToLooseWhenEnemyFar,
            static_cast<int>(C::MaxSeconds), true);
  light.availableConfigs =
      ReadList<PoliceChaseEnemyConfigLight>(check, "availableConfigs", ReadEnemyConfigLight);
  return light;
}

PatrolScore PatrolRecords::ReadScore(const engine::Json& object, const std::string& record) {
  PatrolScore score;
  C check(object, record);
  // One year, 31,536,000 s. A longer time falls back to 0, which together with no score and no
  // catches counts as no best yet.
  constexpr float kLongestRun = 365.0f * 24.0f * 3600.0f;  // s
  check.Float("totalTime", score.totalTime, 0.0f, kLongestRun);
  check.Int("playerScore", score.playerScore, 0);
  check.Int("catchedRacers", score.catchedRacers, 0);
  check.Int("policeCount", score.policeCount, 0);
  return score;
}

PatrolSave PatrolRecords::ReadSave(const engine::Json& object, const std::string& record) {
  PatrolSave save;
  C check(object, record);
  check.Int("startCount", save.startCount, 0);
  check.Int("winCount", save.winCount, 0);
  if (const engine::Json* list = check.Array("bestScores")) {
    std::size_t i = 0;
    for (const engine::Json& entry : *list) {
      // The index advances here, so the refusal further down has to use i - 1 to name the same
      // entry.
      const std::string name = record + ".bestScores[" + std::to_string(i++) + "]";
      C item(entry, name);
      // -1 is no known kind, so an entry whose key is missing or refused fails the test below
      // instead of being filed under kind 0.
      int key = -1;
      item.Int("key", key, -1, 999);
      const engine::Json* value = item.Object("value");
      // The cap alone is not enough: key 50 lies below 999 but is no kind, so the entry is
      // dropped. A bad field inside a usable value costs only that field, as ReadScore sets it to
      // 0.
      if (!entry.is_object() || !KnownBotType(key) || value == nullptr) {
        check.Refuse("bestScores[" + std::to_string(i - 1) + "]", entry.dump(), "nothing");
        continue;
      }
      // Duplicate kinds are all kept; lookups stop at the first.
      save.bestScores.emplace_back(static_cast<BotType>(key), ReadScore(*value, name + ".value"));
    }
  }
  return save;
}

// ReadSave and ReadScore look fields up by literal names, so these must match the names written
// here, or a saved value comes back as its default.
std::string PatrolRecords::ToJson(const PatrolSave& save) { return engine::JsonUtility::ToJson(save); }

}  // namespace tarn
