/*
 * Hangs three particle systems on a car and fires them together after a short wait. AddTo fills
 * the list, OnEnable consumes the shared request, and PlayAfterDelay bridges the two before
 * PlayFireworks walks the list.
 */
#include "game/vehicle/effects/ChristmasCarFireworksPlayer.h"

#include <string>

#include "engine/render/ParticleSystem.h"

namespace tarn {

ChristmasCarFireworksPlayer* ChristmasCarFireworksPlayer::AddTo(engine::GameObject* car) {
  if (car == nullptr) return nullptr;
  engine::GameObject* holder = engine::GameObject::Create("Fireworks");
  holder->transform()->SetParent(car->transform(), false);
  auto* player = holder->AddComponent<ChristmasCarFireworksPlayer>();
  for (int i = 0; i < FireworkCount; ++i) {
    engine::GameObject* firework = engine::GameObject::Create("Firework" + std::to_string(i + 1));
    firework->transform()->SetParent(holder->transform(), false);
    // Behind the car, one left, one centre, one right.
    firework->transform()->SetLocalPosition({static_cast<float>(i - 1) * 1.5f, 0.5f, -3.0f});
    auto* system = firework->AddComponent<engine::ParticleSystem>();
    system->main().playOnAwake = false;
    player->_fireworks.emplace_back(system);
  }
  return player;
}

void ChristmasCarFireworksPlayer::OnEnable() {
  if (!NEED_PLAY()) return;
  // Cleared before the wait, so a car enabled during the delay finds no request.
  NEED_PLAY() = false;
  engine::StartCoroutine(*this, PlayAfterDelay());
}

engine::Task<> ChristmasCarFireworksPlayer::PlayAfterDelay() {
  // The list is read after this wait, so it does not matter whether OnEnable ran before AddTo
  // filled it.
  co_await engine::WaitForSeconds(_playDelay);
  PlayFireworks();
}

void ChristmasCarFireworksPlayer::PlayFireworks() {
  // A reference that yields no system is skipped; the rest still play.
  for (const engine::Ref<engine::ParticleSystem>& firework : _fireworks)
    if (engine::ParticleSystem* system = firework.Get()) system->Play();
}

}  // namespace tarn
