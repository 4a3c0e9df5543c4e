#pragma once

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// Makes a custom clickable object (one with its own click handler and no selectable
// control) reachable by the controller navigation: it gets a plain selectable with no
// visual transition, so the navigation can focus it and its click reaches the object.
class NavigableClickTarget {
 public:
  NavigableClickTarget() = delete;

  static void Ensure(engine::GameObject* object);
};

}  // namespace tarn
