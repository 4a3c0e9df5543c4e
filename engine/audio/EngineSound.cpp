/*
 * Drives a set of looping emitters, one per clip-bearing layer plus an optional reverse whine,
 * from the engine's speed, throttle and road speed. LateUpdate rebuilds the emitters when the
 * settings no longer fit them, mixes pitch and volume, then starts them if they are not sounding.
 * The emitters keep running at zero volume when their layer is not wanted, so blending is purely a
 * matter of volume. Losing the link or being disabled stops them.
 */
#include "engine/audio/EngineSound.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn::engine {

AudioSource* EngineSound::LayerEmitter(std::size_t index) const {
  // Null for an index past the end and for a layer without a clip.
  return index < layerEmitters_.size() ? layerEmitters_[index].Get() : nullptr;
}

void EngineSound::OnEnable() {
  // Resumed by the next linked frame.
  sounding_ = false;
}

void EngineSound::OnDisable() {
  if (sounding_) SetPlaying(false);
}

void EngineSound::LateUpdate() {
  if (!linked()) {
    if (sounding_) SetPlaying(false);
    return;
  }
  // Must stay the same condition as in BuildEmitters; if they disagreed, builtReverse_ would never
  // match and the emitters would be rebuilt each frame.
  const bool wantsReverse = settings.reverseGear && settings.reverseClip != nullptr;
  if (!built_ || layerEmitters_.size() != settings.layers.size() || wantsReverse != builtReverse_)
    BuildEmitters();
  // Mixing first gives new emitters their pitch and volume before they start.
  Mix(Time::deltaTime());
  if (!sounding_) SetPlaying(true);
}

void EngineSound::BuildEmitters() {
  for (const Ref<AudioSource>& e : layerEmitters_)
    if (AudioSource* s = e.Get()) Destroy(s->gameObject());
  if (AudioSource* s = reverseEmitter_.Get()) Destroy(s->gameObject());
  layerEmitters_.clear();
  reverseEmitter_.Reset();

  layerEmitters_.reserve(settings.layers.size());
  // A layer without a clip still gets a null entry, which keeps emitter and layer indices aligned
  // for Mix.
  for (const EngineSoundLayer& layer : settings.layers)
    layerEmitters_.emplace_back(layer.clip ? NewEmitter(EmitterPrefix + layer.name, layer.clip) : nullptr);
  if (settings.reverseGear && settings.reverseClip)
    reverseEmitter_ = NewEmitter(ReverseEmitterName, settings.reverseClip);
  built_ = true;
  builtReverse_ = static_cast<bool>(reverseEmitter_);
  // The new emitters have not been started, so LateUpdate must call SetPlaying again.
  sounding_ = false;
}

AudioSource* EngineSound::NewEmitter(const std::string& name, const AudioClipPtr& clip) {
  GameObject* node = GameObject::Create(name);
  node->transform()->SetParent(transform(), false);
  auto* source = node->AddComponent<AudioSource>();
  // This component starts and stops them, so waking the object does not start them.
  source->SetPlayOnAwake(false);
  source->SetClip(clip);
  source->SetLoop(true);
  // Silent until Mix sets the real volume.
  source->SetVolume(0.0F);
  source->SetSpatialBlend(1.0F);
  source->SetMinDistance(settings.minDistance);
  source->SetMaxDistance(settings.maxDistance);
  return source;
}

void EngineSound::SetPlaying(bool playing) {
  auto apply = [playing](AudioSource* s) {
    if (s == nullptr) return;
    if (!playing) {
      // Stopping is unconditional, while starting skips sources already playing, since Play would
      // restart their loop.
      s->Stop();
    } else if (!s->isPlaying() && s->isActiveAndEnabled()) {
      s->Play();
    }
  };
  for (const Ref<AudioSource>& e : layerEmitters_) apply(e.Get());
  apply(reverseEmitter_.Get());
  sounding_ = playing;
}

float EngineSound::LayerWeight(const EngineSoundLayer& layer, float rpm) const {
  float outside = 0.0F;
  if (rpm < layer.minRPM) outside = layer.minRPM - rpm;
  if (rpm > layer.maxRPM) outside = rpm - layer.maxRPM;
  // Full weight inside the band, then a linear fade. With maxRPM 4000 and fadeRPM 500, 4250 rpm
  // gives 0.5 and 4500 gives 0; without a fade width the edge is hard.
  if (outside <= 0.0F) return 1.0F;
  return layer.fadeRPM > 0.0F ? Clamp01(1.0F - outside / layer.fadeRPM) : 0.0F;
}

void EngineSound::Mix(float dt) {
  // A gear change counts as lifting the throttle, so the sound dips even with the pedal held.
  const float target = gasPedalPressed && !shifting ? 1.0F : 0.0F;
  const float span = target > load_ ? settings.loadRiseTime : settings.loadFallTime;
  // The step is a share of the full swing: dt 0.02 with a time of 0.2 moves load_ by 0.1. A time
  // of zero jumps straight to the target.
  load_ = span > 0.0F ? MoveTowards(load_, target, dt / span) : target;

  // A limit of zero or less means no upper bound; negative engine speeds count as zero.
  const float rpm = rpmLimit > 0.0F ? std::clamp(engineRPM, 0.0F, rpmLimit) : std::max(engineRPM, 0.0F);
  const float loadGain = Lerp(settings.offThrottleVolume, 1.0F, load_);
  const float speedGain =
      maxCarSpeed > 0.0F ? Lerp(settings.standstillVolume, 1.0F, carSpeed / maxCarSpeed) : 1.0F;
  // A stopped engine is silent whatever the layers' bands say.
  const float gain = rpm > 0.0F ? settings.volume * loadGain * speedGain : 0.0F;

  const std::size_t n = std::min(layerEmitters_.size(), settings.layers.size());
  for (std::size_t i = 0; i < n; ++i) {
    AudioSource* source = layerEmitters_[i].Get();
    if (source == nullptr) continue;
    const EngineSoundLayer& layer = settings.layers[i];
    // 3000 rpm on a clip recorded for 2000 asks for pitch 1.5 before the clamp; without a
    // reference the clip plays at its natural rate.
    const float pitch = layer.referenceRPM > 0.0F
                            ? std::clamp(rpm / layer.referenceRPM, settings.minPitch, settings.maxPitch)
                            : 1.0F;
    source->SetPitch(pitch);
    source->SetVolume(gain * layer.volume * LayerWeight(layer, rpm));
  }

  if (AudioSource* source = reverseEmitter_.Get()) {
    // Speed raises both pitch and volume, so the whine fades in from silence at standstill.
    const float s = settings.reverseFullSpeed > 0.0F ? Clamp01(carSpeed / settings.reverseFullSpeed) : 1.0F;
    const bool whining = reversing && settings.reverseGear;
    source->SetPitch(Lerp(settings.reverseMinPitch, settings.reverseMaxPitch, s));
    source->SetVolume(whining ? settings.volume * settings.reverseVolume * s : 0.0F);
  }
}

}  // namespace tarn::engine
