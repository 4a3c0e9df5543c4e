/*
 * Keeps one camera's culling in step with the view distance setting. While enabled it listens to
 * the static distance event of SettingsController, and on enable it also applies the stored
 * distance, since an event raised earlier would have been missed. Both routes end in ChangeDist.
 */
#include "game/ui/settings/CameraDist.h"

#include <array>

#include "engine/camera/Camera.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ui/settings/SettingsController.h"

namespace tarn {

engine::Camera* CameraDist::Target() const {
  if (engine::Camera* camera = cameraTarget.Get()) return camera;
  return GetComponent<engine::Camera>();
}

void CameraDist::OnEnable() {
  _changeDist =
      SettingsController::ChangeDistEvent().Subscribe([this](int distance) { ChangeDist(distance); });
  // Without a stored distance the camera keeps its own until the settings start.
  if (engine::PlayerPrefs::HasKey(SettingsController::ViewDistKey))
    ChangeDist(
        engine::PlayerPrefs::GetInt(SettingsController::ViewDistKey, SettingsController::DefaultViewDist));
}

void CameraDist::OnDisable() { _changeDist.Reset(); }

void CameraDist::ChangeDist(int distance) {
  engine::Camera* camera = Target();
  if (camera == nullptr) return;
  camera->SetFarClipPlane(_targetLayerDistance);
  // Starts from the camera's own array, then overwrites all 32 entries. A zero entry means the far
  // plane is that layer's limit, so with a distance of 500 layer 31 still draws to 6000 by
  // default.
  std::array<float, LayerCount> distances = camera->layerCullDistances();
  for (int layer = 0; layer < LayerCount; ++layer)
    distances[static_cast<std::size_t>(layer)] =
        layer == _targetLayerOverride ? 0.0F : static_cast<float>(distance);
  camera->SetLayerCullDistances(distances);
}

}  // namespace tarn
