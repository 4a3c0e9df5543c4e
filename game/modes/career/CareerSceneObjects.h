#pragma once

// The career race's part of a driving scene and its finish object template.

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class CareerController;
class SceneInitializer;

class CareerSceneObjects {
 public:
  static constexpr const char* FinishPath = "Career/Finish";
  static constexpr const char* HudPath = "Career/CareerView";
  static constexpr float FinishWidth = 40.0f;  // m across the road, wider than it
  static constexpr float FinishHeight = 8.0f;  // m
  static constexpr float FinishDepth = 2.0f;   // m along the road

  // The finish: a trigger across the road that ends the race, moved with the world.
  static engine::GameObject* BuildFinish();
  static void RegisterTemplates();
  // The race controller (a mode candidate of the scene), the bot spawner, the finish
  // spawner and the HUD's root under `ui`.
  static CareerController* AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                 SceneInitializer& initializer);

  CareerSceneObjects() = delete;
};

}  // namespace tarn
