#pragma once

// Searches that allocate nothing, over every loaded scene or under one object:
// GameObject.h's FindObjectOfType, FindObjectsOfType and GetComponentsInChildren build a
// new list each call, which a search made again and again (a frame's, a held key's, a
// cache asked while its object is absent, a pooled car's) pays every time.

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

// GetComponentsInChildren<T>(includeInactive)'s walk (depth first, each object's
// components before its children's) calling `fn` on each, without a list of its own:
// `scratch`, kept by the caller, holds one object's components at a time.
template <class T, class Fn>
void ForEachComponentInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& scratch,
                                Fn&& fn) {
  if (!includeInactive && !go.activeInHierarchy()) return;
  go.GetComponents(scratch);
  for (T* t : scratch) fn(*t);
  for (const Transform* child : go.transform()->children())
    ForEachComponentInChildren(*child->gameObject(), includeInactive, scratch, fn);
}

}  // namespace tarn::engine
