#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {

// How a position along a path is measured.
enum class PathPositionUnits {
  PathUnits,   // waypoint index: 1.5 is half way between the second and third waypoint
  Distance,    // metres along the path from its start
  Normalized,  // 0 at the start, 1 at the end
};

// A smooth track through waypoints placed in the object's local space: a
// Catmull-Rom curve passing through every waypoint, closed when looped.
class DollyPath : public Component {
 public:
  struct Waypoint {
    glm::vec3 position{0.0F};  // local to the path's object
    float roll = 0.0F;         // degrees about the track's direction
  };

  std::vector<Waypoint> m_Waypoints;
  bool m_Looped = false;
  int m_Resolution = 20;  // samples per segment when measuring distances

  // The valid range in path units.
  float MinPos() const { return 0.0F; }
  float MaxPos() const;
  // A position brought into range: wrapped when looped, clamped otherwise.
  float StandardizePos(float pathUnits) const;

  glm::vec3 EvaluatePosition(float pathUnits) const;     // world
  glm::vec3 EvaluateTangent(float pathUnits) const;      // world, not normalised
  glm::quat EvaluateOrientation(float pathUnits) const;  // world: +Z along the track, rolled

  float PathLength() const;
  float ToPathUnits(float position, PathPositionUnits units) const;
  float FromPathUnits(float pathUnits, PathPositionUnits units) const;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  glm::vec3 LocalPosition(float pathUnits) const;
  glm::vec3 LocalTangent(float pathUnits) const;
  // Segment index and the fraction within it for a standardised position.
  void Locate(float pathUnits, int& segment, float& t) const;
  const Waypoint& At(int index) const;
  // Cumulative length at each sample, m_Resolution samples per segment.
  std::vector<float> Distances() const;
};

}  // namespace tarn::engine
