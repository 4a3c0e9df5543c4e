#include "Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <span>

#include "DeviceInput.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Math.h"
#include "engine/path/VertexPath.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn::app {

namespace {

using engine::KeyCode;

// How the keys feel: a held key moves its axis by this much per second, a released one
// falls back as fast (the arrow keys' sensitivity and gravity).
constexpr float kKeyRate = 3.0f;    // axis units per second
constexpr float kMostOwed = 0.05f;  // axis units times s a held key may lag or lead by

// Steering, towards a line along the lane.
constexpr float kLaneGain = 0.8f;          // wanted sideways speed per metre off the line, 1/s
constexpr float kMaxSidewaysSpeed = 4.0f;  // m/s towards the line
constexpr float kHeadingGain = 1.2f;       // steering per radian of heading error
constexpr float kYawRateDamping = 0.35f;   // steering per rad/s of turning, against overshoot
constexpr float kReactionFrames = 2.0f;  // frames between a key and the wheels: the car is judged this far on

// Speed.
constexpr float kThrottleGain = 0.15f;       // throttle per km/h under the wanted speed
constexpr float kThrottleLearnRate = 0.02f;  // throttle per km/h per second the held throttle learns
constexpr float kBrakeBand = 4.0f;           // km/h over the wanted speed before the brake
constexpr float kBrakeGain = 0.12f;          // brake per km/h beyond the band
constexpr float kStandstill = 5.0f;          // km/h under which the brake key would reverse the car

// Looking.
constexpr float kRayHeight = 0.6f;     // m above the car's origin
constexpr float kNoseOffset = 2.6f;    // m ahead of the car's origin
constexpr float kBesideBehind = 9.0f;  // m behind the car's origin where a lane's beside ray starts
constexpr float kMinSpot = 40.0f;      // m
constexpr float kSpotTime = 6.0f;      // s of travel each lane's ray looks ahead for
constexpr float kLeanAhead = 6.0f;     // m ahead of the nose from which a car in the next lane is alongside
constexpr float kLeanBehind = 0.8f;    // m behind the centre the lean holds until
constexpr float kClosingTime = 0.3f;   // s over which the closing speed is smoothed
constexpr float kSameCarJump = 3.0f;   // m a gap may change by, beyond travel, and still be the same car

// Planning.
constexpr float kMaxHold = 30.0f;       // s: a lane clear for this long is as good as empty
constexpr float kFollowTime = 0.9f;     // s of travel kept to what is followed
constexpr float kMinFollowGap = 8.0f;   // m
constexpr float kGapGain = 0.5f;        // m/s wanted per metre of gap beyond the kept one, 1/s
constexpr float kLaneCost = 1.5f;       // s of holding the cruise a lane change is worth
constexpr float kBetterBy = 1.0f;       // s a lane must gain to be worth moving to
constexpr float kMergeTime = 2.5f;      // s of closing a lane crossed or taken must leave ahead
constexpr float kMinMerge = 7.0f;       // m
constexpr float kPerLaneTime = 1.2f;    // s more for each lane farther away
constexpr float kBoldMergeTime = 0.3f;  // s: the room a bold move leaves
constexpr float kBoldMinMerge = 4.0f;   // m
constexpr float kLeaveTime = 1.8f;      // s: a lane being crossed whose car is nearer is braked for
constexpr float kBoldLeaveTime = 0.0f;  // s: the same in a bold moment, which does not brake for it
constexpr float kBoldLate = 0.4f;       // s from what is ahead at which a bold moment first pulls out
constexpr float kLeanTime = 3.0f;       // s before passing a car in the next lane the lean starts
constexpr float kLaneReached = 1.2f;    // m off a lane's centre at which the car is in it
constexpr float kOverlap = 1.9f;  // m between the car's centre and a lane's centre while its body reaches in
constexpr float kLeanMinSpeed = 84.0f / 3.6f;  // m/s: a near miss counts above 80 km/h

// Bends, on a road path.
constexpr float kCurvatureStep = 5.0f;       // m either side over which the road's turn is measured
constexpr float kBendLookStep = 5.0f;        // m between the places looked at ahead
constexpr float kBendLookExtra = 30.0f;      // m looked beyond the braking distance
constexpr float kBendLead = 0.3f;            // s ahead the bend is steered for
constexpr float kOffGain = 0.01f;            // steering per metre off the line per second, held
constexpr float kMostOff = 0.2f;             // steering
constexpr float kOffNear = 3.0f;             // m from the line within which the offset is held against
constexpr float kCourseMinSpeed = 5.0f;      // m/s from which the car's course is its velocity's
constexpr float kMaxSidewaysOnBends = 2.5f;  // m/s towards the line on a road that bends

// Bold moments: every so often the driver takes a gap it should have left.
constexpr float kMeanCalm = 30.0f;   // s between bold moments, on average
constexpr float kBoldLength = 4.5f;  // s one lasts

float FollowGap(float speed) { return std::max(kMinFollowGap, speed * kFollowTime); }

float Heading(const glm::vec3& direction) { return std::atan2(direction.x, direction.z); }

// The wheel (-1 to 1) a bend of `curvature` (1/m, right positive) takes at `kmh`, as the
// car's steering geometry gives it: the front wheels' angle over the wheelbase, at the
// lock the car's steering allows at that speed. What the tyres lose to slip is left to
// the rest of the steering.
float BendWheel(Kestro_CarController& car, float curvature, float kmh) {
  Kestro_Axle* front = car.FrontAxle();
  Kestro_Axle* rear = car.RearAxle();
  const Kestro_WheelCollider* frontWheel = front != nullptr ? front->leftWheelCollider.Get() : nullptr;
  const Kestro_WheelCollider* rearWheel = rear != nullptr ? rear->leftWheelCollider.Get() : nullptr;
  if (frontWheel == nullptr || rearWheel == nullptr) return 0.0f;
  const float wheelbase = std::abs(glm::dot(
      frontWheel->transform()->position() - rearWheel->transform()->position(), car.transform()->forward()));
  const Kestro_Input* inputs = car.Inputs();
  const float lock = front->maxSteerAngle * (inputs != nullptr ? inputs->steeringCurve.Evaluate(kmh) : 1.0f);
  if (!(lock > 0.0f)) return 0.0f;
  return std::clamp(glm::degrees(std::atan(wheelbase * curvature)) / lock, -1.0f, 1.0f);
}

// 1/m the road turns at `along`, right turns positive.
// The road's direction at `along`: its frame's forward, without the point and the right
// that the frame would work out too.
glm::vec3 ForwardAt(const RoadPath& road, float along) {
  const engine::VertexPath* path = road.Path();
  return path != nullptr ? path->DirectionAtDistance(along) : RoadPath::Frame{}.forward;
}

float Curvature(const RoadPath& road, float along) {
  const float before = Heading(ForwardAt(road, along - kCurvatureStep));
  const float after = Heading(ForwardAt(road, along + kCurvatureStep));
  return std::remainder(after - before, 2.0f * glm::pi<float>()) / (2.0f * kCurvatureStep);
}

// s the cruise can be held in the lane before what is ahead is reached.
float HoldTime(const Autopilot::LaneView& view, float speed, float cruise) {
  if (view.ahead == Autopilot::None) return kMaxHold;
  const float room = view.ahead - FollowGap(speed);
  if (room <= 0.0f) return 0.0f;
  const float closing = view.closing + std::max(0.0f, cruise - speed);
  if (closing <= 0.1f) return kMaxHold;
  return std::min(kMaxHold, room / closing);
}

// `step` lanes away: the farther, the longer until the car is through it.
bool CanEnter(const Autopilot::LaneView& view, bool beside, int step, bool bold) {
  if (beside) return false;
  const float time = (bold ? kBoldMergeTime : kMergeTime) + static_cast<float>(step - 1) * kPerLaneTime;
  return view.ahead >= std::max(bold ? kBoldMinMerge : kMinMerge, view.closing * time);
}

}  // namespace

Autopilot::Plan Autopilot::Choose(const Situation& s) {
  Plan plan;
  const int lanes = static_cast<int>(s.lanes.size());
  if (lanes == 0) return plan;
  const int lane = std::clamp(s.lane, 0, lanes - 1);
  const float speed = std::max(s.speed, 0.0f);
  plan.goal = plan.next = lane;

  // A road has a handful of lanes: their hold times stay on the stack, so a frame's look allocates nothing.
  constexpr int kStackLanes = 16;
  std::array<float, kStackLanes> holdOnStack{};
  std::vector<float> holdOnHeap;
  if (lanes > kStackLanes) holdOnHeap.resize(s.lanes.size());
  float* const hold = lanes > kStackLanes ? holdOnHeap.data() : holdOnStack.data();
  for (int i = 0; i < lanes; ++i) hold[i] = HoldTime(s.lanes[i], speed, s.cruise);
  // A bold moment holds the lane until what is ahead is nearly reached.
  const LaneView& own = s.lanes[lane];
  const bool late = s.bold && own.ahead != None && own.ahead > own.closing * kBoldLate;
  const auto clear = [&](int i) { return hold[i] >= ClearSeconds || (i == lane && late); };

  if (!clear(lane)) {
    // The lane worth most that the car can get to now, each lane on the way free beside
    // it; nearer lanes first, and of two as near the preferred side.
    float best = hold[lane] + kBetterBy;
    for (int step = 1; step < lanes; ++step) {
      for (int side : {s.preferRight ? 1 : -1, s.preferRight ? -1 : 1}) {
        const int target = lane + side * step;
        if (target < 0 || target >= lanes) continue;
        bool reachable = true;
        for (int on = lane + side; reachable; on += side) {
          const bool beside = s.looks != nullptr ? s.looks->Beside(on) : s.lanes[on].beside;
          reachable = CanEnter(s.lanes[on], beside, std::abs(on - lane), s.bold);
          if (on == target) break;
        }
        const float worth = hold[target] - kLaneCost * static_cast<float>(step - 1);
        if (reachable && worth > best) {
          best = worth;
          plan.goal = target;
        }
      }
    }
    if (plan.goal != lane) plan.next = lane + (plan.goal > lane ? 1 : -1);
  }
  plan.boxed = !clear(plan.goal);

  // Speed: the cruise, unless what is ahead in the lane steered to comes too close; then
  // as fast as what is ahead, closing the gap kept to it. A lane the car is leaving
  // counts while its car would be reached before the car is out of it.
  const auto follow = [&](const LaneView& view) {
    if (view.ahead == None) return s.cruise;
    const float leader = std::max(0.0f, speed - view.closing);
    return std::max(0.0f, leader + (view.ahead - FollowGap(speed)) * kGapGain);
  };
  const bool crossing = plan.next != plan.goal;
  plan.speed =
      (plan.next == lane && late) || crossing ? s.cruise : std::min(s.cruise, follow(s.lanes[plan.next]));
  for (int i = 0; i < lanes; ++i) {
    const LaneView& view = s.lanes[i];
    const bool passedThrough = view.under || (crossing && i == plan.next);
    if ((i == plan.next && !crossing) || !passedThrough || view.ahead == None) continue;
    if (view.ahead < kMinMerge || view.ahead < view.closing * (s.bold ? kBoldLeaveTime : kLeaveTime))
      plan.speed = std::min(plan.speed, follow(view));
  }

  // Leaning towards the car in the next lane that is passed soonest.
  if (speed < kLeanMinSpeed || plan.next != lane || std::abs(s.offset) > kLaneReached) return plan;
  float soonest = None;
  for (int side : {-1, 1}) {
    const int other = lane + side;
    if (other < 0 || other >= lanes) continue;
    const LaneView& view = s.lanes[other];
    float in = None;  // s until it is alongside
    const float alongside = s.looks != nullptr ? s.looks->Alongside(other) : view.alongside;
    if (alongside != None && alongside > -kLeanBehind && alongside < kNoseOffset + kLeanAhead) {
      in = 0.0f;
    } else if (view.ahead != None && view.closing > 0.5f && view.ahead < view.closing * kLeanTime) {
      in = view.ahead / view.closing;
    }
    if (in < soonest) {
      soonest = in;
      plan.lean = side;
    }
  }
  return plan;
}

Autopilot::Autopilot(std::uint32_t seed) : random_(seed) {
  std::uniform_real_distribution<float> cruise(MinCruiseKmh, MaxCruiseKmh);
  cruiseKmh_ = cruise(random_);
  preferRight_ = std::bernoulli_distribution(0.5)(random_);
  calmFor_ = std::exponential_distribution<float>(1.0f / kMeanCalm)(random_);
}

float Autopilot::BendSpeed(const RoadPath& road, float along, float offset, float speed) {
  const float horizon = speed * speed / (2.0f * BendBraking) + kBendLookExtra;
  float fastest = None;
  for (float ahead = 0.0f; ahead <= horizon; ahead += kBendLookStep) {
    const float curvature = Curvature(road, along + ahead);
    // A lane right of the path turns tighter in a right-hand bend, wider in a left one.
    const float radius = std::abs(1.0f / curvature) - offset * (curvature > 0.0f ? 1.0f : -1.0f);
    if (!std::isfinite(radius) || radius <= 0.0f) continue;
    const float bend = std::sqrt(BendAcceleration * radius);
    fastest = std::min(fastest, std::sqrt(bend * bend + 2.0f * BendBraking * ahead));
  }
  return fastest;
}

void Autopilot::Hold(Key key, bool down) {
  Held& held = keys_[key];
  if (held.down == down) return;
  held.down = down;
  static constexpr std::array<KeyCode, KeyCount> codes{KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D};
  if (RunnerDevice() == InputDevice::Gamepad) return;  // the stick and triggers follow the keys (MovePad)
  engine::VirtualInput input;
  if (down) {
    input.Press(codes[key]);
  } else {
    input.Release(codes[key]);
  }
}

void Autopilot::Release() {
  for (int key = 0; key < KeyCount; ++key) Hold(static_cast<Key>(key), false);
  steerKey_ = 0;
  if (RunnerDevice() == InputDevice::Gamepad) SetPadDrive(0.0f, 0.0f, 0.0f);
}

void Autopilot::Feel(float dt) {
  const float step = kKeyRate * dt;
  throttle_.value = engine::MoveTowards(throttle_.value, keys_[Throttle].down ? 1.0f : 0.0f, step);
  brake_.value = engine::MoveTowards(brake_.value, keys_[Brake].down ? 1.0f : 0.0f, step);
  float& wheel = steer_.value;
  if (steerKey_ != 0 && wheel * static_cast<float>(steerKey_) < 0.0f) wheel = 0.0f;  // the arrows snap
  wheel = engine::MoveTowards(wheel, static_cast<float>(steerKey_), step);
}

bool Autopilot::Press(Axis& axis, float wanted, float dt) {
  wanted = std::clamp(wanted, 0.0f, 1.0f);
  const float step = kKeyRate * dt;
  const float held = axis.owed + (wanted - std::min(1.0f, axis.value + step)) * dt;
  const float let = axis.owed + (wanted - std::max(0.0f, axis.value - step)) * dt;
  const bool press = std::abs(held) < std::abs(let);
  axis.owed = std::clamp(press ? held : let, -kMostOwed, kMostOwed);
  return press;
}

void Autopilot::Steer(float wanted, float dt) {
  wanted = std::clamp(wanted, -1.0f, 1.0f);
  const float step = kKeyRate * dt;
  const float wheel = steer_.value;
  int chosen = 0;
  float least = 0.0f;
  for (int key : {0, -1, 1}) {
    float next = wheel;
    if (key != 0 && next * static_cast<float>(key) < 0.0f) next = 0.0f;
    next = engine::MoveTowards(next, static_cast<float>(key), step);
    const float owed = steer_.owed + (wanted - next) * dt;
    if (key == 0 || std::abs(owed) < least) {
      least = std::abs(owed);
      chosen = key;
    }
  }
  float next = wheel;
  if (chosen != 0 && next * static_cast<float>(chosen) < 0.0f) next = 0.0f;
  next = engine::MoveTowards(next, static_cast<float>(chosen), step);
  steer_.owed = std::clamp(steer_.owed + (wanted - next) * dt, -kMostOwed, kMostOwed);
  steerKey_ = chosen;
  Hold(Left, chosen < 0);
  Hold(Right, chosen > 0);
}

Autopilot::Look Autopilot::Ray(const Kestro_CarController& car, float laneX, float from, float length,
                               bool backwards) const {
  const engine::Transform* body = car.transform();
  // Along the lane, not along the car's heading: while the car turns into another lane
  // a ray along its nose would swing across the lanes it looks down.
  const glm::vec3 road{0.0f, 0.0f, body->forward().z >= 0.0f ? 1.0f : -1.0f};
  glm::vec3 origin = body->position() + road * from;
  origin.x = laneX;
  origin.y += kRayHeight;
  const glm::vec3 direction = backwards ? -road : road;
  std::array<engine::RaycastHit, 8> hits;
  const int count = engine::Physics::RaycastNonAlloc(origin, direction, std::span<engine::RaycastHit>(hits),
                                                     length, engine::Physics::DefaultRaycastLayers,
                                                     engine::QueryTriggerInteraction::Ignore);
  Look nearest;
  for (int i = 0; i < count; ++i) {
    const engine::Transform* hit = hits[i].transform();
    if (hit == nullptr || hit->IsChildOf(body)) continue;  // its own body
    if (hits[i].normal.y > 0.7f) continue;                 // the road rising ahead, not a car
    if (!nearest.hit || hits[i].distance < nearest.distance) nearest = {true, hits[i].distance};
  }
  return nearest;
}

Autopilot::Look Autopilot::RayAlongRoad(const Kestro_CarController& car, float laneX, float from,
                                        float length, bool backwards) const {
  const engine::Transform* body = car.transform();
  const float sense = glm::dot(body->forward(), roadHere_.forward) >= 0.0f ? 1.0f : -1.0f;
  const glm::vec3 road = roadHere_.forward * sense;
  glm::vec3 origin = roadHere_.point + roadHere_.right * laneX + road * from;
  origin.y = body->position().y + kRayHeight;
  const glm::vec3 direction = backwards ? -road : road;
  std::array<engine::RaycastHit, 8> hits;
  const int count = engine::Physics::RaycastNonAlloc(origin, direction, std::span<engine::RaycastHit>(hits),
                                                     length, engine::Physics::DefaultRaycastLayers,
                                                     engine::QueryTriggerInteraction::Ignore);
  Look nearest;
  for (int i = 0; i < count; ++i) {
    const engine::Transform* hit = hits[i].transform();
    if (hit == nullptr || hit->IsChildOf(body)) continue;
    if (hits[i].normal.y > 0.7f) continue;
    if (!nearest.hit || hits[i].distance < nearest.distance) nearest = {true, hits[i].distance};
  }
  return nearest;
}

Autopilot::Look Autopilot::LookAlong(const Kestro_CarController& car, float laneX, float from, float length,
                                     bool backwards) const {
  return road_ != nullptr ? RayAlongRoad(car, laneX, from, length, backwards)
                          : Ray(car, laneX, from, length, backwards);
}

void Autopilot::LazyLooks::Begin(const Autopilot& pilot, const Kestro_CarController& car,
                                 const std::vector<float>& laneCentres, std::vector<LaneView>& views) {
  pilot_ = &pilot;
  car_ = &car;
  laneCentres_ = &laneCentres;
  views_ = &views;
  made_.assign(laneCentres.size(), 0);
}

bool Autopilot::LazyLooks::Beside(int lane) const {
  const auto i = static_cast<std::size_t>(lane);
  LaneView& view = (*views_)[i];
  if ((made_[i] & 1u) == 0) {
    view.beside =
        pilot_->LookAlong(*car_, (*laneCentres_)[i], -kBesideBehind, kBesideBehind + kNoseOffset, false).hit;
    made_[i] |= 1u;
  }
  return view.beside;
}

float Autopilot::LazyLooks::Alongside(int lane) const {
  const auto i = static_cast<std::size_t>(lane);
  LaneView& view = (*views_)[i];
  if ((made_[i] & 2u) == 0) {
    const float leanFrom = kNoseOffset + kLeanAhead;
    if (const Look front =
            pilot_->LookAlong(*car_, (*laneCentres_)[i], leanFrom, leanFrom + kLeanBehind, true);
        front.hit)
      view.alongside = leanFrom - front.distance;
    made_[i] |= 2u;
  }
  return view.alongside;
}

void Autopilot::See(const Kestro_CarController& car, const std::vector<float>& laneCentres, float dt,
                    std::vector<LaneView>& views) {
  const std::size_t lanes = laneCentres.size();
  if (lastAhead_.size() != lanes) {
    lastAhead_.assign(lanes, None);
    closing_.assign(lanes, 0.0f);
  }
  const float speed = std::abs(car.speed) / 3.6f;
  const float spot = std::max(kMinSpot, speed * kSpotTime);
  const float smoothing = dt > 0.0f ? 1.0f - std::exp(-dt / kClosingTime) : 0.0f;
  views.assign(lanes, LaneView{});
  lazy_.Begin(*this, car, laneCentres, views);
  for (std::size_t i = 0; i < lanes; ++i) {
    LaneView& view = views[i];
    const Look ahead = LookAlong(car, laneCentres[i], kNoseOffset, spot, false);
    if (ahead.hit) {
      view.ahead = ahead.distance;
      const float last = lastAhead_[i];
      const bool same =
          last != None && dt > 0.0f && std::abs(last - ahead.distance) < kSameCarJump + (speed + 10.0f) * dt;
      if (same) {
        const float measured = (last - ahead.distance) / dt;
        closing_[i] += (measured - closing_[i]) * smoothing;
      } else {
        // Seen for the first time: as slow as the traffic is, until measured.
        closing_[i] = std::max(0.0f, speed * 0.25f);
      }
      view.closing = closing_[i];
    }
    lastAhead_[i] = view.ahead;
  }
}

void Autopilot::Drive(Kestro_CarController& car, const std::vector<float>& laneCentres) {
  DriveKeys(car, laneCentres);
  if (RunnerDevice() == InputDevice::Gamepad) MovePad(engine::Time::deltaTime());
}

void Autopilot::MovePad(float dt) const {
  // The stick and triggers go where the keys' axes would be after the next frame, as a
  // hand eases them: the same driving, by the pad's left stick and trigger axes.
  const float step = kKeyRate * dt;
  const float throttle = engine::MoveTowards(throttle_.value, keys_[Throttle].down ? 1.0f : 0.0f, step);
  const float brake = engine::MoveTowards(brake_.value, keys_[Brake].down ? 1.0f : 0.0f, step);
  float wheel = steer_.value;
  if (steerKey_ != 0 && wheel * static_cast<float>(steerKey_) < 0.0f) wheel = 0.0f;
  wheel = engine::MoveTowards(wheel, static_cast<float>(steerKey_), step);
  SetPadDrive(wheel, throttle, brake);
}

void Autopilot::DriveKeys(Kestro_CarController& car, const std::vector<float>& laneCentres) {
  if (laneCentres.empty()) {
    Release();
    return;
  }
  const float dt = engine::Time::deltaTime();
  Feel(dt);
  const int lanes = static_cast<int>(laneCentres.size());
  const glm::vec3 position = car.transform()->position();
  road_ = RoadPath::OfRun();
  float along = 0.0f;
  if (road_ != nullptr) {
    along = road_->DistanceOfClosestPoint(position);
    roadHere_ = road_->FrameAt(along);
  }
  // Where the car is across the road: world x on a straight map.
  const float across = road_ != nullptr ? glm::dot(position - roadHere_.point, roadHere_.right) : position.x;
  if (lane_ < 0 || lane_ >= lanes) {
    std::uniform_int_distribution<int> pick(0, lanes - 1);
    lane_ = pick(random_);
  }

  // Bold moments come at random, as a player's do.
  if (boldFor_ > 0.0f) {
    boldFor_ -= dt;
  } else if (boldMoments_ && (calmFor_ -= dt) <= 0.0f) {
    boldFor_ = kBoldLength;
    calmFor_ = std::exponential_distribution<float>(1.0f / kMeanCalm)(random_);
  }

  const float speed = std::abs(car.speed);  // km/h
  // Kept from frame to frame so its lane list is not made anew each look.
  Situation& situation = situation_;
  situation.lane = lane_;
  situation.offset = across - laneCentres[lane_];
  situation.speed = speed / 3.6f;
  situation.cruise = cruiseKmh_ / 3.6f;
  See(car, laneCentres, dt, situation.lanes);
  // The lanes the body reaches into on its way to the lane it holds.
  const float from = std::min(across, laneCentres[lane_]) - kOverlap;
  const float to = std::max(across, laneCentres[lane_]) + kOverlap;
  for (int i = 0; i < lanes; ++i) situation.lanes[i].under = laneCentres[i] > from && laneCentres[i] < to;
  situation.preferRight = preferRight_;
  situation.bold = boldFor_ > 0.0f;
  situation.looks = &lazy_;
  plan_ = Choose(situation);
  // One lane at a time: the next only once the car is in the last, but back at once.
  const bool back = (laneCentres[plan_.next] - laneCentres[lane_]) * situation.offset > 0.0f;
  if (std::abs(situation.offset) < kLaneReached || back) lane_ = plan_.next;
  passing_ = plan_.lean != 0 ? lane_ + plan_.lean : -1;

  // Steering: the heading that carries the car towards its line at a gentle sideways
  // speed, against the heading the car has and how fast it turns.
  const float line = laneCentres[lane_] + static_cast<float>(plan_.lean) * PassOffset;
  const engine::Rigidbody* body = car._rigid.Get();
  const glm::vec3 forward = car.transform()->forward();
  float yawRate = body != nullptr ? body->angularVelocity().y : 0.0f;
  const glm::vec3 velocity = body != nullptr ? body->velocity() : glm::vec3(0.0f);
  const float ahead = kReactionFrames * dt;  // s
  const float forwardSpeed = std::max(speed / 3.6f, 5.0f);
  if (road_ != nullptr) {
    // Against the road: its own turning is no error to damp.
    yawRate -= Curvature(*road_, along) * glm::dot(velocity, roadHere_.forward);
    // Where the car goes, not where it points: a car that slides in a bend goes wide
    // of its nose.
    const glm::vec3 course = glm::length(velocity) > kCourseMinSpeed ? velocity : forward;
    const float heading =
        std::atan2(glm::dot(course, roadHere_.right), glm::dot(course, roadHere_.forward)) + yawRate * ahead;
    const float x = across + glm::dot(velocity, roadHere_.right) * ahead;
    const float sideways = std::clamp((line - x) * kLaneGain, -kMaxSidewaysOnBends, kMaxSidewaysOnBends);
    // A bend needs the wheel held over as far as the car's steering says; what the tyres
    // give away on top shows as a lasting offset from the line, and is held against it.
    // Only near the line: a lane change is no lasting offset.
    if (std::abs(line - x) < kOffNear)
      offTrim_ = std::clamp(offTrim_ + (line - x) * kOffGain * dt, -kMostOff, kMostOff);
    const float bend = Curvature(*road_, along + forwardSpeed * kBendLead);
    trim_ = BendWheel(car, bend / std::max(0.5f, 1.0f - bend * line), speed) + offTrim_;
    Steer((std::atan2(sideways, forwardSpeed) - heading) * kHeadingGain - yawRate * kYawRateDamping + trim_,
          dt);
  } else {
    const float sidewaysNow = velocity.x;
    const float heading =
        std::atan2(forward.x, forward.z) + yawRate * ahead;  // radians, right of the road positive
    const float x = position.x + sidewaysNow * ahead;
    const float sideways = std::clamp((line - x) * kLaneGain, -kMaxSidewaysSpeed, kMaxSidewaysSpeed);
    Steer((std::atan2(sideways, forwardSpeed) - heading) * kHeadingGain - yawRate * kYawRateDamping, dt);
  }

  // Speed: throttle under the wanted speed, learning what holds it; brake over it.
  float wantedSpeed = plan_.speed;
  if (road_ != nullptr)
    wantedSpeed = std::min(wantedSpeed, BendSpeed(*road_, along, laneCentres[lane_], speed / 3.6f));
  const float wanted = wantedSpeed * 3.6f;
  const float under = wanted - speed;
  if (under > -kBrakeBand)
    throttleLearnt_ = std::clamp(throttleLearnt_ + under * kThrottleLearnRate * dt, 0.0f, 1.0f);
  const float throttle = throttleLearnt_ + under * kThrottleGain;
  const float brake = speed > kStandstill ? (-under - kBrakeBand) * kBrakeGain : 0.0f;
  const bool brakeDown = Press(brake_, brake, dt);
  const bool throttleDown = !brakeDown && Press(throttle_, throttle, dt);
  Hold(Brake, brakeDown);
  Hold(Throttle, throttleDown);
}

}  // namespace tarn::app
