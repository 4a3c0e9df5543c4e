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

// What every kind keeps of its settings record: the cast's reach, origin and direction,
// where the last cast went in world space, and the editor's drawing fields.
template <class Settings>
class SettingsCaster : public Caster {
 public:
  SettingsCaster() = default;
  explicit SettingsCaster(const Settings& settings) : m_settings(settings) {}

  const Settings& settings() const { return m_settings; }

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
  Settings m_settings;
  glm::vec3 m_castOriginWorldSpace{0.0f};
  glm::vec3 m_castDirectionWorldSpace{0.0f};
};

class Raycaster final : public SettingsCaster<RaycastSettings> {
 public:
  using SettingsCaster::SettingsCaster;

  // A new hit count resizes the buffer (the one allocation outside creation).
  void SetSettings(const RaycastSettings& settings);

  float m_gizmoContactSize = 0.01f;  // m

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;
};

class SphereCaster final : public SettingsCaster<SpherecastSettings> {
 public:
  using SettingsCaster::SettingsCaster;

  void SetSettings(const SpherecastSettings& settings);

  float castRadius() const { return m_settings.radius; }
  // Never below the engine's default contact offset.
  void SetCastRadius(float radius);

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;
};

class BoxCaster final : public SettingsCaster<BoxcastSettings> {
 public:
  using SettingsCaster::SettingsCaster;

  void SetSettings(const BoxcastSettings& settings);

  // The swept box's half extents: x and y from the settings, z their mean.
  glm::vec3 halfExtents() const;

 protected:
  int CastCommand(const glm::mat4& localToWorld) override;
};

}  // namespace tarn::Vistel
