#pragma once

// The three kinds of caster: a ray, a sphere sweep and a box sweep, each from its
// settings' `from` along their `direction` in the caster's local space. The box keeps
// to the world's axes whatever the caster's rotation. The drawing fields serve only
// the scene editor's display.

#include <glm/glm.hpp>

#include "engine/math/Color.h"
#include "game/traffic/sensors/CastSettings.h"
#include "game/traffic/sensors/Caster.h"

namespace tarn::Vistel {

// Colours of a caster's drawing in the scene editor.
inline constexpr engine::Color kGizmoRayColor = engine::Color::red();
inline constexpr engine::Color kGizmoContactColor = engine::Color::yellow();

class Raycaster final : public Caster {
 public:
  Raycaster() = default;
  explicit Raycaster(const RaycastSettings& settings) : m_settings(settings) {}

  const RaycastSettings& settings() const { return m_settings; }
  // A new hit count resizes the buffer (the one allocation outside creation).
  void SetSettings(const RaycastSettings& settings);

  float castDistance() const override { return m_settings.distance; }
  void SetCastDistance(float distance) override { m_settings.distance = distance; }
  glm::vec3 castOrigin() const override { return m_settings.from; }
  void SetCastOrigin(const glm::vec3& origin) override { m_settings.from = origin; }
  glm::vec3 castOriginWorldSpace() const override { return m_castOriginWorldSpace; }
  glm::vec3 castDirection() const override { return m_settings.direction; }
  void SetCastDirection(const glm::vec3& direction) override { m_settings.direction = direction; }
  glm::vec3 castDirectionWorldSpace() const override { return m_castDirectionWorldSpace; }
  int maxHitCount() const override { return m_settings.maxHits; }

  bool m_drawUnselected = false;
  engine::Color m_gizmoRayColor = kGizmoRayColor;
  engine::Color m_gizmoContactColor = kGizmoContactColor;
  float m_gizmoContactSize = 0.01f;  // m

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;

 private:
  RaycastSettings m_settings;
  glm::vec3 m_castOriginWorldSpace{0.0f};
  glm::vec3 m_castDirectionWorldSpace{0.0f};
};

class SphereCaster final : public Caster {
 public:
  SphereCaster() = default;
  explicit SphereCaster(const SpherecastSettings& settings) : m_settings(settings) {}

  const SpherecastSettings& settings() const { return m_settings; }
  void SetSettings(const SpherecastSettings& settings);

  float castRadius() const { return m_settings.radius; }
  // Never below the engine's default contact offset.
  void SetCastRadius(float radius);

  float castDistance() const override { return m_settings.distance; }
  void SetCastDistance(float distance) override { m_settings.distance = distance; }
  glm::vec3 castOrigin() const override { return m_settings.from; }
  void SetCastOrigin(const glm::vec3& origin) override { m_settings.from = origin; }
  glm::vec3 castOriginWorldSpace() const override { return m_castOriginWorldSpace; }
  glm::vec3 castDirection() const override { return m_settings.direction; }
  void SetCastDirection(const glm::vec3& direction) override { m_settings.direction = direction; }
  glm::vec3 castDirectionWorldSpace() const override { return m_castDirectionWorldSpace; }
  int maxHitCount() const override { return m_settings.maxHits; }

  bool m_drawUnselected = false;
  engine::Color m_gizmoRayColor = kGizmoRayColor;
  engine::Color m_gizmoContactColor = kGizmoContactColor;

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;

 private:
  SpherecastSettings m_settings;
  glm::vec3 m_castOriginWorldSpace{0.0f};
  glm::vec3 m_castDirectionWorldSpace{0.0f};
};

class BoxCaster final : public Caster {
 public:
  BoxCaster() = default;
  explicit BoxCaster(const BoxcastSettings& settings) : m_settings(settings) {}

  const BoxcastSettings& settings() const { return m_settings; }
  void SetSettings(const BoxcastSettings& settings);

  float castDistance() const override { return m_settings.distance; }
  void SetCastDistance(float distance) override { m_settings.distance = distance; }
  glm::vec3 castOrigin() const override { return m_settings.from; }
  void SetCastOrigin(const glm::vec3& origin) override { m_settings.from = origin; }
  glm::vec3 castOriginWorldSpace() const override { return m_castOriginWorldSpace; }
  glm::vec3 castDirection() const override { return m_settings.direction; }
  void SetCastDirection(const glm::vec3& direction) override { m_settings.direction = direction; }
  glm::vec3 castDirectionWorldSpace() const override { return m_castDirectionWorldSpace; }
  int maxHitCount() const override { return m_settings.maxHits; }
  // The swept box's half extents: x and y from the settings, z their mean.
  glm::vec3 halfExtents() const;

  bool m_drawUnselected = false;
  engine::Color m_gizmoRayColor = kGizmoRayColor;
  engine::Color m_gizmoContactColor = kGizmoContactColor;

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;

 private:
  BoxcastSettings m_settings;
  glm::vec3 m_castOriginWorldSpace{0.0f};
  glm::vec3 m_castDirectionWorldSpace{0.0f};
};

}  // namespace tarn::Vistel
