/*
 * Gives each engine object its identity and passes scene operations on to the world of an
 * application. An object made while an application is current gets a registry slot, a generation
 * and an instance id, and its destructor gives the slot back. Component and GameObject methods
 * answer simple queries from their own fields, while changes to activity, attachment and lifetime
 * go through World. Creation, pooling and searches require a current application; the free
 * lifetime functions ignore null objects and those without an application.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/World.h"

namespace tarn::engine {

// ---- Object and its registry ----

Object::Object(std::string name) : name_(std::move(name)) {
  if (Application* app = Application::Current()) app->registry().Add(*this, app);
}

// The pointer is null when no application was current at construction or when Remove has already
// run.
Object::~Object() {
  if (registry_ != nullptr) registry_->Remove(*this);
}

// A freed slot is taken before the table grows, and it keeps the generation that Remove raised. If
// slot 3 dies at generation 0, its next owner gets slot 3 at generation 1, so IsAlive(3, 0) stays
// false. Ids are incremented before use, so the first is 1 and 0 still means unregistered.
void ObjectRegistry::Add(Object& obj, Application* app) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(0);
  }
  obj.app_ = app;
  obj.registry_ = this;
  obj.slot_ = slot;
  obj.generation_ = generations_[slot];
  obj.instanceId_ = ++nextInstanceId_;
}

void ObjectRegistry::Remove(Object& obj) {
  // Only the slot's current owner may free it; a second push of the same slot would let two live
  // objects share it.
  if (obj.slot_ < generations_.size() && generations_[obj.slot_] == obj.generation_) {
    ++generations_[obj.slot_];
    free_.push_back(obj.slot_);
  }
  obj.registry_ = nullptr;
}

// ---- Component ----

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Before attachment there is no world to tell, so only the flag is stored.
  if (gameObject_ == nullptr || application() == nullptr) {
    enabled_ = enabled;
    return;
  }
  application()->world().SetEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy() && !destroyPending_;
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : Object(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  return Application::Require().world().CreateGameObject(std::move(name));
}

GameObject* GameObject::ReusePooled(std::size_t typeNumber, std::string_view name,
                                    void (*renew)(Component&)) {
  return Application::Require().world().ReusePooled(typeNumber, name, renew);
}

GameObject* GameObject::Find(std::string_view name) {
  for (GameObject* go : detail::AllGameObjects())
    if (go->activeInHierarchy() && !go->IsDestroyPending() && go->name() == name) return go;
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Application* app = application();
  // On this throw the component is destroyed with the parameter that owns it.
  if (app == nullptr) throw std::logic_error("GameObject has no application");
  app->world().Attach(*this, std::move(component));
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  application()->world().SetActive(*this, active);
}

void GameObject::BroadcastMessage(std::string_view method) {
  application()->world().DeliverMessage(*this, method, true);
}

void GameObject::SendMessage(std::string_view method) {
  application()->world().DeliverMessage(*this, method, false);
}

// ---- lifetime ----

void Destroy(Object* obj, float delaySeconds) {
  if (obj == nullptr || obj->application() == nullptr) return;
  obj->application()->world().Destroy(*obj, delaySeconds);
}

void DestroyImmediate(Object* obj) {
  if (obj == nullptr || obj->application() == nullptr) return;
  obj->application()->world().DestroyImmediate(*obj);
}

void DontDestroyOnLoad(Object* obj) {
  if (obj == nullptr || obj->application() == nullptr) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (go == nullptr) {
    // A component stands for the object that holds it; any other kind of object leaves `go` null
    // and is ignored.
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  }
  if (go != nullptr) obj->application()->world().DontDestroyOnLoad(*go);
}

namespace detail {
std::vector<GameObject*> AllGameObjects() { return Application::Require().world().AllGameObjects(); }
}  // namespace detail

}  // namespace tarn::engine
