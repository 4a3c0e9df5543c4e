/*
 * Rebuilds a list of occlusion areas and resizes what is in it; ChangeSize never searches for
 * areas itself.
 */
#include "game/scene/world/ChangeOcclusionParams.h"

#include "engine/render/Effects.h"

namespace tarn {

void ChangeOcclusionParams::CollectAreas() {
  occlusionAreas.clear();
  for (engine::OcclusionArea* area : GetComponentsInChildren<engine::OcclusionArea>(true))
    occlusionAreas.emplace_back(area);
}

void ChangeOcclusionParams::ChangeSize() {
  for (const auto& stored : occlusionAreas) {
    engine::OcclusionArea* area = stored.Get();
    if (area == nullptr) continue;
    const glm::vec3 size = area->size();
    // With only _changeY set and Y at 6, an area of 10 x 3 x 8 becomes 10 x 6 x 8.
    area->SetSize({_changeX ? X : size.x, _changeY ? Y : size.y, _changeZ ? Z : size.z});
  }
}

}  // namespace tarn
