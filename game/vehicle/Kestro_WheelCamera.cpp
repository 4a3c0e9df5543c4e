/*
 * Hands this component and the car found through its parents to the shared mount-shake helper.
 */
#include "game/vehicle/Kestro_WheelCamera.h"

#include "game/vehicle/CameraMountShake.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

void Kestro_WheelCamera::FixShake() {
  FixCameraMountShake(*this, GetComponentInParent<Kestro_CarController>(true));
}

}  // namespace tarn
