#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace tarn {

// Plays a sound file that needs no translation on an object of its own.
class SoundsLoader {
 public:
  static constexpr std::string_view COMMON_MIXER_PATH = "Sounds/Tarn_CommonAudioMixer";
  static constexpr std::string_view NO_LANGUAGE_SOUNDS_PATH = "Sounds/NoLanguage";

  // The clip "Sounds/NoLanguage<fileName>" on a new object named fileName under
  // `holder`, routed to the common mixer's master group and playing.
  static engine::AudioSource* PlaySound(const std::string& fileName, bool loop, engine::Transform* holder);
  static engine::AudioSource* PlaySound(const std::string& fileName, bool loop);
  static engine::AudioSource* PlaySound(const std::string& fileName, bool loop, const glm::vec3& position);

  // The object "Common Sounds Holder", made on first use.
  static engine::Transform* CommonHolder();
  // The mixer at COMMON_MIXER_PATH, loaded on first use (null when there is none).
  static engine::AudioMixerPtr GetMixer();
  // The common mixer's "Master" group, which every sound of the game plays into; null
  // without the mixer or the group.
  static engine::AudioMixerGroupPtr MasterGroup();
};

}  // namespace tarn
