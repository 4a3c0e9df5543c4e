#pragma once

// Scene objects: their components, activity and lifetime, and the searches over
// every loaded scene.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ObjectBase.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace tarn::engine {

class GameObject final : public Object {
 public:
  // Creates an active object at the root of the active scene of the current
  // application, which owns it.
  static GameObject* Create(std::string name = "New Game Object");
  static GameObject* Find(std::string_view name);  // active objects only
  // Create followed by AddComponent<T>, for objects made and destroyed again and again
  // (one-shot sounds): once destroyed, such an object is kept out of every scene and
  // search, and the next call makes it new again instead of allocating. Handles to the
  // destroyed one read as empty, and its component is rebuilt from T's constructor (its
  // destructor runs then), so the caller sees an object as Create would make it.
  template <class T>
  static T* CreatePooled(std::string_view name);

  ~GameObject() override;

  Transform* transform() const { return transform_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  bool activeSelf() const { return activeSelf_; }
  // Reads a stored flag without walking the parents, so the searches can test it cheaply.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  Scene scene() const { return Scene{sceneHandle_}; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->typeNumber_ = detail::StateTypeId<T>() + 1;
    raw->contactCallbacks_ = detail::ContactCallbacksOf<T>();
    raw->frameCallbacks_ = detail::FrameCallbacksOf<T>();
    Attach(std::move(owned));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    // The first match in list order wins. A pending one is skipped, so a later component of the
    // same type can be returned.
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(*c); t != nullptr && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(*c); t != nullptr && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // The same into a caller's list (cleared first), so a caller that keeps the list
  // allocates nothing once it is large enough.
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& c : components_)
      if (auto* t = ComponentAs<T>(*c); t != nullptr && !c->destroyPending_) out.push_back(t);
  }
  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Unlike the typed queries, this still shows components pending destruction. It is the live
  // list, so a walk over it must not add or remove components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Sends a message to every component of this object and its active descendants
  // whose HandleMessage takes `method`.
  void BroadcastMessage(std::string_view method);
  void SendMessage(std::string_view method);

  bool IsDestroyPending() const { return destroyPending_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);
  static GameObject* ReusePooled(std::size_t typeNumber, std::string_view name, void (*renew)(Component&));

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  int sceneHandle_ = 0;
  std::size_t pooledType_ = 0;  // the pooled component's type number; 0 when not pooled
};

template <class T>
T* GameObject::CreatePooled(std::string_view name) {
  static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
  const std::size_t type = detail::StateTypeId<T>() + 1;
  void (*renew)(Component&) = [](Component& c) {
    T& old = static_cast<T&>(c);
    old.~T();
    new (&old) T();
    old.contactCallbacks_ = detail::ContactCallbacksOf<T>();
    old.frameCallbacks_ = detail::FrameCallbacksOf<T>();
  };
  if (GameObject* go = ReusePooled(type, name, renew)) return static_cast<T*>(go->components_[1].get());
  GameObject* go = Create(std::string(name));
  T* component = go->AddComponent<T>();
  go->pooledType_ = type;
  return component;
}

// Lifetime of scene objects.
void Destroy(Object* obj, float delaySeconds = 0.0f);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(Object* obj);

namespace detail {
// Returned by value, so a search walks a list of its own, though the pointers in it do not keep
// the objects alive.
std::vector<GameObject*> AllGameObjects();
}

// First component of type T in every loaded scene (creation order), optionally
// including inactive objects. Components whose Awake has not run are found too.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (GameObject* go : detail::AllGameObjects()) {
    if (go->IsDestroyPending() || (!includeInactive && !go->activeInHierarchy())) continue;
    if (T* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (GameObject* go : detail::AllGameObjects()) {
    if (go->IsDestroyPending() || (!includeInactive && !go->activeInHierarchy())) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

// ---- template definitions ----

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // An inactive object ends the search of its whole branch, since its children are not visited.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  // A child's branch is finished before its next sibling: with children B and D, and C under B,
  // the order is this object, B, C, D.
  for (Transform* child : transform_->children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children()) {
    // Each level builds its own list and copies its children's results into it, so a deep match is
    // copied once per level.
    for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  // Starts at this object, not its parent. An inactive object is passed over without ending the
  // climb, so an active parent above an inactive child is still found.
  for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
    const GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  // gameObject_ is used unchecked here and in the forwards below, so the component must already
  // belong to an object.
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace tarn::engine
