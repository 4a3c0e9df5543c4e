/*
 * Drives a lane car by swapping between states that set its speed, signals and lane. The usual
 * round is accelerating until close to the maximum speed, cruising, braking at an obstacle, then
 * accelerating once it clears or changing lane when it stays. The crashed state leads back to
 * accelerating after its countdown; no state here leads into it or into the stopped one. State
 * objects live on between visits, so what an entry does not reset carries over, and car.velocity
 * is shared by the smoothing of accelerating and crashing.
 */
#include "game/traffic/lanecar/CarStates.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/lanecar/TrafficCar.h"
#include "game/traffic/sensors/Caster.h"

namespace tarn {

namespace {

// Clears the body's motion alone; car.currentSpeed keeps its value, so a state that wants the car
// at rest has to set that too.
void StopBody(TrafficCar& car) {
  if (engine::Rigidbody* body = car.rig.Get()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
}

}  // namespace

bool CarStateBase::CheckForObstacle(TrafficCar& car) {
  engine::RaycastHit hit;
  return car.PerformBoxCast(hit);
}

// ---- accelerating ----

void CarAcceleratingState::EnterState(TrafficCar& car) {
  car.currentState = CarState::Accelerating;
  car.signalsOn = SignalsOn::Off;
  StopBody(car);
  car.currentSpeed = EntrySpeed;
  car.UpdateVelocity();
}

void CarAcceleratingState::UpdateState(TrafficCar& car) {
  if (CheckForObstacle(car)) {
    car.CarStateMachine()->TransitionToState<CarBrakeState>();
    // The transition has already run the next state's entry, so going on here would overwrite what
    // it set.
    return;
  }
  car.currentSpeed = engine::SmoothDamp(car.currentSpeed, car.maximumSpeed, car.velocity, SmoothTime);
  car.UpdateVelocity();
  if (IsCruisingSpeedReached(car)) car.CarStateMachine()->TransitionToState<CarCruisingState>();
}

void CarAcceleratingState::ExitState(TrafficCar& car) { car.signalsOn = SignalsOn::Off; }

bool CarAcceleratingState::IsCruisingSpeedReached(const TrafficCar& car) {
  // SmoothDamp only nears its target, so a margin replaces equality: with a maximum of 20 m/s,
  // cruising starts above 19.9.
  return engine::Abs(car.currentSpeed - car.maximumSpeed) < CruisingTolerance;
}

// ---- cruising ----

void CarCruisingState::EnterState(TrafficCar& car) {
  car.currentState = CarState::Cruising;
  car.signalsOn = SignalsOn::Off;
  _time = engine::Random::Range(_changeLineTimeMin, _changeLineTimeMax);
  StopBody(car);
}

void CarCruisingState::UpdateState(TrafficCar& car) {
  if (CheckForObstacle(car)) {
    car.CarStateMachine()->TransitionToState<CarBrakeState>();
    return;
  }
  car.UpdateVelocity();
}

void CarCruisingState::ExitState(TrafficCar& car) { car.signalsOn = SignalsOn::Off; }

bool CarCruisingState::TryToChangeLine(const TrafficCar& car) {
  const LinesData* lane = car.RoadLineSettings();
  return lane != nullptr && (lane->leftLine.Get() != nullptr || lane->rightLine.Get() != nullptr);
}

// ---- braking ----

void CarBrakeState::EnterState(TrafficCar& car) {
  car.currentState = CarState::Braking;
  car.signalsOn = SignalsOn::Back;
  // Drawn at each entry, so an obstacle that clears and comes back starts the wait again. With
  // _waitTime at its default of 5 both bounds meet and the wait is 5 s.
  _time = engine::Random::Range(5.0f, _waitTime);
}

void CarBrakeState::UpdateState(TrafficCar& car) {
  if (!CheckForObstacle(car)) {
    car.CarStateMachine()->TransitionToState<CarAcceleratingState>();
    return;
  }
  const float dt = engine::Time::deltaTime();
  // At 25 m/s² a speed of 20 m/s is gone in 0.8 s; the floor at 0 keeps the car from reversing
  // while the wait runs on.
  car.SetSpeed(std::max(car.currentSpeed - _brekeForce * dt, 0.0f));
  _time -= dt;
  if (_time < 0.0f) car.CarStateMachine()->TransitionToState<CarChangeLineState>();
}

void CarBrakeState::ExitState(TrafficCar& car) { car.signalsOn = SignalsOn::Off; }

// ---- changing lane ----

void CarChangeLineState::EnterState(TrafficCar& car) {
  car.currentState = CarState::ChangeLine;
  car.signalsOn = SignalsOn::Back;
  // The state object is reused, so a side left set by the last change would skip the search for a
  // free lane.
  isLeftMoving = false;
  isRightMoving = false;
}

void CarChangeLineState::UpdateState(TrafficCar& car) {
  if (isLeftMoving) car.signalsOn = SignalsOn::Left;
  if (isRightMoving) car.signalsOn = SignalsOn::Right;
  const bool moving = isLeftMoving || isRightMoving;

  if (!moving) {
    Vistel::Caster* left = car.LeftCaster();
    Vistel::Caster* right = car.RightCaster();
    // Both flanks are cast before hitCount is read, so the choice rests on this moment's traffic.
    // A missing caster counts as an occupied side.
    if (left != nullptr) left->Cast();
    if (right != nullptr) right->Cast();
    LinesData* lane = car.RoadLineSettings();
    LinesData* leftLane = lane != nullptr ? lane->leftLine.Get() : nullptr;
    LinesData* rightLane = lane != nullptr ? lane->rightLine.Get() : nullptr;
    // The left lane is tried first.
    if (leftLane != nullptr && left != nullptr && left->hitCount() == 0) {
      car.SetLinesSetting(leftLane);
      isLeftMoving = true;
      return;
    }
    if (rightLane != nullptr && right != nullptr && right->hitCount() == 0) {
      car.SetLinesSetting(rightLane);
      isRightMoving = true;
      return;
    }
  }

  if (CheckForObstacle(car)) {
    if (!moving) {
      car.CarStateMachine()->TransitionToState<CarBrakeState>();
      return;
    }
    if (engine::Rigidbody* body = car.rig.Get()) {
      // Blocked in mid-change, the car turns towards its new lane, negative yaw being left, while
      // it creeps forward.
      body->SetAngularVelocity({0.0f, isLeftMoving ? -YawRate : YawRate, 0.0f});
      body->MovePosition(body->position() + car.transform()->forward() * Creep * engine::Time::deltaTime());
    }
    return;
  }
  if (!moving) return;
  if (car.currentSpeed < MinSpeed) car.SetSpeed(MinSpeed);
  if (engine::Abs(car.transform()->position().x - car.lineXPosition) > LaneTolerance)
    car.CarStateMachine()->TransitionToState<CarAcceleratingState>();
}

void CarChangeLineState::ExitState(TrafficCar& car) {
  car.signalsOn = SignalsOn::Off;
  // Ends the yaw set while blocked, which could otherwise go on into the next state.
  if (engine::Rigidbody* body = car.rig.Get()) body->SetAngularVelocity(glm::vec3(0.0f));
}

// ---- crashed ----

void CarCrushedState::EnterState(TrafficCar& car) {
  car.currentState = CarState::Crashed;
  car.signalsOn = SignalsOn::All;
  time = crushedTime;
  // The smoothing velocity left by accelerating would first drive the crashed car faster.
  car.velocity = 0.0f;
}

void CarCrushedState::UpdateState(TrafficCar& car) {
  const float dt = engine::Time::deltaTime();
  if (engine::Rigidbody* body = car.rig.Get()) {
    const float fade = engine::Clamp01(dt * _factor);
    body->SetVelocity(engine::Lerp(body->velocity(), glm::vec3(0.0f), fade));
    body->SetAngularVelocity(engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), fade));
  }
  if (CheckForObstacle(car)) {
    car.SetSpeed(0.0f);
    // Returning here holds the countdown, so the 2 s pass only while the way ahead is clear.
    return;
  }
  // brakeForce is passed as the smoothing time, so a larger value slows the car more gradually.
  car.SetSpeed(engine::SmoothDamp(car.currentSpeed, 0.0f, car.velocity, car.brakeForce));
  // Driving on happens when the countdown crosses zero; a crushedTime of 0 or less therefore keeps
  // the car in this state.
  if (time > 0.0f) {
    time -= dt;
    if (time <= 0.0f) car.CarStateMachine()->TransitionToState<CarAcceleratingState>();
  }
}

void CarCrushedState::ExitState(TrafficCar& car) {
  car.signalsOn = SignalsOn::Off;
  time = crushedTime;
  StopBody(car);
}

// ---- stopped ----

void CarStoppedState::EnterState(TrafficCar& car) {
  car.currentSpeed = 0.0f;
  car.currentState = CarState::Stopped;
  car.signalsOn = SignalsOn::Back;
  car.UpdateVelocity();
}

void CarStoppedState::UpdateState(TrafficCar& car) {
  if (!CheckForObstacle(car)) car.CarStateMachine()->TransitionToState<CarAcceleratingState>();
}

void CarStoppedState::ExitState(TrafficCar& car) { car.signalsOn = SignalsOn::Off; }

}  // namespace tarn
