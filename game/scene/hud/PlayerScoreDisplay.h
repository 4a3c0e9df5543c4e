#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

class HealthComponent;
class ProgressBar;
class Tarn_PlayerHandler;

// The money the bound car has earned in this run, as a whole number, rewritten after
// every frame. It binds the scene's local car, or the next car spawned.
class PlayerScoreDisplay : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _scoreText;

  void Initialize(Tarn_PlayerHandler* player);
  void UpdateScoreText(float playerScore);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Ref<Tarn_PlayerHandler> _player;
  engine::Subscription _spawned;
};

// A bar of the watched health: CurrentHealth / MaxHealth, redrawn on every change.
class HealthBar : public engine::Component {
 public:
  engine::Ref<HealthComponent> _health;
  engine::Ref<ProgressBar> _progressBar;

  void UpdateProgress();

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _changed;
};

}  // namespace tarn
