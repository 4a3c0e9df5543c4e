/*
 * Switches the application-wide audio pause and volume, keeping the totals from which sources
 * derive their clock.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Application.h"
#include "engine/math/Math.h"

namespace tarn::engine {

bool AudioListener::pause() { return Statics<AudioClockState>().paused; }

void AudioListener::SetPause(bool paused) {
  Application& app = Application::Require();
  AudioClockState& s = app.State<AudioClockState>();
  // A repeated pause would move pausedSince forward and lose the time already paused.
  if (s.paused == paused) return;
  const double now = app.time().unscaledTime;
  if (paused) {
    s.pausedSince = now;
  } else {
    // Paused at 10 and resumed at 14 adds 4.
    s.pausedTotal += now - s.pausedSince;
  }
  s.paused = paused;
}

float AudioListener::volume() { return Statics<AudioClockState>().volume; }

void AudioListener::SetVolume(float volume) { Statics<AudioClockState>().volume = Clamp01(volume); }

}  // namespace tarn::engine
