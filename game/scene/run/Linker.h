#pragma once

#include "engine/core/Object.h"

namespace tarn {

class MenuController;
namespace TuningUI {
class TuningManager;
}
class ChatSystem;
class SceneInitializer;
class LineTrafficManager;
class GameController;
class Tarn_GamePlayHandler;
class Tarn_RoadPooling;
class Tarn_FixFloatingOrigin;
class TLEModeController;
class SoundFader;
class SwitchToScene;
class CarRoot;
class Kestro_Camera;
class MainUIController;
class Kestro_UIManager;
class DriftManager;
class Tarn_UIGameOverPanel;
class Tarn_UIGamePlayPanel;
class DriftGameOverPanel;

// The scene's registry of live objects. It owns nothing: each owner writes itself
// into its slot when it is created and the slot is still empty (localPlayer is
// overwritten by every local car that starts); SoundFader, SwitchToScene and
// sceneCamera are set by the scene's author. Slots are handles, so an owner destroyed
// meanwhile reads as empty.
class Linker : public engine::Component {
 public:
  engine::Ref<tarn::MenuController> MenuController;
  engine::Ref<TuningUI::TuningManager> TuningManager;
  engine::Ref<tarn::ChatSystem> ChatSystem;
  engine::Ref<tarn::SceneInitializer> SceneInitializer;
  engine::Ref<tarn::LineTrafficManager> LineTrafficManager;
  engine::Ref<tarn::GameController> GameController;
  engine::Ref<tarn::Tarn_GamePlayHandler> Tarn_GamePlayHandler;
  engine::Ref<tarn::Tarn_RoadPooling> Tarn_RoadPooling;
  engine::Ref<tarn::Tarn_FixFloatingOrigin> Tarn_FixFloatingOrigin;
  engine::Ref<tarn::TLEModeController> EventGameSceneController;
  engine::Ref<tarn::SoundFader> SoundFader;
  engine::Ref<tarn::SwitchToScene> SwitchToScene;
  engine::Ref<tarn::CarRoot> localPlayer;
  engine::Ref<engine::GameObject> sceneCamera;
  engine::Ref<tarn::Kestro_Camera> Kestro_Camera;
  engine::Ref<tarn::MainUIController> MainUIController;
  engine::Ref<tarn::Kestro_UIManager> Kestro_UIManager;
  engine::Ref<tarn::DriftManager> DriftManager;
  engine::Ref<tarn::Tarn_UIGameOverPanel> Tarn_UIGameOver;
  engine::Ref<tarn::Tarn_UIGamePlayPanel> Tarn_UIGameplayPanel;
  engine::Ref<tarn::DriftGameOverPanel> DriftGameOverPanel;

  // The registry of the loaded scenes: the cached one while it lives, else the first
  // found (inactive objects included), else null (searched again on the next call).
  static Linker* Instance() { return GetInstance(); }
  static Linker* GetInstance();

  // The self-registration of an owner: fills `slot` with `owner` when it is empty.
  // Nothing without a registry.
  template <class T, class U>
  static void Register(engine::Ref<T> Linker::*slot, U* owner) {
    Linker* linker = Instance();
    if (linker == nullptr || owner == nullptr) return;
    if (!(linker->*slot)) linker->*slot = owner;
  }

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
