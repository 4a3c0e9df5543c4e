#pragma once

#include <mutex>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace tarn {

// Scene singleton base of the component set's scene-wide helpers. T names its object
// through `static constexpr const char* TypeName`.
//
// Instance(): the cached instance; else the first one in the loaded scenes; else a new
// object named after the type with the component added. The cache is a handle, so a
// destroyed instance (its scene unloaded) is looked up or made again.
template <class T>
class Kestro_Singleton : public engine::Component {
 public:
  static T* Instance() {
    State& state = engine::Statics<State>();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (T* cached = state.instance.Get()) return cached;
    T* found = engine::FindObjectOfType<T>(true);
    if (found == nullptr) {
      engine::GameObject* go = engine::GameObject::Create(T::TypeName);
      found = go->AddComponent<T>();
    }
    state.instance = found;
    return found;
  }

  // The instance if one is cached or in the scenes, without making one.
  static T* Existing() {
    State& state = engine::Statics<State>();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (T* cached = state.instance.Get()) return cached;
    T* found = engine::FindObjectOfType<T>(true);
    if (found != nullptr) state.instance = found;
    return found;
  }

 private:
  struct State {
    // Recursive: a new instance's Awake may ask for Instance() again.
    std::recursive_mutex lock;
    engine::Ref<T> instance;
  };
};

}  // namespace tarn
