/*
 * Holds a loose physics piece still until its tuning part is activated, then ties its joint to the
 * car's rigidbody and gives the piece back its own kinematic setting. The car body is reached from
 * the part through the tuning root, the car and its controller, and any missing link leaves the
 * piece held.
 */
#include "game/tuning/parts/CarPhysicsDecor.h"

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/DebugLogger.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

void CarPhysicsDecor::Awake() {
  if (engine::Rigidbody* body = _rigidbody.Get()) {
    // Remembered before it is overwritten, so a piece authored as kinematic stays so after
    // attaching.
    _wasKinematic = body->isKinematic();
    body->SetIsKinematic(true);
  }
  if (TuningPart* part = _part.Get()) _activated = part->OnActivated([this] { OnPartActivated(); });
}

void CarPhysicsDecor::OnPartActivated() {
  TuningPart* part = _part.Get();
  CarTuning* tuning = part != nullptr ? part->Root() : nullptr;
  CarRoot* car = tuning != nullptr ? tuning->carRoot.Get() : nullptr;
  Kestro_CarController* controller = car != nullptr ? car->CarController() : nullptr;
  engine::Rigidbody* carBody = controller != nullptr ? controller->Rigid() : nullptr;
  if (carBody == nullptr) {
    // Free, with nothing to hang from, the piece would fall through the scene.
    CarTuning::Logger().Warning(
        "A loose piece of " + gameObject()->name() + " has no car body to hang from; it stays held in place.",
        this);
    return;
  }
  // The joint is connected while the piece is still held, so it is never free without its anchor.
  if (engine::ConfigurableJoint* joint = _joint.Get()) joint->SetConnectedBody(carBody);
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(_wasKinematic);
}

void CarPhysicsDecor::OnDestroy() { _activated.Reset(); }

}  // namespace tarn
