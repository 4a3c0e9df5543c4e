/*
 * Looks the running platform up in the object's list once, on waking, and switches the whole game
 * object on or off accordingly.
 */
#include "game/scene/world/VisibleOnPlatformObject.h"

#include <algorithm>

#include "engine/device/DeviceExtras.h"

namespace tarn {

void VisibleOnPlatformObject::Awake() {
  const engine::RuntimePlatform running = engine::CurrentPlatform();
  const bool available =
      std::find(_availablePlatforms.begin(), _availablePlatforms.end(), running) != _availablePlatforms.end();
  gameObject()->SetActive(available);
}

}  // namespace tarn
