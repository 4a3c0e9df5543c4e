/*
 * Lowers texture detail on devices with little memory, at start-up after the saved quality level
 * is restored, or whenever Apply is called.
 */
#include "game/core/boot/LowMemoryTextureLimit.h"

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"

namespace tarn {

bool LowMemoryTextureLimit::IsActive() {
  const int memoryMb = engine::SystemInfo::systemMemorySize();
  return memoryMb > 0 && memoryMb < MaxMemoryMb;
}

void LowMemoryTextureLimit::ApplyOnStartup() {
  if (!IsActive()) return;
  const int current = engine::QualitySettings::GetQualityLevel();
  const int saved = engine::PlayerPrefs::GetInt(GraphicKey, current);
  // A level from another build may be out of range; it is ignored.
  if (saved >= 0 && saved < engine::QualitySettings::count() && saved != current)
    engine::QualitySettings::SetQualityLevel(saved, true);
  Apply();
}

void LowMemoryTextureLimit::Apply() {
  if (!IsActive()) return;
  if (engine::QualitySettings::GetQualityLevel() > MaxLimitedQualityLevel) return;
  // The limit is only ever raised: at quality level 1 a limit of 0 becomes 2, while a limit of 3
  // stays.
  if (engine::QualitySettings::globalTextureMipmapLimit() < LowMipmapLimit)
    engine::QualitySettings::SetGlobalTextureMipmapLimit(LowMipmapLimit);
}

}  // namespace tarn
