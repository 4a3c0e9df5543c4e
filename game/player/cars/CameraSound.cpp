/*
 * Plays a clip through a temporary audio source placed on the main camera.
 */
#include "game/player/cars/CameraSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"

namespace tarn {

engine::AudioSource* PlayOnMainCamera(const engine::AudioClipPtr& clip, float volume) {
  if (!clip) return nullptr;
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return nullptr;
  auto* source = camera->gameObject()->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetIgnoreListenerPause(true);
  source->SetVolume(volume);
  source->SetClip(clip);
  source->Play();
  // The source lives about as long as the clip, so a caller that keeps the result needs a
  // reference that notices destruction, as CarsOpenController::clickSound does.
  engine::Destroy(source, clip->length);
  return source;
}

}  // namespace tarn
