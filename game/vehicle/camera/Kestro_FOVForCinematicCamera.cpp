/*
 * Looks up the cinematic rig once among its parents and copies its own FOV into the rig's
 * targetFOV each frame.
 */
#include "game/vehicle/camera/Kestro_FOVForCinematicCamera.h"

#include "game/vehicle/camera/Kestro_CinematicCamera.h"

namespace tarn {

void Kestro_FOVForCinematicCamera::Awake() {
  cinematicCamera = GetComponentInParent<Kestro_CinematicCamera>(true);
}

void Kestro_FOVForCinematicCamera::Update() {
  if (Kestro_CinematicCamera* rig = cinematicCamera.Get()) rig->targetFOV = FOV;
}

}  // namespace tarn
