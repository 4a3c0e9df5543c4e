#pragma once

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"

namespace tarn {

// An event whose handlers each run in their own guard: a handler that throws is
// logged and the next one still runs. Otherwise it is an engine::Event.
template <class... Args>
class GuardedEvent : public engine::Event<Args...> {
 public:
  void Invoke(Args... args) const {
    this->InvokeEach([&](const typename engine::Event<Args...>::Handler& handler) {
      try {
        handler(args...);
      } catch (const std::exception& e) {
        engine::Debug::LogException(e);
      } catch (...) {
        engine::Debug::LogError("unknown exception in an event handler");
      }
    });
  }
  void operator()(Args... args) const { Invoke(args...); }
};

// Runs `fn`, logging what it throws; true when it returned normally.
template <class Fn>
bool RunGuarded(Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  } catch (...) {
    engine::Debug::LogError("unknown exception");
  }
  return false;
}

}  // namespace tarn
