#pragma once

// The runner's driver. It plays as a person at the keyboard would: it knows the
// lanes' centres, its own speed and what a look ahead shows (one forward ray), and
// it only presses W (throttle), S (brake) and A / D (steering) through the engine's
// input layer. Its lane and cruise speed come from a generator of its own, seeded by
// --seed, so the game's own random draws stay as they are.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/input/KeyCode.h"

namespace tarn {
class Kestro_CarController;
}

namespace tarn::app {

class Autopilot {
 public:
  static constexpr float MinCruiseKmh = 110.0f;
  static constexpr float MaxCruiseKmh = 140.0f;

  explicit Autopilot(std::uint32_t seed);

  // One frame: reads the car and the lanes, presses or releases the keys.
  void Drive(Kestro_CarController& car, const std::vector<float>& laneCentres);
  // Lets every key go.
  void Release();

  float cruiseKmh() const { return cruiseKmh_; }
  int lane() const { return lane_; }

 private:
  void Hold(engine::KeyCode key, bool down);
  bool PathBlocked(const Kestro_CarController& car, float laneX, float lookAhead) const;

  std::mt19937 random_;
  float cruiseKmh_ = MinCruiseKmh;
  int lane_ = -1;  // index into the lanes, chosen when they are first seen
  bool throttle_ = false, brake_ = false, left_ = false, right_ = false;
};

}  // namespace tarn::app
