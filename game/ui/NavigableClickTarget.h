#pragma once

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// Makes a custom clickable object reachable by the controller navigation.
// pending: gamepad and keyboard play, which brings the navigation; until then this does nothing
class NavigableClickTarget {
 public:
  NavigableClickTarget() = delete;

  static void Ensure(engine::GameObject* object);
};

}  // namespace tarn
