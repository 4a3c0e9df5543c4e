#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace tarn::engine::ui {

// dynamic_cast to a final class, by one compare of the per-type number: for walks over
// components that run every frame.
template <class T>
T* AsFinal(Component& c) {
  static_assert(std::is_final_v<T>);
  return ComponentAs<T>(c);
}
template <class T>
const T* AsFinal(const Component& c) {
  static_assert(std::is_final_v<T>);
  return ComponentAs<T>(c);
}

// What GetComponent<T> said about one object, kept between calls. GetComponent walks
// every component through dynamic_cast, and the interface asks the same few questions
// (the parent's rectangle, this object's canvas) many times a frame. A kept answer is
// trusted only while it must still be GetComponent's:
// - a component found, while it is active and enabled (so not waiting to be destroyed;
//   components are appended, so none can come before it);
// - "none", while the object is the same one with the same components as then: as
//   many, and the same last one (a component that went and another that came since
//   leave the count as it was, but not the last one's id, which is never reused).
// Anything else asks GetComponent again.
template <class T>
class ComponentCache {
 public:
  T* Get(const GameObject* go) const {
    if (go != nullptr && object_.Get() == go) {
      if (T* found = found_.Get()) {
        if (found->isActiveAndEnabled()) return found;
      } else if (!hadFound_ && go->components().size() == count_ && LastId(*go) == lastId_) {
        return nullptr;
      }
    }
    return Look(go);
  }
  // Asks again on the next Get.
  void Forget() { object_.Reset(); }

 private:
  T* Look(const GameObject* go) const {
    T* found = go != nullptr ? go->GetComponent<T>() : nullptr;
    object_ = const_cast<GameObject*>(go);
    found_ = found;
    hadFound_ = found != nullptr;
    count_ = go != nullptr ? go->components().size() : 0;
    lastId_ = go != nullptr ? LastId(*go) : 0;
    return found;
  }
  static std::int64_t LastId(const GameObject& go) {
    const auto& all = go.components();
    return all.empty() ? 0 : all.back()->GetInstanceID();
  }

  mutable Ref<GameObject> object_;
  mutable Ref<T> found_;
  mutable bool hadFound_ = false;
  mutable std::size_t count_ = 0;
  mutable std::int64_t lastId_ = 0;
};

}  // namespace tarn::engine::ui
