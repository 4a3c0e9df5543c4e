#include "game/scene/FloatingOriginTracker.h"

#include "game/scene/Tarn_FixFloatingOrigin.h"

// Skeleton: written with the floating origin.
namespace tarn {

void FloatingOriginTracker::OnShift(const glm::vec3&, bool) {}
void FloatingOriginTracker::OnEnable() { Tarn_FixFloatingOrigin::Register(this); }
void FloatingOriginTracker::OnDisable() { Tarn_FixFloatingOrigin::Unregister(this); }

}  // namespace tarn
