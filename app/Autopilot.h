#pragma once

// The runner's driver. It plays as a person at the keyboard would: it knows the
// lanes' centres, its own speed and what a look along the road shows (rays along each
// lane ahead of and beside the car), and it only presses W (throttle), S (brake) and
// A / D (steering) through the engine's input layer. It holds a cruise speed in its
// lane; when its lane is slower than the others it moves to the lane with the longest
// free run that it can reach, through the lanes between when they are free beside it;
// when no lane is clear it follows what is ahead. Passing a car in the next lane it
// leans towards it, so the road scorer's side probe touches the passed car, and now
// and then it pulls out boldly, with less room than it should leave. Its lane, cruise
// speed, preferred side and bold moments come from a generator of its own, seeded by
// --seed, so the game's own random draws stay as they are.
//
// Played with a gamepad (--input gamepad) the same driving goes through the pad's left
// stick (steering) and trigger axes (gas 9, brake 8) instead of the keys.
//
// Every gain and rate is per second: the keys are held as long as a player would hold
// them to reach the steering, throttle and brake it wants, whatever the frame's length.
//
// On a map whose road bends (a road path), the lanes are offsets from the path: the
// driver measures where it is across the road and how it heads against the road's own
// direction there, looks down each lane along the road, trims its steering into long
// bends, and slows ahead of a bend to what it can take at about BendAcceleration.

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/input/KeyCode.h"
#include "game/scene/road/RoadPath.h"

namespace tarn {
class Kestro_CarController;
}

namespace tarn::app {

class Autopilot {
 public:
  static constexpr float MinCruiseKmh = 120.0f;
  static constexpr float MaxCruiseKmh = 145.0f;
  // m off the lane's centre, towards a car being passed in the next lane: the scorer's
  // 2 m side probe from the car's centre reaches a car of 1.7 m or wider there.
  static constexpr float PassOffset = 0.9f;
  static constexpr float None = std::numeric_limits<float>::infinity();
  // m/s² sideways the driver takes a bend with, the lane's own radius counted.
  static constexpr float BendAcceleration = 4.5f;
  // m/s² it slows by on its way into a bend.
  static constexpr float BendBraking = 3.0f;

  // What a look along one lane shows.
  struct LaneView {
    bool beside = false;     // something in the lane from behind the car up to its nose
    float ahead = None;      // m from the nose to what is ahead in the lane
    float closing = 0.0f;    // m/s the gap ahead shrinks by
    float alongside = None;  // m from the car's centre to the front of a car in the lane not yet passed
    bool under = false;      // the car's body is in the lane or crosses it on its way
  };
  // Looks made only when the choice reads them: most frames' choices never ask what is
  // beside the car or alongside it, and each look is a ray.
  class LaneLooks {
   public:
    virtual ~LaneLooks() = default;
    virtual bool Beside(int lane) const = 0;
    virtual float Alongside(int lane) const = 0;
  };
  struct Situation {
    int lane = 0;         // the lane the driver holds
    float offset = 0.0f;  // m the car's centre is right of that lane's centre
    float speed = 0.0f;   // m/s
    float cruise = 0.0f;  // m/s
    std::vector<LaneView> lanes;
    bool preferRight = false;  // between two equal lanes
    bool bold = false;         // this look takes a narrower gap than a careful one would
    // Where set, `beside` and `alongside` of `lanes` are asked of it instead.
    const LaneLooks* looks = nullptr;
  };
  struct Plan {
    int goal = 0;        // the lane it wants
    int next = 0;        // the lane to steer to now: the goal or the one on the way
    bool boxed = false;  // no lane it can reach is clear: it follows what is ahead
    float speed = 0.0f;  // m/s wanted
    int lean = 0;        // -1 towards the lane on the left, +1 the right, 0 neither
  };

  // The choice of lane, speed and lean for one look at the road. A lane is clear when
  // the cruise can be held in it for ClearSeconds; a farther lane is reached only
  // through lanes free beside the car.
  static Plan Choose(const Situation& situation);
  static constexpr float ClearSeconds = 6.0f;

  explicit Autopilot(std::uint32_t seed);

  // The fastest a car `offset` metres right of `road`'s path at `along` may go (m/s) to
  // take every bend ahead, slowing at BendBraking, within BendAcceleration; None on a
  // road with no bend ahead.
  static float BendSpeed(const RoadPath& road, float along, float offset, float speed);

  // One frame, after the frame has run: reads the car and the lanes (and the run's road
  // path where the map has one), presses or releases the keys.
  void Drive(Kestro_CarController& car, const std::vector<float>& laneCentres);
  // Lets every key go.
  void Release();

  float cruiseKmh() const { return cruiseKmh_; }
  // A race holds the throttle down: a cruise above the car's top speed.
  void SetCruiseKmh(float kmh) { cruiseKmh_ = kmh; }
  // Whether it now and then takes a gap it should have left (on unless switched off).
  void SetBoldMoments(bool on) { boldMoments_ = on; }
  int lane() const { return lane_; }
  // The lane of the car being passed close, -1 while none is.
  int passing() const { return passing_; }
  bool braking() const { return keys_[Brake].down; }
  const Plan& plan() const { return plan_; }

 private:
  enum Key { Throttle, Brake, Left, Right, KeyCount };
  struct Held {
    bool down = false;
  };
  // A key's axis as the player feels it: it rises while the key is held and falls back
  // when let go, at the input's rate per second.
  struct Axis {
    float value = 0.0f;
    float owed = 0.0f;  // s times axis units the axis fell short of what was wanted
  };
  struct Look {
    bool hit = false;
    float distance = 0.0f;  // m from the ray's start
  };
  void DriveKeys(Kestro_CarController& car, const std::vector<float>& laneCentres);
  // With a gamepad: its left stick and trigger axes where the keys would have the axes.
  void MovePad(float dt) const;
  void Hold(Key key, bool down);
  // Moves the modelled axes by what the keys did during the frame just run.
  void Feel(float dt);
  // Whether to hold the key that drives `axis` towards `wanted` through the next frame.
  static bool Press(Axis& axis, float wanted, float dt);
  void Steer(float wanted, float dt);
  // A ray along the lane from its centre, starting `from` metres ahead of the car's
  // origin (behind it when negative), forwards or backwards; the car's own body is not
  // seen.
  Look Ray(const Kestro_CarController& car, float laneX, float from, float length, bool backwards) const;
  // The same along a road path: from the lane's point beside the car, along the road's direction there.
  Look RayAlongRoad(const Kestro_CarController& car, float laneX, float from, float length,
                    bool backwards) const;
  // The rays along a lane, each from `from` metres ahead of the car's origin.
  Look LookAlong(const Kestro_CarController& car, float laneX, float from, float length,
                 bool backwards) const;
  // The lane's look beside the car and back from ahead of it, made on the first ask.
  class LazyLooks final : public LaneLooks {
   public:
    // Forgets the last frame's looks; `views` is where they are kept once made.
    void Begin(const Autopilot& pilot, const Kestro_CarController& car, const std::vector<float>& laneCentres,
               std::vector<LaneView>& views);
    bool Beside(int lane) const override;
    float Alongside(int lane) const override;

   private:
    const Autopilot* pilot_ = nullptr;
    const Kestro_CarController* car_ = nullptr;
    const std::vector<float>* laneCentres_ = nullptr;
    std::vector<LaneView>* views_ = nullptr;
    mutable std::vector<unsigned char> made_;  // per lane: bit 1 beside, bit 2 alongside
  };
  // Fills `views` (one per lane) in place, the looks ahead; those beside through `lazy_`.
  void See(const Kestro_CarController& car, const std::vector<float>& laneCentres, float dt,
           std::vector<LaneView>& views);

  std::mt19937 random_;
  float cruiseKmh_ = MinCruiseKmh;
  bool preferRight_ = false;
  bool boldMoments_ = true;
  int lane_ = -1;                 // index into the lanes, chosen when they are first seen
  int passing_ = -1;              // the lane of the car leant towards
  float boldFor_ = 0.0f;          // s left of a bold moment
  float calmFor_ = 0.0f;          // s to the next draw of one
  std::vector<float> lastAhead_;  // m per lane in the last frame; None: nothing
  std::vector<float> closing_;    // m/s per lane, smoothed
  float throttleLearnt_ = 0.5f;   // the throttle that held the cruise so far
  Plan plan_;
  Situation situation_;  // this frame's look, its lane list reused
  LazyLooks lazy_;
  Held keys_[KeyCount];
  Axis steer_, throttle_, brake_;
  int steerKey_ = 0;                // -1 A, +1 D, 0 neither, as held through the last frame
  const RoadPath* road_ = nullptr;  // this frame's road path; null on a straight map
  RoadPath::Frame roadHere_;        // the road at the car, on a road path
  float trim_ = 0.0f;               // steering held into the bend ahead
  float offTrim_ = 0.0f;            // steering held against a lasting offset from the line
};

}  // namespace tarn::app
