#pragma once

// One possible opponent of the hunting duel: which bot, which duel, and the distances,
// times and driving values of that duel. Distances in metres, speeds in m/s.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

enum class HuntType { Damaged = 0, Distance = 1, Career = 2 };

// The opponents the straight maps' duels choose from, one asset each.
inline constexpr std::array<std::string_view, 3> HuntingOpponentPaths = {
    "Hunting/Opponents/Angelica", "Hunting/Opponents/Lora", "Hunting/Opponents/Mike"};

std::string ToString(HuntType type);
std::string ToString(Difficulty difficulty);

struct HuntingBotData {
  tarn::BotType BotType = tarn::BotType::None;
  tarn::HuntType HuntType = tarn::HuntType::Damaged;
  float SpawnDistance = 0;         // m ahead of the player
  float DistanceToShowPanel = 0;   // m, gap within which the start countdown runs
  float DistanceToTakeDamage = 0;  // m, damage duel: gap beyond which the car behind loses health
  float TimeToStartHunting = 0;    // s within the panel distance that start the duel
  float RestartTime = 0;           // s before the next bot is spawned
  float DistanceToWin = 0;         // m, distance duel: the lead that ends it
  float MaxHealth = 0;
  float DamageTick = 0;  // health per second
  MovementSettings DefaultMovementSettings;
  MovementSettings ReceMovementSettings;
  // Indexed by the difficulty's value; the speeds here are m/s, not the career's km/h.
  std::vector<ComplexitySettings> complexitySettings;
  TARN_FIELDS(BotType, HuntType, SpawnDistance, DistanceToShowPanel, DistanceToTakeDamage, TimeToStartHunting,
              RestartTime, DistanceToWin, MaxHealth, DamageTick, DefaultMovementSettings,
              ReceMovementSettings, complexitySettings)
};

// Every opponent asset that loads; one that does not is logged by the loader and left out.
std::vector<HuntingBotData> LoadHuntingOpponents();

}  // namespace tarn
