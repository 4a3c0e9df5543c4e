#pragma once

// A sensor component that runs one physics query from its own transform into a hit
// buffer it allocates once (its length caps the hits), optionally sorted nearest
// first. Casters do not cast by themselves: while enabled they are registered with the
// application's PhysicsUpdater, which casts each once per frame, after the frame's
// updates or per physics step, as the caster's `castOptions` asks. Checks attached to
// a caster read its hits when CallChecks runs them.

#include <glm/glm.hpp>
#include <set>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collision.h"
#include "game/traffic/sensors/CastSettings.h"
#include "game/traffic/sensors/Comparers.h"

namespace tarn::Vistel {

class Caster : public engine::Component {
 public:
  Shared::UpdateType castOptions() const { return m_updateType; }
  // An enabled caster moves to the updater's list for the new type at once.
  void SetCastOptions(Shared::UpdateType type);
  bool isSortedByDistance() const { return m_sortByDistance; }
  void SetSortedByDistance(bool sort) { m_sortByDistance = sort; }
  int hitCount() const { return m_hitCount; }

  virtual float castDistance() const = 0;
  virtual void SetCastDistance(float distance) = 0;
  virtual glm::vec3 castOrigin() const = 0;
  virtual void SetCastOrigin(const glm::vec3& origin) = 0;
  virtual glm::vec3 castOriginWorldSpace() const = 0;
  virtual glm::vec3 castDirection() const = 0;
  virtual void SetCastDirection(const glm::vec3& direction) = 0;
  virtual glm::vec3 castDirectionWorldSpace() const = 0;
  virtual int maxHitCount() const = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Empty hooks for derived casters.
  virtual void LateAwake() {}
  virtual void Initialize() {}

  // Casts now, sorts when asked and stamps the game time.
  void Cast();
  // The hit at `index` below hitCount, else an empty hit.
  engine::RaycastHit GetHit(int index) const;
  // The buffer entry as it stands; throws std::out_of_range outside the buffer.
  const engine::RaycastHit& GetHitUnsafe(int index) const;
  // Whether the last cast happened in this physics step (a physics-step caster) or
  // this frame (any other).
  bool isCastedThisFrame() const;

  // Two checks of equal order count as one entry: the second is not added.
  void AddCheck(IRaycastCheck* check);
  // Removes this very check (not another of its order).
  void RemoveCheck(IRaycastCheck* check);
  // Runs the checks in ascending order until one returns false.
  void CallChecks();

 protected:
  Caster() = default;
  // The query from the caster's transform: writes into the buffer and returns the
  // number of hits.
  virtual int CastCommand(const glm::mat4& localToWorld) = 0;
  // Sizes the buffer to maxHitCount(); derived casters call it when their settings change it.
  void ResizeHits();
  std::span<engine::RaycastHit> hitBuffer() { return m_hits; }
  // The settings' direction made unit length, or zero when it is too short to be one.
  static glm::vec3 UnitDirection(const glm::vec3& direction);

 private:
  Shared::UpdateType m_updateType = Shared::UpdateType::PerPhysicsStep;
  bool m_sortByDistance = false;
  std::set<IRaycastCheck*, RaycastCheckComparer> m_checks;
  std::vector<engine::RaycastHit> m_hits;
  double m_lastCastTime = -1.0;  // s of game time; before any cast, never "this frame"
  int m_hitCount = 0;
  SortByDistanceComparer m_comparer;
};

}  // namespace tarn::Vistel
