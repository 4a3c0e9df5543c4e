#include "game/ui/input/UiClickThrottle.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {
struct UiClickThrottleState {
  float _lastTime = engine::NegativeInfinity;
};
}  // namespace

bool UiClickThrottle::TryPlay() {
  float& lastTime = engine::Statics<UiClickThrottleState>()._lastTime;
  const float now = engine::Time::unscaledTime();
  // A clock that went back (a new session of the clock) never holds a click back.
  if (now >= lastTime && now - lastTime < MinInterval) return false;
  lastTime = now;
  return true;
}

}  // namespace tarn
