#pragma once

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class SceneInitializer;
class TLEModeController;

// The weekly events' part of a straight-map scene: the event mode controller with the
// race mode for the race events, and the race's interface root.
class TleSceneObjects {
 public:
  static constexpr int CanvasSortingOrder = 15;
  static TLEModeController* AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                  SceneInitializer& initializer);
};

}  // namespace tarn
