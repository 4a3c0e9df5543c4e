/*
 * Ties the hood mount's joint to the car's body when the mount wakes, so that it can sway against
 * the car. If the car or its body cannot be found, it logs an error and removes both the joint and
 * the mount's own body. FixShake hands the mount and its car to the shared shake helper.
 */
#include "game/vehicle/camera/Kestro_HoodCamera.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/camera/CameraMountShake.h"

namespace tarn {

void Kestro_HoodCamera::Awake() {
  Joint = GetComponent<engine::ConfigurableJoint>();
  engine::ConfigurableJoint* joint = Joint.Get();
  // A mount without a joint, or with one already connected, stays as it was set up.
  if (joint == nullptr || joint->connectedBody() != nullptr) return;

  Kestro_CarController* car = CarController();
  if (engine::Rigidbody* carBody = car != nullptr ? car->Rigid() : nullptr) {
    joint->SetConnectedBody(carBody);
    return;
  }
  // Tied to the world the mount would hang in the air behind the car.
  engine::Debug::LogError(
      "Hood camera of the " + transform()->root()->gameObject()->name() +
          " has configurable joint with no connected body! Disabling rigid and joint of the camera.",
      this);
  engine::Destroy(joint);
  Joint = nullptr;
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) engine::Destroy(body);
}

void Kestro_HoodCamera::FixShake() { FixCameraMountShake(*this, CarController()); }

}  // namespace tarn
