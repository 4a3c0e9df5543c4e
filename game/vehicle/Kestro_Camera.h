#pragma once

#include "engine/core/Object.h"

namespace tarn {

class Kestro_CarController;

// The player camera. Only the calls the scene manager makes for now; the camera rig
// arrives with the car cameras.
class Kestro_Camera : public engine::Component {
 public:
  engine::Ref<Kestro_CarController> cameraTarget;
  int modeChanges = 0;  // ChangeCamera requests, until the modes exist

  virtual void SetTarget(Kestro_CarController* vehicle) { cameraTarget = vehicle; }
  virtual void RemoveTarget() { cameraTarget = nullptr; }
  virtual void ChangeCamera() { ++modeChanges; }
};

}  // namespace tarn
