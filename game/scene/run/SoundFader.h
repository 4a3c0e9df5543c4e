#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn {

// Silences a gameplay scene's game sounds while the scene starts and fades them in once
// the mode runs: each mixer entry goes to -80 dB, stays there for `_silentTime`, then
// climbs in a straight line in decibels to its normal level over `_fadeTime`. Switched
// off or destroyed, it always leaves every entry at its normal level.
class SoundFader : public engine::Component {
 public:
  static constexpr float SilentVolume = -80.0f;  // dB

  // One exposed volume parameter of a mixer.
  struct MixerAssembler {
    engine::AudioMixerPtr Mixer;
    std::string VolumeParam;      // exposed parameter, dB
    float DeffaultVolume = 0.0f;  // dB, the parameter's normal level
  };

  std::vector<MixerAssembler> _mixers;
  float _silentTime = 0.0f;  // s of silence before the fade
  float _fadeTime = 0.0f;    // s of the fade; at or below 0 the sound stays silent
  engine::Coroutine _fadeRoutine;

  // Takes each parameter's current value as its normal level; an entry whose value
  // cannot be read keeps the level it has.
  void Init();
  // Restarts the fade from silence.
  void FadeFromSilent();

  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Fade(float duration);
  void SetAll(float db) const;
  void RestoreDefaults();
};

}  // namespace tarn
