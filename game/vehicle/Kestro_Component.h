#pragma once

#include "engine/core/Object.h"

namespace tarn {

class Kestro_CarController;
class Kestro_GroundMaterials;
class Kestro_Settings;

// Base of the car's vehicle components. The owning car is the nearest
// Kestro_CarController on the component's node or its parents (inactive ones
// included), found on first use and looked up again while the handle is empty.
//
// The usual OnEnable of a component:
//   if (!AttachToController()) return;   // disabled itself: the car has no controller
//   CarController()->Engine(this);       // register into the controller's cache
// Components whose state comes from the network on other players' cars carry their
// own override flag (overrideEngineRPM, overrideGear, ...) that stops their processing.
class Kestro_Component : public engine::Component {
 public:
  Kestro_CarController* CarController() const {
    if (Kestro_CarController* c = _carController.Get()) return c;
    return FindCarController();
  }
  // Templates that name the car explicitly (the differential) set it here.
  void SetCarController(Kestro_CarController* controller);

 protected:
  // True when the car has a controller; otherwise disables this component.
  bool AttachToController();

  // Kestro_Settings::Instance() and Kestro_GroundMaterials::Instance(). Once found, each
  // is the application's for as long as it runs, so it is kept here: the lookup behind
  // them hashes a type's name, and the wheels ask several times a step.
  const Kestro_Settings* Settings() const;
  const Kestro_GroundMaterials* GroundTable() const;

  mutable engine::Ref<Kestro_CarController> _carController;

 private:
  Kestro_CarController* FindCarController() const;

  mutable const Kestro_Settings* _settings = nullptr;
  mutable const Kestro_GroundMaterials* _groundTable = nullptr;
};

}  // namespace tarn
