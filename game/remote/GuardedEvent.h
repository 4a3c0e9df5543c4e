#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"

namespace tarn {

// An event whose handlers each run in their own guard: a handler that throws is
// logged and the next one still runs. Otherwise it behaves as engine::Event (a
// snapshot is invoked, so handlers may subscribe and unsubscribe while it runs).
template <class... Args>
class GuardedEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  GuardedEvent() : state_(std::make_shared<State>()) {}
  GuardedEvent(const GuardedEvent&) = delete;
  GuardedEvent& operator=(const GuardedEvent&) = delete;

  Id Add(Handler handler) {
    const Id id = ++state_->nextId;
    state_->slots.push_back(Slot{id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  [[nodiscard]] engine::Subscription Subscribe(Handler handler) {
    const Id id = Add(std::move(handler));
    std::weak_ptr<State> weak = state_;
    return engine::Subscription([weak, id] {
      if (auto s = weak.lock()) RemoveFrom(*s, id);
    });
  }
  bool Remove(Id id) { return RemoveFrom(*state_, id); }
  void Clear() { state_->slots.clear(); }
  bool HasSubscribers() const { return !state_->slots.empty(); }
  std::size_t Count() const { return state_->slots.size(); }

  void Invoke(Args... args) const {
    if (state_->slots.empty()) return;
    const std::vector<Slot> snapshot = state_->slots;
    for (const Slot& slot : snapshot) {
      if (!Contains(*state_, slot.id)) continue;
      try {
        (*slot.handler)(args...);
      } catch (const std::exception& e) {
        engine::Debug::LogException(e);
      } catch (...) {
        engine::Debug::LogError("unknown exception in an event handler");
      }
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Slot {
    Id id;
    std::shared_ptr<Handler> handler;
  };
  struct State {
    Id nextId = 0;
    std::vector<Slot> slots;
  };
  static bool RemoveFrom(State& s, Id id) {
    for (auto it = s.slots.begin(); it != s.slots.end(); ++it) {
      if (it->id == id) {
        s.slots.erase(it);
        return true;
      }
    }
    return false;
  }
  static bool Contains(const State& s, Id id) {
    for (const Slot& slot : s.slots)
      if (slot.id == id) return true;
    return false;
  }

  std::shared_ptr<State> state_;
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
