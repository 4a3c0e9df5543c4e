#pragma once

// A car's soft shadow: a quad the scene's BlobShadowSystem lays on the ground under
// the car every frame. The component only describes the quad and keeps the ground the
// system found; it registers with the system while enabled and does no frame work.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"

namespace tarn::engine {
class Collider;
}  // namespace tarn::engine

namespace tarn {

class CarBlobShadow : public engine::Component {
 public:
  // What the car's template authors.
  struct Settings {
    glm::vec2 size{2.2F, 4.47F};    // m: width across the car, length along it
    glm::vec3 localOffset{0.0F};    // anchor point in the car's local space
    float opacity = 1.0F;           // base opacity
    bool alignToGround = true;      // find the ground by raycast; else lie at the anchor
    bool alignToNormal = true;      // tilt to the ground normal (or the car's up) instead of world up
    float fadeStartHeight = 0.6F;   // m above the ground where fading starts
    float fadeEndHeight = 3.0F;     // m where the shadow is gone
    float growAtMaxHeight = 1.35F;  // size factor reached at fadeEndHeight
    TARN_FIELDS(size, localOffset, opacity, alignToGround, alignToNormal, fadeStartHeight, fadeEndHeight,
                growAtMaxHeight)
    bool operator==(const Settings&) const = default;
  };
  Settings settings;

  static constexpr float BodyMargin = 0.4F;  // m the shadow reaches past the body, across and along
  // The shadow a car template gets: its body's width and length plus the margin.
  static CarBlobShadow* AddTo(engine::GameObject* car, const glm::vec3& bodySize);

  const glm::vec2& Size() const { return settings.size; }
  const glm::vec3& LocalOffset() const { return settings.localOffset; }
  float Opacity() const { return settings.opacity; }
  bool AlignToGround() const { return settings.alignToGround; }
  bool AlignToNormal() const { return settings.alignToNormal; }
  float FadeStartHeight() const { return settings.fadeStartHeight; }
  float FadeEndHeight() const { return settings.fadeEndHeight; }
  float GrowAtMaxHeight() const { return settings.growAtMaxHeight; }
  const glm::vec3& GroundPoint() const { return groundPoint_; }
  const glm::vec3& GroundNormal() const { return groundNormal_; }
  bool HasGround() const { return hasGround_; }
  // Every collider under the car's root, inactive ones included: rays that meet them
  // have hit the car, not the ground.
  const std::vector<std::int64_t>& OwnColliderIds() const { return ownColliderIds_; }

  // localOffset carried by the car's transform, in world space.
  glm::vec3 AnchorPosition() const;

  void SetOpacity(float value) { settings.opacity = value; }
  void SetGround(const glm::vec3& point, const glm::vec3& normal, bool hit) {
    groundPoint_ = point;
    groundNormal_ = normal;
    hasGround_ = hit;
  }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void RefreshOwnColliders();

  glm::vec3 groundPoint_{0.0F};
  glm::vec3 groundNormal_{0.0F, 1.0F, 0.0F};
  bool hasGround_ = false;
  std::vector<std::int64_t> ownColliderIds_;
  std::vector<engine::Collider*> colliderScratch_;  // one object's colliders while the ids are gathered
};

}  // namespace tarn
