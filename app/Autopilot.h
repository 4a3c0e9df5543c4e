#pragma once

// The runner's driver. It plays as a person at the keyboard would: it knows the
// lanes' centres, its own speed and what a look along the road shows (forward rays from
// a lane's centre), and it only presses W (throttle), S (brake) and A / D (steering)
// through the engine's input layer. It keeps a lane at a cruise speed; when what is
// ahead in its lane is slower it moves to a neighbouring lane that is clear ahead and
// beside it and passes close by, so the road scorer's side probe touches the passed
// car; with no lane clear it brakes. Its lane, cruise speed and the side it tries first
// come from a generator of its own, seeded by --seed, so the game's own random draws
// stay as they are.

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
  // m off the passing lane's centre, towards the passed car: the scorer's 2 m side
  // probe from the car's centre reaches a car of 1.7 m or wider in the next lane.
  static constexpr float PassOffset = 1.0f;

  explicit Autopilot(std::uint32_t seed);

  // One frame, after the frame has run: reads the car and the lanes, presses or
  // releases the keys.
  void Drive(Kestro_CarController& car, const std::vector<float>& laneCentres);
  // Lets every key go.
  void Release();

  float cruiseKmh() const { return cruiseKmh_; }
  // A race holds the throttle down: a cruise above the car's top speed.
  void SetCruiseKmh(float kmh) { cruiseKmh_ = kmh; }
  int lane() const { return lane_; }
  // The lane of the car being passed, -1 while none is.
  int passing() const { return passing_; }
  bool braking() const { return brake_; }

 private:
  struct Look {
    bool hit = false;
    float distance = 0.0f;  // m from the ray's start
  };
  void Hold(engine::KeyCode key, bool down);
  // A ray along the car's heading from the lane's centre, starting `from` metres ahead
  // of the car's origin (behind it when negative); the car's own body is not seen.
  Look Ray(const Kestro_CarController& car, float laneX, float from, float length) const;
  // Nothing beside the car in that lane, nor ahead within `lookAhead` of its nose.
  bool LaneClear(const Kestro_CarController& car, float laneX, float lookAhead) const;

  std::mt19937 random_;
  float cruiseKmh_ = MinCruiseKmh;
  int lane_ = -1;            // index into the lanes, chosen when they are first seen
  int passing_ = -1;         // the lane left for the pass while its car is beside
  float lastAhead_ = -1.0f;  // m to what the lane's ray met in the last frame; below 0: nothing
  int lastAheadLane_ = -1;
  bool throttle_ = false, brake_ = false, left_ = false, right_ = false;
};

}  // namespace tarn::app
