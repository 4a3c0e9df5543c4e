/*
 * Fetches the stance limits through the engine's resource loader, by default from `ResourcePath`.
 */
#include "game/tuning/parts/StanceLimits.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::shared_ptr<StanceLimits> StanceLimits::Load(std::string_view path) {
  return engine::Resources::Load<StanceLimits>(path);
}

}  // namespace tarn
