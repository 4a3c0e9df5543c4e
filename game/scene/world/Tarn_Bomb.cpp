/*
 * Runs a beep phase from 0 to 1 whose rate follows the handler's bomb health, and drives a light
 * and a sound from it. Awake prepares both in a quiet state, the source not playing and the light
 * at zero intensity; the phase stands still until a handler is found above with its bomb
 * triggered.
 */
#include "game/scene/world/Tarn_Bomb.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Light.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

void Tarn_Bomb::Awake() {
  gameObject()->SetActive(false);
  const auto properties = Tarn_TarnrunnerProperties::Instance();
  // Both distances at 0 make the beep plain stereo; without the properties the source is still
  // made, with a null clip.
  bombTimerAudioSource = Tarn_CreateAudioSource::NewAudioSource(
      gameObject(), AudioSourceName, 0.0f, 0.0f, BeepVolume,
      properties ? properties->bombTimerAudioClip : nullptr, false, false, false);
  if (engine::Light* light = GetComponentInChildren<engine::Light>(true)) {
    light->SetEnabled(true);
    light->SetIntensity(0.0f);
    bombLight = light;
  }
}

void Tarn_Bomb::FixedUpdate() {
  if (!player) player = GetComponentInParent<Tarn_PlayerHandler>(true);
  const Tarn_PlayerHandler* handler = player.Get();
  if (handler == nullptr || !handler->bombTriggered) return;
  const float step = engine::Time::fixedDeltaTime();
  // Faster as the bomb health drops: one beep a second when whole, five when gone.
  bombTimer += step * (5.0f - 4.0f * engine::Clamp01(handler->bombHealth / 100.0f));
  // Lit for the first half of the phase and dark for the second. With a step of 0.02 s the factor
  // reaches 1 and the light jumps straight to its goal; shorter steps ease it.
  if (engine::Light* light = bombLight.Get()) {
    const float towards = bombTimer < 0.5f ? LitIntensity : 0.0f;
    light->SetIntensity(
        engine::Lerp(light->intensity(), towards, std::clamp(LightResponse * step, 0.0f, 1.0f)));
  }
  if (bombTimer >= 1.0f) {
    bombTimer = 0.0f;
    if (engine::AudioSource* beep = bombTimerAudioSource.Get()) beep->Play();
  }
}

}  // namespace tarn
