/*
 * Stateless helpers for scene objects: copying light-map placement between renderers, finding the
 * centre of an object tree, measuring a signed turn and testing a box. The two tree versions of
 * AlignLightmaps share Align, where an empty mask lets every renderer through; the version taking
 * pairs skips that matching and copies directly.
 */
#include "game/scene/world/Tarn_TemplateUtilities.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/math/Math.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

namespace tarn {

namespace {

// The index picks the light map and the scale-offset picks the region in it, so one without the
// other would show the wrong patch.
void CopyLightmap(const engine::Renderer& from, engine::Renderer& to) {
  to.SetLightmapIndex(from.lightmapIndex());
  to.SetLightmapScaleOffset(from.lightmapScaleOffset());
}

void Align(engine::GameObject* source, engine::GameObject* target, std::optional<engine::LayerMask> mask) {
  if (source == nullptr || target == nullptr) {
    engine::Debug::LogWarning("[Tarn_SetLightmapsManually] No source or target object");
    return;
  }
  const auto from = source->GetComponentsInChildren<engine::Renderer>(true);
  const auto to = target->GetComponentsInChildren<engine::Renderer>(true);
  if (from.size() != to.size())
    engine::Debug::LogWarning("[Tarn_SetLightmapsManually] " + std::to_string(from.size()) + " source and " +
                              std::to_string(to.size()) + " target renderers: the extra ones are left alone");
  // Renderers are paired by search order alone, so both trees need the same layout. With 3 source
  // and 5 target renderers, targets 3 and 4 stay as they are. A renderer the mask rejects still
  // uses up its index, which keeps the later pairs aligned.
  for (std::size_t i = 0; i < to.size() && i < from.size(); ++i) {
    if (mask && !mask->Contains(to[i]->gameObject()->layer())) continue;
    CopyLightmap(*from[i], *to[i]);
  }
}

}  // namespace

void Tarn_SetLightmapsManually::AlignLightmaps(engine::GameObject* source, engine::GameObject* target) {
  Align(source, target, std::nullopt);
}

void Tarn_SetLightmapsManually::AlignLightmaps(engine::GameObject* source, engine::GameObject* target,
                                               engine::LayerMask mask) {
  Align(source, target, mask);
}

void Tarn_SetLightmapsManually::AlignLightmaps(
    const std::vector<std::pair<engine::Renderer*, engine::Renderer*>>& pairs) {
  for (const auto& [from, to] : pairs) {
    // A pair with either side null is skipped without a log entry.
    if (from == nullptr || to == nullptr) continue;
    engine::Debug::Log("from " + from->gameObject()->name() + " to " + to->gameObject()->name());
    CopyLightmap(*from, *to);
  }
}

glm::vec3 Tarn_GetBounds::GetBoundsCenter(const engine::GameObject* object) {
  if (object == nullptr) return glm::vec3(0.0f);
  // Left empty until the first renderer, because growing a default box would pull the origin into
  // the result.
  std::optional<engine::Bounds> all;
  for (const engine::Renderer* renderer : object->GetComponentsInChildren<engine::Renderer>(true)) {
    // A trail's box covers the path it has drawn, which would drag the centre away from the
    // object.
    if (dynamic_cast<const engine::TrailRenderer*>(renderer) != nullptr) continue;
    if (all)
      all->Encapsulate(renderer->bounds());
    else
      all = renderer->bounds();
  }
  return all ? all->center : glm::vec3(0.0f);
}

float Tarn_CalculateAngle::CalculateAngle(const glm::quat& a, const glm::quat& b) {
  auto yaw = [](const glm::quat& q) {
    const glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(forward.x, forward.z));
  };
  // Repeat brings the difference into one turn and the next line picks the shorter way round: yaws
  // of 170 and -170 differ by -340, which becomes 20.
  float angle = engine::Repeat(yaw(b) - yaw(a), 360.0f);
  if (angle > 180.0f) angle -= 360.0f;
  return angle;
}

bool Tarn_BoundsExtension::ContainBounds(const engine::Transform& transform, const engine::Bounds& bounds,
                                         const engine::Bounds& target) {
  // Only one point is tested, so a target that reaches outside the box on its far side can still
  // pass.
  return bounds.Contains(target.ClosestPoint(transform.position()));
}

}  // namespace tarn
