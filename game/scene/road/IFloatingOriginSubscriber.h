#pragma once

#include <glm/glm.hpp>

namespace tarn {

// An object the floating origin moves when it re-centres the world.
class IFloatingOriginSubscriber {
 public:
  virtual ~IFloatingOriginSubscriber() = default;
  virtual void OnShift(const glm::vec3& offset, bool isNetworkShift) = 0;
};

}  // namespace tarn
