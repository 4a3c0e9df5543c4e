#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarn::engine {

class Application;
class GameObject;
class Transform;
class Component;
class ObjectRegistry;
struct Collision;
class Collider;

enum class HideFlags : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
inline HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// The base of every engine object: scene objects, components and assets that need
// identity. Each object owns a slot in its application's registry; the slot's
// generation changes when the object dies, which is how handles notice. One made while
// no application is current has no slot and no instance id (0): handles to it read as
// empty.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }
  // Unique per application and never reused while the application lives.
  std::int64_t GetInstanceID() const { return instanceId_; }
  Application* application() const { return app_; }

 protected:
  explicit Object(std::string name = {});

 private:
  friend class ObjectRegistry;
  friend class World;
  template <class T>
  friend class Ref;
  std::string name_;
  HideFlags hideFlags_ = HideFlags::None;
  Application* app_ = nullptr;
  ObjectRegistry* registry_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  std::int64_t instanceId_ = 0;
};

// Slots of the live objects of one application.
class ObjectRegistry {
 public:
  void Add(Object& obj, Application* app);
  void Remove(Object& obj);
  bool IsAlive(std::uint32_t slot, std::uint32_t generation) const {
    return slot < generations_.size() && generations_[slot] == generation;
  }

 private:
  std::vector<std::uint32_t> generations_;
  std::vector<std::uint32_t> free_;
  std::int64_t nextInstanceId_ = 0;
};

// A handle to an object that may be destroyed: it reads as empty once its target is
// gone, and from the start for an object that belongs to no application. It must not
// outlive the application that owns the target.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}        // NOLINT(google-explicit-constructor)
  Ref(T* obj) { Assign(obj); }  // NOLINT(google-explicit-constructor)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {  // NOLINT(google-explicit-constructor)
    Assign(other.Get());
  }

  T* Get() const {
    if (ptr_ == nullptr || !registry_->IsAlive(slot_, generation_)) return nullptr;
    return ptr_;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { ptr_ = nullptr; }

 private:
  void Assign(T* obj) {
    if (obj == nullptr) return;
    const Object* o = obj;
    // An object already taken out of its registry (being destroyed) is gone.
    if (o->registry_ == nullptr) return;
    ptr_ = obj;
    registry_ = o->registry_;
    slot_ = o->slot_;
    generation_ = o->generation_;
  }
  T* ptr_ = nullptr;
  const ObjectRegistry* registry_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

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

class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  // keepWorldPose true keeps the world position, rotation and scale; false keeps
  // the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* Find(std::string_view childName) const;
  bool IsChildOf(const Transform* other) const;

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Invalidate();
  }
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    Invalidate();
  }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Invalidate();
  }
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& euler);

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& euler);
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;

  glm::mat4 localToWorldMatrix() const { return LocalToWorld(); }
  glm::mat4 worldToLocalMatrix() const { return WorldToLocal(); }
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  glm::vec3 TransformVector(const glm::vec3& v) const;
  glm::vec3 InverseTransformVector(const glm::vec3& v) const;

  void Translate(const glm::vec3& delta, bool relativeToSelf = true);
  void Rotate(const glm::vec3& eulerDegrees, bool relativeToSelf = true);
  void LookAt(const glm::vec3& worldPosition, const glm::vec3& worldUp = {0, 1, 0});

  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class GameObject;
  friend class World;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};

  // World values are computed on demand, by the same arithmetic as without a cache, and
  // kept until a local value of this transform or an ancestor changes or the parent does.
  // A cached value needs the parent's, so a transform with nothing cached has descendants
  // with nothing cached, which lets invalidation stop there.
  enum CacheBit : std::uint8_t {
    kMatrix = 1,
    kInverse = 2,
    kPosition = 4,
    kRotation = 8,
    kScale = 16,
  };
  void Invalidate() {
    if (cached_ != 0) InvalidateTree();
  }
  void InvalidateTree();
  const glm::mat4& LocalToWorld() const;
  const glm::mat4& WorldToLocal() const;
  mutable std::uint8_t cached_ = 0;
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable glm::vec3 position_{0.0f};
  mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 lossyScale_{1.0f};
};

// A scene handle: valid while its scene is loaded.
struct Scene {
  int handle = 0;
  bool IsValid() const;
  int buildIndex() const;
  std::string name() const;
  bool isLoaded() const { return IsValid(); }
  std::vector<GameObject*> GetRootGameObjects() const;
  bool operator==(const Scene& other) const { return handle == other.handle; }
};

class GameObject final : public Object {
 public:
  // Creates an active object at the root of the active scene of the current
  // application, which owns it.
  static GameObject* Create(std::string name = "New Game Object");
  static GameObject* Find(std::string_view name);  // active objects only

  ~GameObject() override;

  Transform* transform() const { return transform_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  Scene scene() const { return Scene{sceneHandle_}; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyPending_) return t;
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
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // The same into a caller's list (cleared first), so a caller that keeps the list
  // allocates nothing once it is large enough.
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyPending_) out.push_back(t);
  }
  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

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

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  int sceneHandle_ = 0;
};

// Lifetime of scene objects.
void Destroy(Object* obj, float delaySeconds = 0.0f);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(Object* obj);

namespace detail {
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
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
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
    for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
    const GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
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
