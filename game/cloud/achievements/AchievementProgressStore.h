#pragma once

// The player's progress towards the achievements, kept in the preference store: the
// counters, the tuned cars and the earned keys. A counter never goes down nor past its
// last threshold, and every write is marked for the progress sync, so the values
// follow the player to other devices. The store never saves the preference store
// itself; the game's saving does.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/cloud/achievements/AchievementCatalog.h"

namespace tarn {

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

  // Re-reads everything from the preference store. A counter above its last threshold
  // (a merged sum of two devices may pass it) reads as that threshold.
  void Load();
  std::int64_t Get(AchievementCounter counter) const;
  // True when the stored value rose.
  bool Add(AchievementCounter counter, std::int64_t amount);
  bool SetAtLeast(AchievementCounter counter, std::int64_t value);
  // True when the car was new.
  bool AddTunedCar(std::string_view carId);
  bool IsUnlocked(std::string_view key) const { return _unlocked.contains(key); }
  void MarkUnlocked(std::string_view key);
  const std::set<std::string, std::less<>>& Unlocked() const { return _unlocked; }
  const std::set<std::string, std::less<>>& TunedCars() const { return _tunedCars; }

  int BackfillVersion() const;
  void SetBackfillVersion(int version);

 private:
  std::map<AchievementCounter, std::int64_t> _counters;
  std::set<std::string, std::less<>> _tunedCars;
  std::set<std::string, std::less<>> _unlocked;
};

}  // namespace tarn
