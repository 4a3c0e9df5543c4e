#pragma once

// The car's list of axles, which the controller walks to find the powered, braked,
// steered and handbraked ones.

#include <vector>

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Axle;

class Kestro_Axles : public Kestro_Component {
 public:
  std::vector<Kestro_Axle*> _axles;  // axles leave the list when disabled

  // Null without a car controller. While the controller is still taking its
  // components the list is rebuilt from the car's children on every call.
  const std::vector<Kestro_Axle*>* Axles();
  void Add(Kestro_Axle* axle);
  void Remove(Kestro_Axle* axle);
  // Authoring: an empty manager gets a steering front axle and a handbraked rear axle.
  void ResetAxles();

  void OnEnable() override;
  // A list and nothing more: no frame or step work to be called for.
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
