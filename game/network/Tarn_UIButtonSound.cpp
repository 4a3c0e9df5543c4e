/*
 * Plays the interface click on the main camera's object once three checks pass: a camera, the
 * shared throttle and a clip.
 */
#include "game/network/Tarn_UIButtonSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/ui/input/UiClickThrottle.h"

namespace tarn {

void Tarn_UIButtonSound::OnPointerClick(engine::ui::PointerEventData&) {
  engine::Camera* camera = engine::Camera::main();
  // The camera is tested first, so a click without one does not ask the throttle for a turn.
  if (camera == nullptr || !UiClickThrottle::TryPlay()) return;
  const auto properties = Tarn_TarnrunnerProperties::Instance();
  const engine::AudioClipPtr clip = properties != nullptr ? properties->buttonClickAudioClip : nullptr;
  if (!clip) return;  // nothing to hear; no silent source either
  engine::AudioSource* source = Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip->name, 0.0F,
                                                                       0.0F, 1.0F, clip, false, true, true);
  if (source == nullptr) return;
  source->SetIgnoreListenerPause(true);
  clickSound = source;
}

}  // namespace tarn
