#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The player's progress towards the achievements, kept in the preference store. Here:
// the keys it keeps them under, which the progress sync mirrors to the cloud.
class AchievementProgressStore {
 public:
  static constexpr std::string_view BackfillVersionKey = "AchievementBackfillVersion";
  static constexpr std::string_view TunedCarsKey = "AchievementTunedCars";
  static constexpr std::string_view UnlockedKey = "AchievementUnlocked";

  // The preference key of every counter that has one (CarsTuned counts the tuned-cars
  // set instead), in counter order.
  static const std::map<AchievementCounter, std::string>& CounterKeys();
  // The seven counter keys in CounterKeys order.
  static std::vector<std::string> AllCloudKeys();
};

}  // namespace tarn
