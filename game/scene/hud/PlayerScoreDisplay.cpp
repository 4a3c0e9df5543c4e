/*
 * Feeds two HUD elements from run state. The money display binds to the local car's handler, at
 * once or on the next spawn, and then polls it in LateUpdate. The health bar works the other way:
 * it redraws when its health component reports a change.
 */
#include "game/scene/hud/PlayerScoreDisplay.h"

#include <cmath>
#include <string>

#include "engine/ui/Text.h"
#include "game/modes/HealthComponent.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/ui/widgets/ProgressBar.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void PlayerScoreDisplay::OnEnable() {
  Linker* linker = Linker::Instance();
  if (linker == nullptr) return;
  if (CarRoot* car = linker->localPlayer.Get()) {
    Initialize(car->PlayerHandler());
    return;
  }
  // With no local car yet, it waits for one spawn; the callback drops the subscription first, so
  // later spawns don't rebind the display.
  _spawned = Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([this](Tarn_PlayerHandler* player) {
    _spawned.Reset();
    Initialize(player);
  });
}

void PlayerScoreDisplay::OnDisable() { _spawned.Reset(); }

void PlayerScoreDisplay::Initialize(Tarn_PlayerHandler* player) {
  _player = player;
  if (player != nullptr) UpdateScoreText(static_cast<float>(player->GetTotalMoney()));
}

void PlayerScoreDisplay::LateUpdate() {
  if (Tarn_PlayerHandler* player = _player.Get())
    UpdateScoreText(static_cast<float>(player->GetTotalMoney()));
}

void PlayerScoreDisplay::UpdateScoreText(float playerScore) {
  // Rounds down, so 99.9 shows as 99.
  if (engine::ui::RichText* text = _scoreText.Get())
    text->SetText(std::to_string(static_cast<long long>(std::floor(playerScore))));
}

void HealthBar::OnEnable() {
  if (HealthComponent* health = _health.Get()) {
    _changed = health->OnChanged.Subscribe([this](int, int) { UpdateProgress(); });
    // Draws the present value without waiting for the first change.
    UpdateProgress();
  }
}

void HealthBar::OnDisable() { _changed.Reset(); }

void HealthBar::UpdateProgress() {
  const HealthComponent* health = _health.Get();
  ProgressBar* bar = _progressBar.Get();
  if (health == nullptr || bar == nullptr) return;
  bar->UpdateValue(health->PercentageValue());
}

}  // namespace tarn
