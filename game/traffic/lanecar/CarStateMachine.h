#pragma once

// The lane state-machine car's brain: one current state among states registered by
// their type. A transition runs the current state's exit, then the new state's entry;
// a transition to a type never registered logs an error and leaves the exited state
// current, so the car keeps running what it had.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/core/Debug.h"

namespace tarn {

class TrafficCar;

enum class CarState {
  Stopped = 0,
  Accelerating = 1,
  Cruising = 2,
  Braking = 3,
  Crashed = 4,
  ResetPosition = 5,
  ChangeLine = 6
};

enum class SignalsOn { Off = 0, Front = 1, Back = 2, Right = 3, Left = 4, All = 5 };

class ICarState {
 public:
  virtual ~ICarState() = default;
  virtual void EnterState(TrafficCar& car) = 0;
  virtual void UpdateState(TrafficCar& car) = 0;
  virtual void ExitState(TrafficCar& car) = 0;
};

class CarStateMachine {
 public:
  static constexpr const char* MissingStateMessage = "Cant find state in _states ";

  explicit CarStateMachine(TrafficCar& car) : _car(&car) {}

  // The first registration of a type stays.
  template <class T>
  void RegisterState(std::unique_ptr<T> state) {
    _states.try_emplace(std::type_index(typeid(T)), std::move(state));
  }

  template <class T>
  void TransitionToState() {
    if (_currentState != nullptr) _currentState->ExitState(*_car);
    const auto it = _states.find(std::type_index(typeid(T)));
    if (it == _states.end()) {
      engine::Debug::LogError(MissingStateMessage + std::string(T::TypeName));
      return;
    }
    _currentState = it->second.get();
    _currentState->EnterState(*_car);
  }

  template <class T>
  void UnregisterState() {
    const auto it = _states.find(std::type_index(typeid(T)));
    if (it == _states.end()) {
      engine::Debug::Log(MissingStateMessage + std::string(T::TypeName));
      return;
    }
    if (_currentState == it->second.get()) _currentState = nullptr;  // never left pointing at a freed state
    _states.erase(it);
  }

  void UpdateState() {
    if (_currentState != nullptr) _currentState->UpdateState(*_car);
  }

  // The state of type T when it is registered, else null.
  template <class T>
  T* Find() const {
    const auto it = _states.find(std::type_index(typeid(T)));
    return it != _states.end() ? static_cast<T*>(it->second.get()) : nullptr;
  }
  ICarState* currentState() const { return _currentState; }

 private:
  std::map<std::type_index, std::unique_ptr<ICarState>> _states;
  ICarState* _currentState = nullptr;
  TrafficCar* _car;
};

}  // namespace tarn
