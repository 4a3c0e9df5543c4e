#pragma once

#include "engine/core/Object.h"

namespace tarn::engine {

// The ears of the scene, and the engine's global audio pause and volume, which
// belong to the application rather than to one listener.
class AudioListener : public Component {
 public:
  // While paused every source falls silent and its playback clock stands still,
  // except sources that ignore the listener's pause.
  static bool pause();
  static void SetPause(bool paused);
  // 0..1, multiplies every source that does not ignore the listener's volume.
  static float volume();
  static void SetVolume(float volume);

  bool WantsFrameCallbacks() const override { return false; }
};

// The application's audio clock. Sources measure playback on it so that nothing
// needs updating per frame: their position follows from when they started.
struct AudioClockState {
  bool paused = false;
  float volume = 1.0F;
  double pausedSince = 0.0;  // unscaled time the pause began
  double pausedTotal = 0.0;  // unscaled seconds spent paused before that

  // The clock at unscaled time `unscaledNow`: the paused seconds are taken out
  // unless `ignorePause`.
  double Now(double unscaledNow, bool ignorePause) const {
    if (ignorePause) return unscaledNow;
    return unscaledNow - pausedTotal - (paused ? unscaledNow - pausedSince : 0.0);
  }
};

}  // namespace tarn::engine
