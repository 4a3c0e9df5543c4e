#pragma once

// The patrol's part of a driving scene and its templates: the racers, the allied police
// car and the five HUD elements.

#include <string>

#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class PoliceChaseModeController;
class SceneInitializer;

class PatrolSceneObjects {
 public:
  static constexpr const char* RacerPathPrefix = "PoliceChase/Racers/";
  static constexpr const char* AllyPath = "PoliceChase/Police/Ally";
  static constexpr float SmokeBelow = 0.8f;  // health share under which a racer smokes

  static std::string RacerPath(BotType type);
  static engine::GameObject* BuildRacer(BotType type);
  static engine::GameObject* BuildAlly();
  static void RegisterTemplates();
  static PoliceChaseModeController* AddTo(engine::GameObject* scene, SceneInitializer& initializer);

  PatrolSceneObjects() = delete;
};

}  // namespace tarn
