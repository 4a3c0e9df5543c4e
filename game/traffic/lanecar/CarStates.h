#pragma once

// The lane state-machine car's six states. An obstacle ahead is a hit of the car's
// forward caster, which the physics updater casts on its own schedule.

#include "game/traffic/lanecar/CarStateMachine.h"

namespace tarn {

// What every state can ask; only the crashed state's check is used by the states.
class CarStateBase : public ICarState {
 public:
  static bool CheckForObstacle(TrafficCar& car);
};

class CarAcceleratingState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarAcceleratingState";
  static constexpr float EntrySpeed = 5.0f;         // m/s
  static constexpr float SmoothTime = 0.1f;         // s
  static constexpr float CruisingTolerance = 0.1f;  // m/s

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
  // Not used by the update, which makes the same test.
  static bool IsCruisingSpeedReached(const TrafficCar& car);
};

class CarCruisingState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarCruisingState";

  float _changeLineTimeMin = 15.0f;  // s
  float _changeLineTimeMax = 30.0f;  // s
  float _time = 0.0f;                // s, drawn on entry; read by nothing

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
  // Not used: whether the car has a lane with a neighbour to move to.
  static bool TryToChangeLine(const TrafficCar& car);
};

class CarBrakeState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarBrakeState";

  float _waitTime = 5.0f;     // s of braking with the obstacle still there before a lane change
  float _time = 0.0f;         // s left
  float _brekeForce = 25.0f;  // m/s²

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
};

class CarChangeLineState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarChangeLineState";
  static constexpr float YawRate = 2.0943952f;   // rad/s (120°/s)
  static constexpr float Creep = 0.1f;           // m/s pushed forward while blocked
  static constexpr float MinSpeed = 5.0f;        // m/s
  static constexpr float LaneTolerance = 0.05f;  // m

  bool isLeftMoving = false;
  bool isRightMoving = false;

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
};

class CarCrushedState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarCrushedState";

  float crushedTime = 2.0f;  // s before the car drives on
  float time = 0.0f;         // s left
  float _factor = 0.1f;      // 1/s, how fast the body's velocities fade

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
};

// Never registered: a transition to it logs an error.
class CarStoppedState final : public CarStateBase {
 public:
  static constexpr const char* TypeName = "CarStoppedState";

  void EnterState(TrafficCar& car) override;
  void UpdateState(TrafficCar& car) override;
  void ExitState(TrafficCar& car) override;
};

}  // namespace tarn
