#pragma once

namespace tarn {

// One click sound at a time across the whole interface: sliders and buttons that
// fire several times in a burst play it once.
class UiClickThrottle {
 public:
  static constexpr float MinInterval = 0.08F;  // s, unscaled

  // True when a click sound may play now (and the window restarts from now).
  static bool TryPlay();
};

}  // namespace tarn
