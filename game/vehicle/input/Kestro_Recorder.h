#pragma once

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

// Records and replays a car's drive: its mode switches.
// pending: the drive recorder, which brings the clips
class Kestro_Recorder : public Kestro_Component {
 public:
  enum class Mode { Neutral = 0, Play = 1, Record = 2 };
  Mode mode = Mode::Neutral;

  // Toggles between recording and neutral.
  virtual void Record() { mode = mode == Mode::Record ? Mode::Neutral : Mode::Record; }
  virtual void Play() { mode = Mode::Play; }
  virtual void Stop() { mode = Mode::Neutral; }
};

}  // namespace tarn
