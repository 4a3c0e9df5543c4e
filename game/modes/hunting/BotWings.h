#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/base/WingsSettings.h"

namespace tarn {

// The opening wings of a bot car: closed when the car starts, opened when a bot's
// driving takes it.
class BotWings : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> wings;
  WingsSettings _settings{{0.0f, 1.0f}, 0.5f};  // local x over local x scale: x closed, y open
  std::vector<engine::Tweener> corutines;       // the running tweens

  // Stops the running tweens first, so an opening never fights a closing.
  void EnableWings(bool open);

  // Closes the wings unless a drive already asked for them before the car's first frame.
  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  bool _asked = false;
};

}  // namespace tarn
