/*
 * Builds the fixed achievement tables and answers all look-ups from them. The accessors go through
 * Tables(), which hands out one shared CatalogTables, so the references and pointers they return
 * lead into that object and last as long as it does. The key list is derived from the other two
 * tables at construction, so a new tier or opponent appears in it without further edits. ToSteps
 * turns a raw counter value into the steps a tier reports.
 */
#include "game/cloud/achievements/AchievementCatalog.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace tarn {

namespace {

using C = AchievementCounter;

struct CatalogTables {
  // Thresholds must rise within a counter, since the progress store takes the last one as the
  // counter's cap. The step unit sets the size of the total: 1000000 metres in units of 1000 make
  // 1000 steps.
  AchievementCatalog::TierList tiers = {
      {C::RacesFinished,
       {{"races_finished_1", 1, 1},
        {"races_finished_5", 5, 1},
        {"races_finished_15", 15, 1},
        {"races_finished_100", 100, 1}}},
      {C::PlayTimeMinutes,
       {{"play_time_30m", 30, 1},
        {"play_time_2h", 120, 1},
        {"play_time_5h", 300, 1},
        {"play_time_10h", 600, 1}}},
      {C::CarsTuned, {{"cars_tuned_1", 1, 1}, {"cars_tuned_5", 5, 1}, {"cars_tuned_20", 20, 1}}},
      {C::MultiplayerSessions, {{"multiplayer_1", 1, 1}, {"multiplayer_5", 5, 1}}},
      {C::MoneyEarned,
       {{"money_earned_5k", 5000, 1},
        {"money_earned_10k", 10000, 1},
        {"money_earned_50k", 50000, 10},
        {"money_earned_500k", 500000, 100},
        {"money_earned_1m", 1000000, 200},
        {"money_earned_5m", 5000000, 1000}}},
      {C::DistanceMeters,
       {{"distance_5km", 5000, 10},
        {"distance_20km", 20000, 20},
        {"distance_50km", 50000, 50},
        {"distance_200km", 200000, 200},
        {"distance_1000km", 1000000, 1000}}},
      {C::RiskyOvertakes,
       {{"risky_overtakes_5", 5, 1},
        {"risky_overtakes_20", 20, 1},
        {"risky_overtakes_100", 100, 1},
        {"risky_overtakes_500", 500, 1}}},
      {C::CarsOwned, {{"cars_owned_5", 5, 1}, {"cars_owned_25", 25, 1}}},
  };
  AchievementCatalog::OpponentList opponents = {
      {BotType::Angelica, "career_beat_angelica"}, {BotType::Mike, "career_beat_mike"},
      {BotType::Sarah, "career_beat_sarah"},       {BotType::Sam, "career_beat_sam"},
      {BotType::Lora, "career_beat_lora"},         {BotType::Sonya, "career_beat_sonya"},
      {BotType::Lucas, "career_beat_lucas"},       {BotType::Tina, "career_beat_tina"},
      {BotType::Tom, "career_beat_tom"},           {BotType::Mona, "career_beat_mona"},
  };
  // What TiersOf refers to when a counter has no tiers; a local vector would be gone by then.
  std::vector<AchievementTier> none;
  std::vector<std::string> allKeys;

  // The member initialisers above have already run here, so both tables are full: 1 + 10 + 30 + 1
  // keys.
  CatalogTables() {
    allKeys.emplace_back(AchievementCatalog::CareerFirstWin);
    for (const auto& [type, key] : opponents) allKeys.push_back(key);
    for (const auto& [counter, list] : tiers)
      for (const AchievementTier& tier : list) allKeys.push_back(tier.Key);
    allKeys.emplace_back(AchievementCatalog::CarsOwnedAll);
  }
};

CatalogTables& Tables() { return engine::Statics<CatalogTables>(); }

}  // namespace

// Rounds down to whole steps and stops at the total. For money_earned_50k with a unit of 10, 12345
// gives 1234 steps, and 60000 gives 6000, cut to 5000. The minimum is taken in 64 bits, before
// narrowing, so a huge counter does not wrap.
std::int32_t AchievementTier::ToSteps(std::int64_t counterValue) const {
  return static_cast<std::int32_t>(std::min<std::int64_t>(counterValue / StepUnit, TotalSteps()));
}

const AchievementCatalog::TierList& AchievementCatalog::Tiers() { return Tables().tiers; }

const std::vector<AchievementTier>& AchievementCatalog::TiersOf(AchievementCounter counter) {
  for (const auto& [c, list] : Tables().tiers)
    if (c == counter) return list;
  return Tables().none;
}

const AchievementCatalog::OpponentList& AchievementCatalog::CareerOpponents() { return Tables().opponents; }

const std::string* AchievementCatalog::OpponentKey(BotType type) {
  for (const auto& [t, key] : Tables().opponents)
    if (t == type) return &key;
  return nullptr;
}

const std::vector<std::string>& AchievementCatalog::AllKeys() { return Tables().allKeys; }

}  // namespace tarn
