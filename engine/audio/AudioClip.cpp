/*
 * Makes clips from a sample count or a resource path, filling in an unusable format or a missing
 * name.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn::engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = frequency > 0 ? frequency : 44100;
  clip->channels = channels > 0 ? channels : 1;
  // Divides by the corrected rate, which cannot be zero: 22050 samples at 44100 Hz give 0.5 s.
  clip->length = static_cast<float>(lengthSamples) / static_cast<float>(clip->frequency);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
  auto clip = Resources::Load<AudioClip>(path);
  // "sfx/horn" becomes "horn"; a path without a slash is taken whole.
  if (clip && clip->name.empty()) {
    const std::size_t slash = path.find_last_of('/');
    clip->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  }
  return clip;
}

}  // namespace tarn::engine
