/*
 * Keeps the camera settings of the running application and answers height and distance queries by
 * a car's height class. Init stores the settings, and the TuningData helpers read them back
 * through RequireCameraSettings, so Init has to come first.
 */
#include "game/base/GameplaySettings.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "game/tuning/TuningData.h"

namespace tarn {

namespace {

struct CommonGameplaySettingsState {
  std::optional<CameraSettingsData> cameraSettings;
};

// Turns the null that CameraSettings returns before Init into an exception, so the helpers below
// can use the result unchecked.
const CameraSettingsData& RequireCameraSettings() {
  const CameraSettingsData* settings = CommonGameplaySettings::CameraSettings();
  if (settings == nullptr) throw std::logic_error("CommonGameplaySettings: Init has not run");
  return *settings;
}

}  // namespace

const CemeraPositionData* CameraSettingsData::Find(CarHeights heightKey) const {
  for (const CemeraPositionData& entry : PositionSettings)
    if (entry.HeightKey == heightKey) return &entry;
  return nullptr;
}

float CameraSettingsData::GetCameraHeight(CarHeights heightKey) const {
  const CemeraPositionData* entry = Find(heightKey);
  return entry != nullptr ? entry->Height : CONST_CAMERA_HEIGHT;
}

float CameraSettingsData::GetCameraDistance(CarHeights heightKey) const {
  const CemeraPositionData* entry = Find(heightKey);
  // The constant stands in only for a missing entry; a matching entry whose Distance is 0 returns
  // 0.
  return entry != nullptr ? entry->Distance : CONST_CAMERA_DISTANCE;
}

void CommonGameplaySettings::Init(const GameplaySettingsData& data) {
  // Stores a copy, so data need not outlive the call. A later Init replaces the previous settings.
  engine::Statics<CommonGameplaySettingsState>().cameraSettings = data.CameraSettings;
}

const CameraSettingsData* CommonGameplaySettings::CameraSettings() {
  const auto& state = engine::Statics<CommonGameplaySettingsState>();
  return state.cameraSettings ? &*state.cameraSettings : nullptr;
}

float TuningDataExtentions::GetCameraHieght(const TuningData& tuningData) {
  return RequireCameraSettings().GetCameraHeight(tuningData.CarHeightKey);
}

float TuningDataExtentions::GetCameraDistance(const TuningData& tuningData) {
  return RequireCameraSettings().GetCameraDistance(tuningData.CarHeightKey);
}

}  // namespace tarn
