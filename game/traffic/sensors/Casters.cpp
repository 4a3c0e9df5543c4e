/*
 * Turns each caster's local settings into a world-space physics query. Every CastCommand follows
 * the same path: make the direction unit length, carry origin and direction through the caster's
 * matrix, remember both for the world-space getters, then query into the shared hit buffer. The
 * base class's Cast calls it and handles the count and the sorting.
 */
#include "game/traffic/sensors/Casters.h"

#include <algorithm>

#include "engine/physics/Physics.h"

namespace tarn::Vistel {

namespace {

struct WorldCast {
  glm::vec3 origin;
  glm::vec3 direction;  // rotated and scaled, not normalised again
};

WorldCast ToWorld(const glm::mat4& localToWorld, const glm::vec3& from, const glm::vec3& unitDirection) {
  // With w = 1 the origin takes the translation, with w = 0 the direction does not. For a caster
  // moved to (10, 0, 0), from (0, 0, 1) becomes (10, 0, 1) while direction (0, 0, 1) stays as it
  // is; a scale of 2 would make that direction 2 long.
  return {glm::vec3(localToWorld * glm::vec4(from, 1.0f)),
          glm::vec3(localToWorld * glm::vec4(unitDirection, 0.0f))};
}

}  // namespace

void Raycaster::SetSettings(const RaycastSettings& settings) {
  m_settings = settings;
  // Must follow the assignment, because ResizeHits reads the hit limit from the stored settings.
  ResizeHits();
}

int Raycaster::CastCommand(const glm::mat4& localToWorld) {
  const WorldCast cast = ToWorld(localToWorld, m_settings.from, UnitDirection(m_settings.direction));
  // Stored on each cast, so the world-space getters describe the last cast and do not react to a
  // changed setting or a moved transform until the next one.
  m_castOriginWorldSpace = cast.origin;
  m_castDirectionWorldSpace = cast.direction;
  return engine::Physics::RaycastNonAlloc(cast.origin, cast.direction, hitBuffer(), m_settings.distance,
                                          m_settings.layerMask, m_settings.querryTriggers);
}

void SphereCaster::SetSettings(const SpherecastSettings& settings) {
  m_settings = settings;
  ResizeHits();
}

void SphereCaster::SetCastRadius(float radius) {
  // The lower limit applies on this path only; SetSettings stores the radius as given.
  m_settings.radius = std::max(radius, engine::Physics::defaultContactOffset());
}

int SphereCaster::CastCommand(const glm::mat4& localToWorld) {
  const WorldCast cast = ToWorld(localToWorld, m_settings.from, UnitDirection(m_settings.direction));
  m_castOriginWorldSpace = cast.origin;
  m_castDirectionWorldSpace = cast.direction;
  // Catches a zero or negative radius that came in through the settings record. A small positive
  // one is used unchanged.
  const float radius = m_settings.radius > 0.0f ? m_settings.radius : engine::Physics::defaultContactOffset();
  return engine::Physics::SphereCastNonAlloc(cast.origin, radius, cast.direction, hitBuffer(),
                                             m_settings.distance, m_settings.layerMask,
                                             m_settings.querryTriggers);
}

void BoxCaster::SetSettings(const BoxcastSettings& settings) {
  m_settings = settings;
  ResizeHits();
}

glm::vec3 BoxCaster::halfExtents() const {
  // The settings give no depth, so it is derived: extents of 0.5 and 1.5 give a half depth of 1.0.
  return {m_settings.extents.x, m_settings.extents.y, (m_settings.extents.x + m_settings.extents.y) * 0.5f};
}

int BoxCaster::CastCommand(const glm::mat4& localToWorld) {
  const WorldCast cast = ToWorld(localToWorld, m_settings.from, UnitDirection(m_settings.direction));
  m_castOriginWorldSpace = cast.origin;
  m_castDirectionWorldSpace = cast.direction;
  // Not rotated: the box keeps to the world's axes.
  return engine::Physics::BoxCastNonAlloc(cast.origin, halfExtents(), cast.direction, hitBuffer(),
                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f), m_settings.distance,
                                          m_settings.layerMask, m_settings.querryTriggers);
}

}  // namespace tarn::Vistel
