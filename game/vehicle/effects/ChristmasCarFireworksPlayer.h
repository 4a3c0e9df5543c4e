#pragma once

// The fireworks of a seasonal car model. NEED_PLAY asks the next such car that starts
// to play them (a quest reward that grants a car sets it); it belongs to the current
// application. The first such car to start clears it at once and plays every firework
// `_playDelay` seconds later, so only that car celebrates.

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class ParticleSystem;
}

namespace tarn {

class ChristmasCarFireworksPlayer : public engine::Component {
 public:
  static constexpr float DefaultPlayDelay = 1.0f;  // s
  static constexpr int FireworkCount = 3;

  static bool& NEED_PLAY() { return engine::Statics<Request>().value; }

  std::vector<engine::Ref<engine::ParticleSystem>> _fireworks;
  float _playDelay = DefaultPlayDelay;  // s

  // Plays every firework at once.
  void PlayFireworks();
  // The component with its fireworks on a car model.
  static ChristmasCarFireworksPlayer* AddTo(engine::GameObject* car);

  // A car starts when its object comes alive; nothing runs per frame.
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct Request {
    bool value = false;
  };
  engine::Task<> PlayAfterDelay();
};

}  // namespace tarn
