#pragma once

// The hunting duel's part of a straight map's scene and its templates: the bot of every
// character (the career's car with `HuntingBot` driving it, "Hunting/Bots/<name>"), the
// two duel overlays and, in the scene, a disabled `HuntingManager` with its reward, its
// own bot table, the countdown and the banner. Nothing in the game initialises the
// manager; until something does, no bot comes and the screens stay hidden.

#include <string>
#include <string_view>

#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

struct BotCarModel;
class HuntingManager;

class HuntingSceneObjects {
 public:
  static constexpr std::string_view BotPathPrefix = "Hunting/Bots/";
  static constexpr std::string_view BotsPathAsset = "Hunting/HuntingBotsPath";
  static constexpr std::string_view DamageHuntPath = "UI/Hunting/DamageHunt";
  static constexpr std::string_view DistanceHuntPath = "UI/Hunting/DistanceHunt";
  static constexpr int RewardMoney = 1000;  // what one won duel pays
  static constexpr int OverlaySortingOrder = 12;

  // "Hunting/Bots/<name>".
  static std::string BotPath(BotType type);
  // The duel bot of a career car: its body, `HuntingBot` with the wheels, the arrows shown
  // while it waits, the icon canvas shown while it races, and the wings the model has.
  static engine::GameObject* BuildBot(const BotCarModel& model);
  static engine::GameObject* BuildDamageOverlay();
  static engine::GameObject* BuildDistanceOverlay();
  static void RegisterTemplates();
  // The disabled manager under `scene`, its countdown and banner under `ui`.
  static HuntingManager* AddTo(engine::GameObject* scene, engine::GameObject* ui);

  HuntingSceneObjects() = delete;
};

}  // namespace tarn
