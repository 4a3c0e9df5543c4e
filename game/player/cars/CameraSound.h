#pragma once

#include "engine/audio/AudioClip.h"

namespace tarn::engine {
class AudioSource;
}

namespace tarn {

// A menu sound heard whatever the listener's pause: a new audio source on the main
// camera's object plays `clip` once and is destroyed when the clip has played. Null
// (nothing played) without a clip or a main camera.
engine::AudioSource* PlayOnMainCamera(const engine::AudioClipPtr& clip, float volume);

}  // namespace tarn
