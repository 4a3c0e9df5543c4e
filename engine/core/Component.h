#pragma once

// Components: the parts of a scene object the engine calls. Their GetComponent
// family is defined with GameObject (engine/core/GameObject.h).

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ObjectBase.h"

namespace tarn::engine {

// The part of a scene object the engine calls. Every callback is optional.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The Behaviour flag: a disabled component gets no Start, Update, FixedUpdate or
  // LateUpdate; toggling it raises OnEnable/OnDisable while its object is active.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The per-type number of this component's own class plus one, set when it is added
  // to its object (0: not known, as for one made otherwise).
  std::size_t typeNumber() const { return typeNumber_; }
  // Which contact callbacks this component's class overrides (ContactCallback bits), set
  // with its type number: every one when not known. A class that keeps Component's empty
  // one would do nothing with the call, so the physics world need not make it.
  std::uint8_t contactCallbacks() const { return contactCallbacks_; }
  // Which of FixedUpdate, Update and LateUpdate this component's class overrides
  // (FrameCallback bits), set with its type number: every one when not known. The frame
  // passes walk only the components whose class has work in them.
  std::uint8_t frameCallbacks() const { return frameCallbacks_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool hasFocus) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionStay(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

  // Named messages (BroadcastMessage / SendMessage): return true when handled.
  virtual bool HandleMessage(std::string_view method) { return false; }

  // Whether the engine should call this component's per-frame callbacks at all
  // (the transform opts out; so may data-only components).
  virtual bool WantsFrameCallbacks() const { return true; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  std::size_t typeNumber_ = 0;
  std::uint8_t contactCallbacks_ = 0xff;
  std::uint8_t frameCallbacks_ = 0xff;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable raised and not yet matched by OnDisable
  bool queuedToStart_ = false;   // in the world's list of components due to start
  bool destroyPending_ = false;
  bool destroyed_ = false;  // callbacks done; memory is freed at the next safe point
};

// The contact callbacks, one bit each.
enum ContactCallback : std::uint8_t {
  kCollisionEnterCallback = 1u << 0,
  kCollisionStayCallback = 1u << 1,
  kCollisionExitCallback = 1u << 2,
  kTriggerEnterCallback = 1u << 3,
  kTriggerStayCallback = 1u << 4,
  kTriggerExitCallback = 1u << 5,
};

// The frame callbacks, one bit each.
enum FrameCallback : std::uint8_t {
  kFixedUpdateCallback = 1u << 0,
  kUpdateCallback = 1u << 1,
  kLateUpdateCallback = 1u << 2,
};

namespace detail {
// The frame callbacks T overrides, told as ContactCallbacksOf tells the contact ones.
template <class T>
constexpr std::uint8_t FrameCallbacksOf() {
  std::uint8_t bits = 0;
  if constexpr (!requires {
                  { &T::FixedUpdate } -> std::same_as<void (Component::*)()>;
                })
    bits |= kFixedUpdateCallback;
  if constexpr (!requires {
                  { &T::Update } -> std::same_as<void (Component::*)()>;
                })
    bits |= kUpdateCallback;
  if constexpr (!requires {
                  { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
                })
    bits |= kLateUpdateCallback;
  return bits;
}

// The callbacks T overrides: where T keeps Component's own, its address is a Component
// member. Anything that makes the address unclear (a hidden or overloaded name) counts as
// an override.
template <class T>
constexpr std::uint8_t ContactCallbacksOf() {
  std::uint8_t bits = 0;
  if constexpr (!requires {
                  { &T::OnCollisionEnter } -> std::same_as<void (Component::*)(const Collision&)>;
                })
    bits |= kCollisionEnterCallback;
  if constexpr (!requires {
                  { &T::OnCollisionStay } -> std::same_as<void (Component::*)(const Collision&)>;
                })
    bits |= kCollisionStayCallback;
  if constexpr (!requires {
                  { &T::OnCollisionExit } -> std::same_as<void (Component::*)(const Collision&)>;
                })
    bits |= kCollisionExitCallback;
  if constexpr (!requires {
                  { &T::OnTriggerEnter } -> std::same_as<void (Component::*)(Collider&)>;
                })
    bits |= kTriggerEnterCallback;
  if constexpr (!requires {
                  { &T::OnTriggerStay } -> std::same_as<void (Component::*)(Collider&)>;
                })
    bits |= kTriggerStayCallback;
  if constexpr (!requires {
                  { &T::OnTriggerExit } -> std::same_as<void (Component::*)(Collider&)>;
                })
    bits |= kTriggerExitCallback;
  return bits;
}

constexpr std::size_t kCastTableSize = 2048;
// What a component of one class is as a T, by the class's number: 0 not yet known, 1 not
// a T, else 2 plus four times the T's offset from the component. These are facts about
// the program's classes, the same for every application, so they are kept once per
// process; a writer writes one whole value and two writers write the same one.
template <class T>
std::atomic<std::ptrdiff_t>& CastEntry(std::size_t typeNumber) {
  static std::array<std::atomic<std::ptrdiff_t>, kCastTableSize> table{};
  return table[typeNumber];
}
}  // namespace detail

// dynamic_cast<T*> of a component, by its class's number: a final class is one compare,
// any other (an interface, a base) is found once per class and then read from a table.
// Every walk over an object's components asks this, many times a frame.
template <class T>
T* ComponentAs(Component& c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return &c;
  } else {
    const std::size_t n = c.typeNumber();
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
      if (n != 0) return n == detail::StateTypeId<T>() + 1 ? static_cast<T*>(&c) : nullptr;
      return dynamic_cast<T*>(&c);
    } else {
      if (n == 0 || n >= detail::kCastTableSize) return dynamic_cast<T*>(&c);
      std::atomic<std::ptrdiff_t>& entry = detail::CastEntry<std::remove_cv_t<T>>(n);
      auto* bytes = reinterpret_cast<unsigned char*>(&c);
      const std::ptrdiff_t known = entry.load(std::memory_order_relaxed);
      if (known == 1) return nullptr;
      if (known != 0) return reinterpret_cast<T*>(bytes + (known - 2) / 4);
      T* cast = dynamic_cast<T*>(&c);
      entry.store(cast == nullptr ? 1 : 2 + 4 * (reinterpret_cast<unsigned char*>(cast) - bytes),
                  std::memory_order_relaxed);
      return cast;
    }
  }
}
template <class T>
const T* ComponentAs(const Component& c) {
  return ComponentAs<T>(const_cast<Component&>(c));
}

}  // namespace tarn::engine
