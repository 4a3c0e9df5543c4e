#pragma once

// Handles that notice when their object dies.

#include <cstdint>
#include <type_traits>

#include "engine/core/ObjectBase.h"

namespace tarn::engine {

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

}  // namespace tarn::engine
