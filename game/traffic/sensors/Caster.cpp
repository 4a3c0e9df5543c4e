/*
 * Runs the cycle common to all casters: size the hit buffer, register with the updater, cast,
 * sort, and serve the results. The derived class supplies only the query, through CastCommand. The
 * buffer outlives each cast, so the hit count marks which entries belong to the latest one. Cast
 * does not run the attached checks; CallChecks does so separately on the stored hits.
 */
#include "game/traffic/sensors/Caster.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/traffic/sensors/ArrayUtils.h"
#include "game/traffic/sensors/PhysicsUpdater.h"

namespace tarn::Vistel {

void Caster::Awake() {
  // The buffer is sized first so that a derived LateAwake can already use it.
  ResizeHits();
  LateAwake();
}

void Caster::ResizeHits() {
  const auto length = static_cast<std::size_t>(std::max(maxHitCount(), 0));
  if (m_hits.size() == length) return;
  m_hits.assign(length, engine::RaycastHit{});
  // Capping the count keeps GetHit inside a shortened buffer: 8 hits cut to a length of 3 leave a
  // count of 3.
  m_hitCount = std::min(m_hitCount, static_cast<int>(length));
}

void Caster::SetCastOptions(Shared::UpdateType type) {
  if (type == m_updateType) return;
  // Left in the old list, the updater would cast a caster it can no longer remove.
  const bool registered = isActiveAndEnabled() && PhysicsUpdater::HasInstance();
  // Remove runs while castOptions still gives the old type, and Add once it gives the new one.
  if (registered) PhysicsUpdater::Instance().Remove(this);
  m_updateType = type;
  if (registered) PhysicsUpdater::Instance().Add(this);
}

void Caster::OnEnable() { PhysicsUpdater::Instance().Add(this); }

void Caster::OnDisable() {
  if (PhysicsUpdater::HasInstance()) PhysicsUpdater::Instance().Remove(this);
}

glm::vec3 Caster::UnitDirection(const glm::vec3& direction) {
  const float length = glm::length(direction);
  // A near-zero vector becomes zero here, since dividing by its length could give infinities or
  // NaN.
  return length > 1e-5f ? direction / length : glm::vec3(0.0f);
}

void Caster::Cast() {
  m_hitCount = std::clamp(CastCommand(transform()->localToWorldMatrix()), 0, static_cast<int>(m_hits.size()));
  // Only the filled slots are sorted: with 3 hits in a buffer of 8, slots 0 to 2. Sorting further
  // would mix in leftovers from earlier casts.
  if (m_hitCount > 1 && m_sortByDistance)
    Shared::ArrayUtils::QuickSort(std::span<engine::RaycastHit>(m_hits), 0, m_hitCount - 1, m_comparer);
  m_lastCastTime = engine::Time::timeAsDouble();
}

engine::RaycastHit Caster::GetHit(int index) const {
  return index >= 0 && index < m_hitCount ? m_hits[static_cast<std::size_t>(index)] : engine::RaycastHit{};
}

const engine::RaycastHit& Caster::GetHitUnsafe(int index) const {
  // The bound is the buffer, not the hit count. With 3 hits in a buffer of 8, index 5 returns
  // whatever that slot holds, where GetHit returns an empty hit.
  if (index < 0 || static_cast<std::size_t>(index) >= m_hits.size()) throw std::out_of_range("index");
  return m_hits[static_cast<std::size_t>(index)];
}

bool Caster::isCastedThisFrame() const {
  if (m_updateType == Shared::UpdateType::PerPhysicsStep)
    return m_lastCastTime >= static_cast<double>(engine::Time::fixedTime());
  return m_lastCastTime >= engine::Time::timeAsDouble();
}

void Caster::AddCheck(IRaycastCheck* check) {
  // The set keeps the bare pointer and does not own the check, so a check must be removed before
  // it is destroyed.
  if (check != nullptr) m_checks.insert(check);
}

void Caster::RemoveCheck(IRaycastCheck* check) {
  if (check == nullptr) return;
  const auto found = m_checks.find(check);
  // The lookup matches by order, so it may find a different check of equal order, which must stay.
  if (found != m_checks.end() && *found == check) m_checks.erase(found);
}

void Caster::CallChecks() {
  // The span covers the whole buffer, so a check has to stop at the hit count passed with it.
  const std::span<const engine::RaycastHit> hits(m_hits);
  for (auto it = m_checks.begin(); it != m_checks.end();) {
    IRaycastCheck* check = *it++;  // a check may leave the set while it runs
    if (!check->Execute(m_hitCount, hits)) break;
  }
}

}  // namespace tarn::Vistel
