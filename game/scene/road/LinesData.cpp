/*
 * Looks up a lane marker's world position at the moment of the call.
 */
#include "game/scene/road/LinesData.h"

namespace tarn {

glm::vec3 LinesData::Origin() const { return transform()->position(); }

}  // namespace tarn
