#pragma once

// Engine objects and the registry that tells a live one from a dead one.

#include <cstddef>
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

namespace detail {
// A small number per type, the same in every application of the process: what state
// and components are looked up by. They are looked up many times a frame, and a type's
// name would cost a hash or a string compare each time.
std::size_t NewStateTypeId() noexcept;
template <class T>
std::size_t StateTypeId() noexcept {
  static const std::size_t id = NewStateTypeId();
  return id;
}
}  // namespace detail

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

}  // namespace tarn::engine
