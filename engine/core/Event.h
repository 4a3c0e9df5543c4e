#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarn::engine {

// Disconnects its handler when reset or destroyed. Movable, not copyable.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  ~Subscription() { Reset(); }

  void Reset() {
    if (auto d = std::exchange(disconnect_, {})) d();
  }
  // Keeps the handler connected for the event's whole life.
  void Release() { disconnect_ = {}; }
  explicit operator bool() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

// A multicast delegate. Invoking runs a snapshot of the handlers, so a handler may
// subscribe or unsubscribe (itself included) while it runs; one removed during the
// invocation is not called afterwards.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Adds a handler; the returned id removes it again through Remove.
  Id Add(Handler handler) {
    const Id id = ++state_->nextId;
    state_->slots.push_back(Slot{id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }

  // Adds a handler that stays connected as long as the returned subscription lives.
  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const Id id = Add(std::move(handler));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) RemoveFrom(*s, id);
    });
  }

  bool Remove(Id id) { return RemoveFrom(*state_, id); }
  void Clear() { state_->slots.clear(); }
  bool HasSubscribers() const { return !state_->slots.empty(); }
  std::size_t Count() const { return state_->slots.size(); }

  void Invoke(Args... args) const {
    InvokeEach([&](const Handler& handler) { handler(args...); });
  }

  // Runs `call(handler)` for each handler of the snapshot, e.g. to guard each one.
  template <class Call>
  void InvokeEach(Call&& call) const {
    if (state_->slots.empty()) return;
    const std::vector<Slot> snapshot = state_->slots;
    for (const Slot& slot : snapshot) {
      if (!Contains(*state_, slot.id)) continue;
      call(*slot.handler);
    }
  }
  void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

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

}  // namespace tarn::engine
