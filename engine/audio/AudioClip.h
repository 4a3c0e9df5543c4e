#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/json/Fields.h"

namespace tarn::engine {

// A sound asset. Headless there are no samples: a clip is its name, length and
// format. Clips authored in assets are JSON records `<path>.json`.
struct AudioClip {
  std::string name;
  float length = 0.0F;    // s
  int frequency = 44100;  // Hz
  int channels = 2;
  TARN_FIELDS(name, length, frequency, channels)

  int samples() const { return static_cast<int>(length * static_cast<float>(frequency)); }

  // A clip of `lengthSamples` samples per channel.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // The clip at a resource path (null when there is none); an unnamed record takes
  // the path's last segment as its name.
  static std::shared_ptr<AudioClip> Load(std::string_view path);
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace tarn::engine
