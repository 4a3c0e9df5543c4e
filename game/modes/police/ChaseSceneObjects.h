#pragma once

// The chase's part of a driving scene and its interface template.

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class ChaseModeController;
class SceneInitializer;

class ChaseSceneObjects {
 public:
  static constexpr const char* ConfigPath = "Chase/ChaseModeConfig";
  static constexpr int HudSortingOrder = 5;  // above the driving HUD

  static void RegisterTemplates();
  // The chase controller (a mode candidate of the scene), its police spawner and the
  // HUD's root under `ui`.
  static ChaseModeController* AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                    SceneInitializer& initializer);

  ChaseSceneObjects() = delete;
};

}  // namespace tarn
