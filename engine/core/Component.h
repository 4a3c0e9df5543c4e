#pragma once

// Components: the parts of a scene object the engine calls. Their GetComponent
// family is defined with GameObject (engine/core/GameObject.h).

#include <string>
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
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable raised and not yet matched by OnDisable
  bool queuedToStart_ = false;   // in the world's list of components due to start
  bool destroyPending_ = false;
  bool destroyed_ = false;  // callbacks done; memory is freed at the next safe point
};

}  // namespace tarn::engine
