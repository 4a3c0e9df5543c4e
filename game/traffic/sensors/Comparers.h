#pragma once

// The sensors' two orderings: checks by their `order`, hits by their distance. Compare
// gives the sign of the difference; the call operator is the "less" a sorted set wants.

#include "engine/physics/Collision.h"
#include "game/traffic/sensors/IRaycastCheck.h"

namespace tarn::Vistel {

struct RaycastCheckComparer {
  int Compare(const IRaycastCheck* a, const IRaycastCheck* b) const {
    const int x = a->order();
    const int y = b->order();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  bool operator()(const IRaycastCheck* a, const IRaycastCheck* b) const { return Compare(a, b) < 0; }
};

struct SortByDistanceComparer {
  int Compare(const engine::RaycastHit& a, const engine::RaycastHit& b) const {
    return a.distance < b.distance ? -1 : (a.distance > b.distance ? 1 : 0);
  }
  bool operator()(const engine::RaycastHit& a, const engine::RaycastHit& b) const {
    return Compare(a, b) < 0;
  }
};

}  // namespace tarn::Vistel
