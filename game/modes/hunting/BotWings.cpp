#include "game/modes/hunting/BotWings.h"

#include "engine/tween/TransformTweens.h"

namespace tarn {

void BotWings::EnableWings(bool open) {
  _asked = true;
  for (engine::Tweener& tween : corutines) tween.Kill();
  corutines.clear();
  const float factor = open ? _settings.Positions.y : _settings.Positions.x;
  for (const engine::Ref<engine::Transform>& wing : wings) {
    engine::Transform* transform = wing.Get();
    if (transform == nullptr) continue;
    corutines.push_back(
        engine::TweenLocalMoveX(*transform, transform->localScale().x * factor, _settings.Time));
  }
}

// A bot's drive opens the wings as it takes the car, which is before the car's first
// frame: closing them then would undo it.
void BotWings::Start() {
  if (!_asked) EnableWings(false);
}

}  // namespace tarn
