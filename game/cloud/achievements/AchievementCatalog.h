#pragma once

// What the game's achievements are: tiers of a counter, one per career opponent, and
// two single ones. Fixed tables, built once per application.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/remote/sections/BotRecords.h"

namespace tarn {

enum class AchievementCounter : std::int32_t {
  RacesFinished = 0,
  PlayTimeMinutes = 1,
  CarsTuned = 2,
  MultiplayerSessions = 3,
  MoneyEarned = 4,
  DistanceMeters = 5,
  RiskyOvertakes = 6,
  CarsOwned = 7,
};

// One achievement of a counter: earned at `Threshold`, reported in steps of `StepUnit`
// counter units (a step unit below 2 is 1).
struct AchievementTier {
  std::string Key;
  std::int64_t Threshold = 0;
  std::int64_t StepUnit = 1;

  AchievementTier(std::string key, std::int64_t threshold, std::int64_t stepUnit)
      : Key(std::move(key)), Threshold(threshold), StepUnit(stepUnit < 2 ? 1 : stepUnit) {}

  std::int32_t TotalSteps() const { return static_cast<std::int32_t>(Threshold / StepUnit); }
  std::int32_t ToSteps(std::int64_t counterValue) const;
};

class AchievementCatalog {
 public:
  AchievementCatalog() = delete;

  static constexpr std::string_view CareerFirstWin = "career_first_win";
  static constexpr std::string_view CarsOwnedAll = "cars_owned_all";

  using TierList = std::vector<std::pair<AchievementCounter, std::vector<AchievementTier>>>;
  using OpponentList = std::vector<std::pair<BotType, std::string>>;

  // Counter to its tiers in ascending threshold order, counters in catalogue order.
  static const TierList& Tiers();
  // The tiers of one counter; empty for a counter without any.
  static const std::vector<AchievementTier>& TiersOf(AchievementCounter counter);
  // The key earned by beating each career character's level, in catalogue order.
  static const OpponentList& CareerOpponents();
  // Null for a character without an achievement (Taxi, None).
  static const std::string* OpponentKey(BotType type);
  // Every key, 42: the first win, the opponents, the tiers, all cars owned.
  static const std::vector<std::string>& AllKeys();
};

}  // namespace tarn
