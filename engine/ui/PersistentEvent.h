#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine::ui {

enum class PersistentCallState { Off = 0, EditorAndRuntime = 1, RuntimeOnly = 2 };

// The fixed argument an authored listener passes, when it passes one.
using PersistentArgument = std::variant<std::monostate, int, float, std::string, bool, Ref<Object>>;

// An authored listener: which object and which method by name. Kept as data, since
// some code reads the method names (which button pauses, which one is an ad).
struct PersistentCall {
  Ref<Object> target;
  std::string methodName;
  PersistentCallState callState = PersistentCallState::RuntimeOnly;
  PersistentArgument argument;
};

namespace detail {
// Delivers an authored call by name: to the component itself, or to every component
// of an object.
void SendPersistentMessage(Object& target, std::string_view method);
}  // namespace detail

// An interface event: authored (persistent) listeners first, in their order, then
// run-time listeners in the order they were added. Invoking runs a snapshot, so a
// listener may add or remove listeners (itself included) while it runs.
template <class... Args>
class PersistentEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint64_t;

  PersistentEvent() : state_(std::make_shared<State>()) {}
  PersistentEvent(const PersistentEvent&) = delete;
  PersistentEvent& operator=(const PersistentEvent&) = delete;
  PersistentEvent(PersistentEvent&&) noexcept = default;
  PersistentEvent& operator=(PersistentEvent&&) noexcept = default;

  // ---- run-time listeners ----
  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++state_->nextId;
    state_->runtime.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  bool RemoveListener(ListenerId id) {
    auto& list = state_->runtime;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->id == id) {
        list.erase(it);
        return true;
      }
    }
    return false;
  }
  // Run-time listeners only; authored ones stay.
  void RemoveAllListeners() { state_->runtime.clear(); }
  std::size_t runtimeListenerCount() const { return state_->runtime.size(); }

  // ---- authored listeners ----
  // Without `call` the method is delivered by name (HandleMessage); with it, `call`
  // runs instead and receives the event's arguments.
  // The name and the argument are sinks, moved into the listener; the check misreads the
  // moves inside this template.
  // NOLINTBEGIN(performance-unnecessary-value-param)
  int AddPersistentListener(Object* target, std::string methodName, Listener call = {},
                            PersistentArgument argument = {}) {
    // NOLINTEND(performance-unnecessary-value-param)
    Persistent p;
    p.info.target = target;
    p.info.methodName = std::move(methodName);
    p.info.argument = std::move(argument);
    p.call = std::move(call);
    state_->persistent.push_back(std::make_shared<Persistent>(std::move(p)));
    return static_cast<int>(state_->persistent.size()) - 1;
  }
  void RemovePersistentListener(int index) {
    auto& list = state_->persistent;
    list.erase(list.begin() + CheckIndex(index));
  }
  int GetPersistentEventCount() const { return static_cast<int>(state_->persistent.size()); }
  Object* GetPersistentTarget(int index) const {
    return state_->persistent[CheckIndex(index)]->info.target.Get();
  }
  const std::string& GetPersistentMethodName(int index) const {
    return state_->persistent[CheckIndex(index)]->info.methodName;
  }
  PersistentCallState GetPersistentListenerState(int index) const {
    return state_->persistent[CheckIndex(index)]->info.callState;
  }
  void SetPersistentListenerState(int index, PersistentCallState callState) {
    state_->persistent[CheckIndex(index)]->info.callState = callState;
  }
  const PersistentCall& GetPersistentCall(int index) const {
    return state_->persistent[CheckIndex(index)]->info;
  }

  // Authored calls whose target is gone, or that are switched off, are skipped.
  void Invoke(Args... args) const {
    const auto persistent = state_->persistent;
    for (const auto& p : persistent) {
      if (p->info.callState == PersistentCallState::Off) continue;
      Object* target = p->info.target.Get();
      if (target == nullptr) continue;
      if (p->call) {
        p->call(args...);
      } else {
        detail::SendPersistentMessage(*target, p->info.methodName);
      }
    }
    if (state_->runtime.empty()) return;
    const auto snapshot = state_->runtime;
    for (const auto& slot : snapshot) {
      if (!Contains(slot.id)) continue;
      (*slot.listener)(args...);
    }
  }

 private:
  struct Persistent {
    PersistentCall info;
    Listener call;
  };
  struct Slot {
    ListenerId id;
    std::shared_ptr<Listener> listener;
  };
  struct State {
    ListenerId nextId = 0;
    std::vector<std::shared_ptr<Persistent>> persistent;
    std::vector<Slot> runtime;
  };

  std::size_t CheckIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(state_->persistent.size()))
      throw std::out_of_range("no authored listener at index " + std::to_string(index));
    return static_cast<std::size_t>(index);
  }
  bool Contains(ListenerId id) const {
    for (const Slot& s : state_->runtime)
      if (s.id == id) return true;
    return false;
  }

  std::shared_ptr<State> state_;
};

}  // namespace tarn::engine::ui
