/*
 * Loads the shared table of garage camera views as a resource and can level every view's distance
 * to one value.
 */
#include "game/tuning/garage/CameraPositionData.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::shared_ptr<CameraPositionData> CameraPositionData::Load() {
  return engine::Resources::Load<CameraPositionData>(ResourcePath);
}

void CameraPositionData::ResetZPos() {
  for (CameraPosition& entry : Data) entry.ZPos = DefaultZPos;
}

}  // namespace tarn
