/*
 * Drives mixer volumes from a coroutine that rewrites them frame by frame. Init has to run before
 * the first fade, since Fade and RestoreDefaults both aim at the levels it stored. The handle of
 * the running fade is kept so that a restart or a shutdown can stop it first.
 */
#include "game/scene/run/SoundFader.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn {

void SoundFader::Init() {
  for (MixerAssembler& entry : _mixers) {
    float value = 0.0f;
    if (entry.Mixer && entry.Mixer->GetFloat(entry.VolumeParam, value)) entry.DeffaultVolume = value;
  }
}

void SoundFader::FadeFromSilent() {
  // Two fades running at once would write different levels to the same parameters.
  if (_fadeRoutine) engine::StopCoroutine(*this, _fadeRoutine);
  _fadeRoutine = engine::StartCoroutine(*this, Fade(_fadeTime));
}

engine::Task<> SoundFader::Fade(float duration) {
  SetAll(SilentVolume);
  co_await engine::WaitForSeconds(_silentTime);
  float elapsed = 0.0f;
  while (elapsed < duration) {
    co_await engine::WaitForEndOfFrame();
    elapsed += engine::Time::deltaTime();
    // With a normal level of 0 dB and a 2 s fade, 0.5 s gives t = 0.25 and a level of 80 * 0.25 -
    // 80 = -60 dB.
    const float t = engine::Clamp01(elapsed / duration);
    for (const MixerAssembler& entry : _mixers) {
      if (!entry.Mixer) continue;
      // The last step sets the normal level itself: the line's end may be off by a rounding.
      const float db =
          t >= 1.0f ? entry.DeffaultVolume : (entry.DeffaultVolume - SilentVolume) * t + SilentVolume;
      entry.Mixer->SetFloat(entry.VolumeParam, db);
    }
  }
  _fadeRoutine = {};
}

void SoundFader::SetAll(float db) const {
  for (const MixerAssembler& entry : _mixers)
    if (entry.Mixer) entry.Mixer->SetFloat(entry.VolumeParam, db);
}

void SoundFader::RestoreDefaults() {
  // The fade is stopped first, or its next step would overwrite the levels restored below.
  if (_fadeRoutine) engine::StopCoroutine(*this, _fadeRoutine);
  _fadeRoutine = {};
  for (const MixerAssembler& entry : _mixers)
    if (entry.Mixer) entry.Mixer->SetFloat(entry.VolumeParam, entry.DeffaultVolume);
}

void SoundFader::OnDisable() { RestoreDefaults(); }
void SoundFader::OnDestroy() { RestoreDefaults(); }

}  // namespace tarn
