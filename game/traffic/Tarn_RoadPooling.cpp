/*
 * Places the road pieces at x = 0 and keeps their resetters, so that a later request can put the
 * props back without moving the pieces. Init has to run before ResetPhysicObjects, which walks the
 * resetter list filled by CreateRoads and has nothing to do while that list is empty.
 */
#include "game/traffic/Tarn_RoadPooling.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "game/scene/road/PhysicRoadReseter.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"

namespace tarn {

tarn::Linker* Tarn_RoadPooling::Linker() const { return tarn::Linker::Instance(); }

void Tarn_RoadPooling::Awake() { tarn::Linker::Register(&tarn::Linker::Tarn_RoadPooling, this); }

void Tarn_RoadPooling::Init() { CreateRoads(); }

void Tarn_RoadPooling::CreateRoads() {
  if (RoadPathLinker* road = roadObjects.roadObject.Get()) {
    // Compared by pointer, so running Init again does not list the same piece twice.
    const bool known = std::any_of(_roads.begin(), _roads.end(),
                                   [road](const engine::Ref<RoadPathLinker>& r) { return r.Get() == road; });
    if (!known) _roads.emplace_back(road);
  }
  for (const engine::Ref<RoadPathLinker>& entry : _roads) {
    RoadPathLinker* road = entry.Get();
    if (road == nullptr) continue;
    PhysicRoadReseter* resetter = road->PhysicResetter();
    if (resetter == nullptr) {
      engine::Debug::LogWarning("[Tarn_RoadPooling] Road piece " + road->gameObject()->name() +
                                    " has no props resetter; it is not laid out",
                                this);
      continue;
    }
    // Activated first: an inactive piece's resetter records its props only when it
    // wakes, and a reset before that would leave them frozen.
    if (!road->gameObject()->activeSelf()) road->gameObject()->SetActive(true);
    const glm::vec3 at = road->transform()->position();
    // Height and place along the road are kept: a piece at (3, 0, 120) is reset at (0, 0, 120).
    resetter->ResetRoad({0.0f, at.y, at.z});
    _physicRoadReseters.emplace_back(resetter);
  }
}

void Tarn_RoadPooling::ResetPhysicObjects() { engine::StartCoroutine(*this, ResetPhysicObjectsNextFrame()); }

engine::Task<> Tarn_RoadPooling::ResetPhysicObjectsNextFrame() {
  co_await engine::NextFrame();
  for (const engine::Ref<PhysicRoadReseter>& entry : _physicRoadReseters) {
    // Looked up after the wait, since a piece can be destroyed before the next frame.
    if (PhysicRoadReseter* resetter = entry.Get()) resetter->ResetRoad(resetter->transform()->position());
  }
}

}  // namespace tarn
