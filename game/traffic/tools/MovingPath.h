#pragma once

// A development walker for roads that follow a path: it walks the road's path and
// logs every place where a lane of the layout, set sideways from the path, projects
// back onto the path at a different distance than the walker's own. Idle until
// StartTest; it stops by itself at the end of the path or with StopTest. Nothing in
// the game starts it (the editor would bind the two calls).

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/path/VertexPath.h"
#include "game/traffic/tools/RoadLayout.h"

namespace tarn {

class MovingPath final : public engine::Component {
 public:
  struct PathPoint {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
  };

  // The road's sampled path (a RoadPath's); it must outlive the walk.
  const engine::VertexPath* pathCreator = nullptr;
  std::shared_ptr<const RoadLayout> roadLayout;
  float deltaDistance = 0.0f;     // m walked per frame
  int subSteps = 10;              // sub-steps per frame
  int resolution = 0;             // the closest-point search's resolution (0: full)
  float maxErrorDistance = 0.0f;  // m along the path a lane point may project away
  bool pause = true;
  float distanceOnPath = 0.0f;  // m
  PathPoint currentPoint;

  void StartTest();
  void StopTest();

  void Update() override;

 private:
  PathPoint PointAt(float distance) const;
};

}  // namespace tarn
