#pragma once

namespace tarn {

// Whether a full-screen ad is on screen. The flag expires on its own, so a lost End
// cannot hold back focus handling or scene activation for long.
class AdPresentation {
 public:
  AdPresentation() = delete;

  static constexpr float MaxShowSeconds = 180.0f;

  static void Begin();
  static void End();
  static bool IsShowing();

 private:
  struct State {
    // Real time since start when the current ad began; -1 when none.
    float _startedAt = -1.0f;
  };
};

}  // namespace tarn
