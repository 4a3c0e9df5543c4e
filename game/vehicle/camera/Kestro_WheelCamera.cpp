/*
 * Passes the mount and the car found among its parents to the shared shake helper.
 */
#include "game/vehicle/camera/Kestro_WheelCamera.h"

#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/camera/CameraMountShake.h"

namespace tarn {

void Kestro_WheelCamera::FixShake() {
  FixCameraMountShake(*this, GetComponentInParent<Kestro_CarController>(true));
}

}  // namespace tarn
