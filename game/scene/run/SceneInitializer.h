#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class IModeInitializer;
class Linker;
class SoundFader;

// Starts the game mode of a driving scene: of the candidate components in `_modes`, the
// first mode controller that serves the current mode is prepared while the scene is
// created, started when the scene starts (after the sound starts fading in) and stopped
// when the scene is left. Without one, the scene runs without a mode and says so.
class SceneInitializer : public engine::Component {
 public:
  // Scene setting: the candidates, asked in this order; entries that are no mode
  // controller are skipped.
  std::vector<engine::Ref<engine::Component>> _modes;
  engine::Ref<tarn::SoundFader> _soundFader;  // copied from the registry

  // The chosen controller, or null.
  IModeInitializer* CurrentMode() const;
  tarn::Linker* Linker() const;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void ChooseMode();

  // The chosen controller and the component it is, so a controller destroyed first
  // is not called.
  engine::Ref<engine::Component> _currentModeOwner;
  IModeInitializer* _currentMode = nullptr;
};

}  // namespace tarn
