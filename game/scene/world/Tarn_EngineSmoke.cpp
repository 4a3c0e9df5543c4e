/*
 * Start finds the handler above and the particle effect on the same object; each frame then
 * compares damage with the threshold. Emission also stops again if the damage falls below 60.
 */
#include "game/scene/world/Tarn_EngineSmoke.h"

#include "engine/render/ParticleSystem.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

void Tarn_EngineSmoke::Start() {
  playerHandler = GetComponentInParent<Tarn_PlayerHandler>(true);
  particles = GetComponent<engine::ParticleSystem>();
}

void Tarn_EngineSmoke::Update() {
  const Tarn_PlayerHandler* handler = playerHandler.Get();
  engine::ParticleSystem* effect = particles.Get();
  if (handler == nullptr || effect == nullptr) return;
  const bool smoking = handler->damage >= SmokeDamage;
  // The flag is written only when it has to flip.
  if (effect->emission().enabled != smoking) effect->emission().enabled = smoking;
}

}  // namespace tarn
