#include "game/cloud/achievements/AchievementProgressStore.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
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
}  // namespace

const std::map<AchievementCounter, std::string>& AchievementProgressStore::CounterKeys() {
  return engine::Statics<CounterKeyTable>().keys;
}

std::vector<std::string> AchievementProgressStore::AllCloudKeys() {
  std::vector<std::string> keys;
  for (const auto& [counter, key] : CounterKeys()) keys.push_back(key);
  return keys;
}

}  // namespace tarn
