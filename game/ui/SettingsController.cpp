/*
 * Turns the saved frame-rate index into a target: 0 gives 30, while any other value, including the
 * default 1, gives 60.
 */
#include "game/ui/SettingsController.h"

#include "engine/prefs/PreferenceStore.h"

namespace tarn {

int SettingsController::GetSavedMenuTargetFps() {
  return engine::PlayerPrefs::GetInt(FpsKey, DefaultFpsIndex) != 0 ? MenuMaxFps : 30;
}

}  // namespace tarn
