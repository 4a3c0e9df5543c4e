#pragma once

// Searches over every loaded scene that allocate nothing: GameObject.h's FindObjectOfType
// and FindObjectsOfType walk a new list of the objects each call, which a search made
// again and again (a frame's, a held key's, a cache asked while its object is absent)
// pays every time.

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tarn::engine {

// What FindObjectOfType<T>(includeInactive) returns, without its list of the objects.
template <class T>
T* FirstObjectOfType(bool includeInactive = false) {
  // Nothing below runs a callback, so the objects' list cannot change while walked; a
  // destroyed object is destroy-pending too.
  for (const auto& owned : Application::Require().world().objects()) {
    const GameObject& go = *owned;
    if (go.IsDestroyPending() || (!includeInactive && !go.activeInHierarchy())) continue;
    if (T* t = go.GetComponent<T>()) return t;
  }
  return nullptr;
}

// FindObjectsOfType kept by its caller: once its lists are large enough, it allocates
// nothing.
template <class T>
class ObjectsOfType {
 public:
  // What FindObjectsOfType<T>(includeInactive) returns, in its order; the list is valid
  // until the next Find.
  const std::vector<T*>& Find(bool includeInactive = false) {
    found_.clear();
    for (const auto& owned : Application::Require().world().objects()) {
      const GameObject& go = *owned;
      if (go.IsDestroyPending() || (!includeInactive && !go.activeInHierarchy())) continue;
      if (go.GetComponent<T>() == nullptr) continue;
      go.GetComponents<T>(ofOne_);
      found_.insert(found_.end(), ofOne_.begin(), ofOne_.end());
    }
    return found_;
  }

 private:
  std::vector<T*> found_;
  std::vector<T*> ofOne_;  // one object's
};

}  // namespace tarn::engine
