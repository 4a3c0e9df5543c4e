#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine {
class AudioSource;
}

namespace tarn {

// The click of an interface control: the template's button-click clip, played once on
// the main camera. It ignores the listener's pause, so menus heard while the race is
// paused click too; the interface-wide throttle keeps a burst of clicks to one sound.
class Tarn_UIButtonSound : public engine::ui::UIBehaviour, public engine::ui::IPointerClickHandler {
 public:
  // The source made last.
  engine::Ref<engine::AudioSource> clickSound;

  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
