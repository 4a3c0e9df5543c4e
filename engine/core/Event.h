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

// A multicast delegate, and the engine's one rule for a callback list that changes
// while it runs (the application's step lists are Events too): a handler may subscribe
// or unsubscribe (itself included) while it runs; one removed during an invocation is
// not called in it, even when it was removed before its turn, and one added during it
// is called from the next invocation. A subscription holds the list weakly, so it may
// outlive the list's owner.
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
    state_->slots.push_back(Slot{id, std::make_unique<Handler>(std::move(handler)), true});
    ++state_->live;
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
  void Clear() {
    for (Slot& slot : state_->slots) slot.alive = false;
    state_->live = 0;
    state_->dirty = true;
    Compact(*state_);
  }
  bool HasSubscribers() const { return state_->live > 0; }
  std::size_t Count() const { return state_->live; }

  void Invoke(Args... args) const {
    InvokeEach([&](const Handler& handler) { handler(args...); });
  }

  // Runs `call(handler)` for each handler connected when the invocation began and
  // still connected at its turn, e.g. to guard each one. Allocates nothing: removal
  // during an invocation only marks the slot, and the list is compacted afterwards.
  template <class Call>
  void InvokeEach(Call&& call) const {
    if (state_->live == 0) return;
    const std::shared_ptr<State> keep = state_;  // a handler may destroy the event
    State& s = *keep;
    const std::size_t count = s.slots.size();
    ++s.invoking;
    try {
      for (std::size_t i = 0; i < count; ++i) {
        if (!s.slots[i].alive) continue;
        const Handler* handler = s.slots[i].handler.get();  // stable while the slot lives
        call(*handler);
      }
    } catch (...) {
      --s.invoking;
      Compact(s);
      throw;
    }
    --s.invoking;
    Compact(s);
  }
  void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

 private:
  struct Slot {
    Id id;
    std::unique_ptr<Handler> handler;
    bool alive;
  };
  struct State {
    Id nextId = 0;
    std::vector<Slot> slots;
    std::size_t live = 0;
    int invoking = 0;
    bool dirty = false;
  };

  static bool RemoveFrom(State& s, Id id) {
    for (Slot& slot : s.slots) {
      if (slot.id == id && slot.alive) {
        slot.alive = false;
        --s.live;
        s.dirty = true;
        Compact(s);
        return true;
      }
    }
    return false;
  }
  // Drops removed slots once no invocation is walking the list.
  static void Compact(State& s) {
    if (s.invoking > 0 || !s.dirty) return;
    s.dirty = false;
    std::erase_if(s.slots, [](const Slot& slot) { return !slot.alive; });
  }

  std::shared_ptr<State> state_;
};

}  // namespace tarn::engine
