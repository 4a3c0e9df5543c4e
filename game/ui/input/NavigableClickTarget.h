#pragma once

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// Makes a custom clickable object reachable by the controller navigation; this does nothing.
// pending: gamepad and keyboard play, which brings the navigation
class NavigableClickTarget {
 public:
  NavigableClickTarget() = delete;

  static void Ensure(engine::GameObject* object);
};

}  // namespace tarn
