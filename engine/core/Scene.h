#pragma once

// Loaded scenes as the game sees them.

#include <string>
#include <vector>

namespace tarn::engine {

class GameObject;

// A scene handle: valid while its scene is loaded.
struct Scene {
  int handle = 0;
  bool IsValid() const;
  int buildIndex() const;
  std::string name() const;
  bool isLoaded() const { return IsValid(); }
  std::vector<GameObject*> GetRootGameObjects() const;
  bool operator==(const Scene& other) const { return handle == other.handle; }
};

}  // namespace tarn::engine
