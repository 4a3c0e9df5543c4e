/*
 * Adds up the ground distance of the active player vehicle from timed position samples and hands
 * the total to StellanStatsService in batches. Update finds the vehicle through the scene manager,
 * and losing it flushes the total.
 */
#include "game/core/services/PlayerDistanceTracker.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/core/services/StellanStatsService.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"

namespace tarn {

void PlayerDistanceTracker::Update() {
  const float now = engine::Time::unscaledTime();
  if (now < _nextSampleTime) return;
  _nextSampleTime = now + SampleInterval;

  if (!_sceneManager && now >= _nextFindTime) {
    _nextFindTime = now + FindInterval;
    _sceneManager = Kestro_SceneManager::Existing();
  }
  Kestro_SceneManager* manager = _sceneManager.Get();
  Kestro_CarController* vehicle = manager != nullptr ? manager->activePlayerVehicle.Get() : nullptr;
  if (vehicle == nullptr) {
    Flush();
    _tracked = nullptr;
    return;
  }
  engine::Transform* current = vehicle->transform();
  engine::Transform* tracked = _tracked.Get();
  if (current != tracked) {
    // Only going from no vehicle to one reports a spawn; a direct swap just restarts measuring
    // from the new position.
    if (tracked == nullptr)
      if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyPlayerVehicleSpawned();
    _tracked = current;
    _lastPos = current->position();
    return;
  }
  const glm::vec3 position = current->position();
  const float dx = position.x - _lastPos.x;
  const float dz = position.z - _lastPos.z;
  const float sqr = dx * dx + dz * dz;
  // Leaves _lastPos alone, so slow steps add up: 0.15 m gives 0.0225 and waits, 0.3 m gives 0.09
  // and counts.
  if (sqr < MinMoveSqr) return;
  if (sqr <= MaxMoveSqr) _accumulatedMeters += std::sqrt(sqr);
  _lastPos = position;
}

void PlayerDistanceTracker::Flush() {
  if (_accumulatedMeters > 0.0F)
    if (StellanStatsService* stats = StellanStatsService::Instance())
      stats->AddDistanceMeters(_accumulatedMeters);
  // Cleared even when no statistics service exists, so those metres are dropped.
  _accumulatedMeters = 0.0F;
}

void PlayerDistanceTracker::OnDisable() { Flush(); }

void PlayerDistanceTracker::OnApplicationPause(bool paused) {
  if (paused) Flush();
}

}  // namespace tarn
