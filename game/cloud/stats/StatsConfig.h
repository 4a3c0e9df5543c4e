#pragma once

// The library's statistics catalogue. Nothing in the game reads it: the statistics
// service sends named events, and the platform's event ids fall back to those names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/cloud/stats/StatEvent.h"

namespace tarn::authcloudsave {

enum class StatType : std::int32_t { Repetitive = 0, Progression = 1 };

class StatDefinition {
 public:
  StatDefinition() = default;
  StatDefinition(std::string key, StatType type, std::string googlePlayEventId = {},
                 std::string displayName = {})
      : _key(std::move(key)),
        _type(type),
        _googlePlayEventId(std::move(googlePlayEventId)),
        _displayName(std::move(displayName)) {}

  const std::string& Key() const { return _key; }
  StatType Type() const { return _type; }
  // A blank id or name reads as the key.
  const std::string& GooglePlayEventId() const;
  const std::string& DisplayName() const;
  bool IsValid() const;

  std::string _key;
  StatType _type = StatType::Repetitive;
  std::string _googlePlayEventId;
  std::string _displayName;

  TARN_FIELDS(_key, _type, _googlePlayEventId, _displayName)
};

// A configuration asset of definitions.
class StatsConfig {
 public:
  const std::vector<StatDefinition>& Stats() const { return _stats; }
  void SetRuntimeStats(std::vector<StatDefinition> stats) { _stats = std::move(stats); }
  // The first definition whose key or effective event id is `key` (ordinal).
  bool TryGetByKey(std::string_view key, StatDefinition& found) const;
  bool TryGetByGooglePlayEventId(std::string_view eventId, StatDefinition& found) const;

  std::vector<StatDefinition> _stats;

  TARN_FIELDS(_stats)
};

class StatValueResult {
 public:
  static StatValueResult Create(const StatDefinition& definition, std::int64_t value,
                                std::int64_t pendingSteps, std::string message);
  // The error's event name stands as the key.
  static StatValueResult Failed(StatsStatus status, StatsError error);

  StatsStatus Status = StatsStatus::NotInitialized;
  std::string Key;
  std::string GooglePlayEventId;
  std::string DisplayName;
  StatType Type = StatType::Repetitive;
  std::int64_t Value = 0;
  std::int64_t PendingSteps = 0;
  std::string Message;
  StatsError Error = StatsError::None();
};

struct StatsKeys {
  static constexpr std::string_view GamesPlayed = "games_played";
  static constexpr std::string_view LevelsCompleted = "levels_completed";
  static constexpr std::string_view EnemiesDefeated = "enemies_defeated";
  static constexpr std::string_view DistanceTraveled = "distance_traveled";
  static constexpr std::string_view PlayTimeSeconds = "play_time_seconds";
  static constexpr std::string_view CoinsCollected = "coins_collected";
  static constexpr std::string_view HighestLevelReached = "highest_level_reached";
};

}  // namespace tarn::authcloudsave
