/*
 * Passes drags on a touch panel to the active player camera as pointer movement, and records
 * whether a drag is under way.
 */
#include "game/vehicle/hud/Kestro_UI_Drag.h"

#include "engine/ui/EventData.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

void Kestro_UI_Drag::Awake() {
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  // Missing settings count as controls switched off.
  if (settings == nullptr || !settings->mobileControllerEnabled) gameObject()->SetActive(false);
}

void Kestro_UI_Drag::OnDrag(engine::ui::PointerEventData& eventData) {
  // Checked on every drag event, so switching to a device mid-drag also clears the press.
  if (InputDeviceTracker::UsesDevice()) {
    isPressing = false;
    return;
  }
  isPressing = true;
  if (Kestro_Camera* camera = Kestro_SceneManager::Instance()->activePlayerCamera.Get())
    camera->OnDrag(eventData.delta);
}

void Kestro_UI_Drag::OnEndDrag(engine::ui::PointerEventData&) { isPressing = false; }
void Kestro_UI_Drag::OnDisable() { isPressing = false; }

}  // namespace tarn
