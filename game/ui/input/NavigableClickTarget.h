#pragma once

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// Makes a custom clickable object reachable by the controller navigation. The
// navigation arrives with gamepad and keyboard play; until then this does nothing.
class NavigableClickTarget {
 public:
  NavigableClickTarget() = delete;

  static void Ensure(engine::GameObject* object);
};

}  // namespace tarn
