#pragma once

#include <vector>

#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Exhaust;

// The car's tail pipes, an add-on found through the car's add-on holder. In the main
// menu's showroom the pipes stay still: the group switches its object off there.
class Kestro_Exhausts : public Kestro_Component {
 public:
  std::vector<engine::Ref<Kestro_Exhaust>> Exhaust;  // the car's exhausts, found when created

  void Awake() override;
  void OnEnable() override;
};

}  // namespace tarn
