#pragma once

#include <glm/glm.hpp>
#include <string>

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// The in-world ad objects a map's builder places: billboards (banner placements), a
// video screen, and the scene's click filter.
class GadsmeSceneObjects {
 public:
  GadsmeSceneObjects() = delete;

  // A board of `size` (m) facing back along the road, with its placement and the
  // no-ads switch that hides it.
  static engine::GameObject* AddBillboard(engine::GameObject* parent, const std::string& placementId,
                                          glm::vec3 localPosition, glm::vec2 size, bool video);
  static void AddHolder(engine::GameObject* scene);
};

}  // namespace tarn
