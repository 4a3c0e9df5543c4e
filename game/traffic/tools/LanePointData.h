#pragma once

#include <glm/glm.hpp>

namespace tarn {

// One place where a lane's offset curve folds over: the sample taken at one distance
// projects back onto the path at another.
struct LanePointData {
  float ActualDistance = 0.0f;      // m along the path where the sample was taken
  float SampledDistance = 0.0f;     // m along the path the lane point projects to
  glm::vec3 ActualPosition{0.0f};   // the lane point, in the path's space
  glm::vec3 SampledPosition{0.0f};  // the path's point at SampledDistance
  bool operator==(const LanePointData&) const = default;
};

}  // namespace tarn
