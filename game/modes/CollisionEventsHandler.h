#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace tarn {

// Hands the contacts of its object to listeners by the kind of component the other side
// carries: on the touched collider's object or, with CheckAttachedRigidbody, on its body's.
// Listeners of one kind run in the order they were added; the calls of one contact are
// queued first, so a listener removed during a dispatch still gets that contact.
class CollisionEventsHandler : public engine::Component {
 public:
  using CollisionDelegate = std::function<void(CollisionEventsHandler& handler, engine::Component& other,
                                               const engine::Collision& contact)>;
  using ListenerId = std::uint64_t;

  bool _checkAttachedRigidbody = false;

  bool CheckAttachedRigidbody() const { return _checkAttachedRigidbody; }
  void CheckAttachedRigidbody(bool value) { _checkAttachedRigidbody = value; }
  bool IsDebugEnabled() const { return _debug; }
  void IsDebugEnabled(bool value) { _debug = value; }
  void EnableDebug() { _debug = true; }
  void DisableDebug() { _debug = false; }

  template <class T>
  ListenerId AddListenerToEnter(const CollisionDelegate& action) {
    return Add(_onEnter, typeid(T), &FindOn<T>, action);
  }
  template <class T>
  ListenerId AddListenerToExit(const CollisionDelegate& action) {
    return Add(_onExit, typeid(T), &FindOn<T>, action);
  }
  template <class T>
  void RemoveListenerFromEnter(ListenerId id) {
    Remove(_onEnter, typeid(T), id);
  }
  template <class T>
  void RemoveListenerFromExit(ListenerId id) {
    Remove(_onExit, typeid(T), id);
  }

  void OnCollisionEnter(const engine::Collision& collision) override {
    Dispatch(_onEnter, collision, "OnCollisionEnter");
  }
  void OnCollisionExit(const engine::Collision& collision) override {
    Dispatch(_onExit, collision, "OnCollisionExit");
  }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  using Finder = engine::Component* (*)(engine::GameObject&);
  struct Listener {
    ListenerId id = 0;
    std::shared_ptr<CollisionDelegate> action;
  };
  struct Entry {
    std::type_index type;
    Finder find;
    std::vector<Listener> listeners;
  };

  template <class T>
  static engine::Component* FindOn(engine::GameObject& object) {
    return object.GetComponent<T>();
  }

  ListenerId Add(std::vector<Entry>& map, std::type_index type, Finder find, const CollisionDelegate& action);
  static void Remove(std::vector<Entry>& map, std::type_index type, ListenerId id);
  void Dispatch(const std::vector<Entry>& map, const engine::Collision& collision, const char* phase);

  std::vector<Entry> _onEnter, _onExit;  // in the order the kinds were first added
  bool _debug = false;
  ListenerId _nextId = 0;
};

}  // namespace tarn
