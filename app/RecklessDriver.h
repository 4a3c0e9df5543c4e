#pragma once

// The runner's careless driver (--autopilot reckless): it takes the lane nearest to the
// car when it first sees the lanes, holds a fixed cruise speed and never brakes or
// changes lane for what is ahead, so it drives into the first slower car in its lane.
// Like the runner's own driver it only presses W, A and D through the engine's input
// layer; it draws no random numbers, so a run stays as its seed makes it.

#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn {
class Kestro_CarController;
}

namespace tarn::app {

class RecklessDriver {
 public:
  static constexpr float CruiseKmh = 130.0f;

  // One frame, after the frame has run.
  void Drive(Kestro_CarController& car, const std::vector<float>& laneCentres);
  // Lets every key go.
  void Release();

  int lane() const { return lane_; }

 private:
  void Hold(engine::KeyCode key, bool down);

  int lane_ = -1;
  bool throttle_ = false, left_ = false, right_ = false;
};

}  // namespace tarn::app
