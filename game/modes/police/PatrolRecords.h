#pragma once

// The patrol's records: its rules, the racers' spawn record and driving values, the
// allied police rules, the light override record and the save record with its best
// per racer kind. Each is read from JSON through a checked reader (PoliceRecordCheck).

#include <optional>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/JsonFwd.h"
#include "game/base/Ranges.h"
#include "game/remote/sections/BotRecords.h"
#include "game/traffic/ai/AICarConfig.h"

namespace tarn {

enum class WinConditionType : int { None = 0, OnRacerCatched = 1 };
enum class LooseConditionType : int { None = 0, MaxDistance = 1, LooseTimerByDistance = 2 };
enum class PoliceSpawnBehaviourType : int {
  None = 0,
  ByCatchedRacers = 1,
  ByCatchingTime = 2,
  ByPickups = 3
};
enum class PoliceDeactivateCarsBehaviourType : int { None = 0, OnRacerCatched = 1, ByIndividualTime = 2 };

struct PoliceChaseEnemyConfig {
  int maxHealth = 1000;
  AICarConfig carConfig;
  TARN_FIELDS(maxHealth, carConfig)
  bool operator==(const PoliceChaseEnemyConfig&) const = default;
};

struct PoliceChaseEnemyConfigLight {
  int maxHealth = 1000;
  AICarConfigLight carConfig;
  TARN_FIELDS(maxHealth, carConfig)
  bool operator==(const PoliceChaseEnemyConfigLight&) const = default;
};

struct PoliceChaseEnemySpawnConfig {
  float initialSpawnDelay = 5.0f;          // s from the player's car to the first racer
  float spawnInterval = 5.0f;              // s from a catch to the next racer
  float spawnDistanceFromPlayer = 100.0f;  // m ahead along the road
  std::vector<PoliceChaseEnemyConfig> availableConfigs;
  TARN_FIELDS(initialSpawnDelay, spawnInterval, spawnDistanceFromPlayer, availableConfigs)
};

struct PoliceChaseModeConfig {
  float timeToCatch = 5.0f;                   // s of catching that fill the progress
  float catchDistance = 2.0f;                 // m between the two cars' origins
  float maxCatchingVelocityMagnitude = 0.5f;  // m/s of the racer at most while the progress grows
  float timeToEmptyProgress = 0.5f;           // s to drain a full progress
  WinConditionType winConditionType = WinConditionType::None;
  LooseConditionType looseConditionType = LooseConditionType::None;
  float distanceToEnemyForLoose = 1000.0f;  // m
  int timeToLooseWhenEnemyFar = 30;         // s
  bool useHitDamage = false;
  IntRange hitDamage{50, 100};
  FloatRange hitVelocityForDamageRange{5.0f, 10.0f};  // N·s of contact impulse
  PoliceChaseEnemySpawnConfig enemySpawnConfig;
  TARN_FIELDS(timeToCatch, catchDistance, maxCatchingVelocityMagnitude, timeToEmptyProgress, winConditionType,
              looseConditionType, distanceToEnemyForLoose, timeToLooseWhenEnemyFar, useHitDamage, hitDamage,
              hitVelocityForDamageRange, enemySpawnConfig)
};

struct PoliceChasePoliceSpawnerConfig {
  int maxActiveCars = 3;
  float distanceForCarReset = 300.0f;        // m along the road from the target
  int catchedRacerForSpawn = 2;              // a car joins at every multiple of this many catches
  float catchTimeInSecondsForSpawn = 60.0f;  // s on one racer per car
  float carLifetime = 30.0f;                 // s
  PoliceSpawnBehaviourType spawnBehaviourType = PoliceSpawnBehaviourType::None;
  PoliceDeactivateCarsBehaviourType deactivateCarsbehaviourType = PoliceDeactivateCarsBehaviourType::None;
  TARN_FIELDS(maxActiveCars, distanceForCarReset, catchedRacerForSpawn, catchTimeInSecondsForSpawn,
              carLifetime, spawnBehaviourType, deactivateCarsbehaviourType)
};

struct PoliceChaseRemoteLight {
  float distanceToEnemyForLoose = 1000.0f;  // m
  int timeToLooseWhenEnemyFar = 30;         // s
  std::vector<PoliceChaseEnemyConfigLight> availableConfigs;
  TARN_FIELDS(distanceToEnemyForLoose, timeToLooseWhenEnemyFar, availableConfigs)
};

struct PatrolScore {
  float totalTime = 0.0f;  // s timed
  int playerScore = 0;     // road money at the end of the run
  int catchedRacers = 0;
  int policeCount = 0;  // never written
  TARN_FIELDS(totalTime, playerScore, catchedRacers, policeCount)
  bool operator==(const PatrolScore&) const = default;
  // Nothing caught, no time: no best yet.
  bool IsEmpty() const { return catchedRacers == 0 && totalTime == 0.0f && playerScore == 0; }
};

struct PatrolSave {
  int startCount = 0;
  int winCount = 0;
  std::vector<KeyValuePair<BotType, PatrolScore>> bestScores;
  TARN_FIELDS(startCount, winCount, bestScores)

  // The first entry of that kind, else an all-zero score (not added).
  PatrolScore GetBestScore(BotType type) const;
  void SetBestScore(BotType type, const PatrolScore& score);
};

// The checked readers: a field of the wrong kind, non-finite, negative, beyond its cap,
// a zero that is divided by, a range whose least is not below its most or an unknown
// enum is logged and takes its default; the rest stands. `record` names it in the log.
class PatrolRecords {
 public:
  static PoliceChaseModeConfig ReadModeConfig(const engine::Json& object, const std::string& record);
  static PoliceChasePoliceSpawnerConfig ReadPoliceConfig(const engine::Json& object,
                                                         const std::string& record);
  static PoliceChaseRemoteLight ReadRemoteLight(const engine::Json& object, const std::string& record);
  static PoliceChaseEnemySpawnConfig ReadSpawnConfig(const engine::Json& object, const std::string& record);
  static PatrolScore ReadScore(const engine::Json& object, const std::string& record);
  static PatrolSave ReadSave(const engine::Json& object, const std::string& record);
  static std::string ToJson(const PatrolSave& save);
};

}  // namespace tarn
