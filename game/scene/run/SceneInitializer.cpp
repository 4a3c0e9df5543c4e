/*
 * Chooses one mode controller while the scene's objects are being created, then hands it the start
 * and the end of the scene. Awake reads the sound levels and makes the choice, Start fades the
 * sound in and runs the mode, and OnDisable stops it. Start and OnDisable reach the controller
 * through CurrentMode, so both depend on the choice Awake stored.
 */
#include "game/scene/run/SceneInitializer.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/IModeInitializer.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SoundFader.h"

namespace tarn {

// The raw pointer cannot tell that its component is gone, so it is handed out only while the
// handle beside it is live.
IModeInitializer* SceneInitializer::CurrentMode() const { return _currentModeOwner ? _currentMode : nullptr; }

tarn::Linker* SceneInitializer::Linker() const { return tarn::Linker::Instance(); }

void SceneInitializer::Awake() {
  tarn::Linker::Register(&tarn::Linker::SceneInitializer, this);
  if (tarn::Linker* linker = Linker()) _soundFader = linker->SoundFader;
  // The levels are read here, before Start silences the mixers; read later, -80 dB would be stored
  // as the normal level.
  if (SoundFader* fader = _soundFader.Get()) fader->Init();
  ChooseMode();
}

void SceneInitializer::ChooseMode() {
  const ModeType mode = AdditionalParamsService::CurrentMode();
  for (const engine::Ref<engine::Component>& candidate : _modes) {
    auto* controller = dynamic_cast<IModeInitializer*>(candidate.Get());
    if (controller == nullptr) continue;
    if (!controller->IsAvailable(mode)) continue;
    // The two fields are filled after PrepareMode returns, so CurrentMode still reads null during
    // that call.
    controller->PrepareMode();
    _currentModeOwner = candidate;
    _currentMode = controller;
    engine::Debug::Log("Mode Initialized: " + ToString(mode), this);
    return;
  }
}

void SceneInitializer::Start() {
  if (IModeInitializer* mode = CurrentMode()) {
    if (SoundFader* fader = _soundFader.Get()) fader->FadeFromSilent();
    mode->StartMode();
    return;
  }
  TraceName trace = TraceName::None;
  if (tarn::Linker* linker = Linker())
    if (GameController* game = linker->GameController.Get()) trace = game->TraceName();
  engine::Debug::LogError("Missing " + ToString(AdditionalParamsService::CurrentMode()) +
                              " mode controller for " + ToString(trace) + " map!",
                          this);
}

void SceneInitializer::OnDisable() {
  if (IModeInitializer* mode = CurrentMode()) mode->StopMode();
}

}  // namespace tarn
