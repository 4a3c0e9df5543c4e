#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Keeps a canvas element upright whatever its parents turn (a label on the wheel).
class Kestro_UI_Element_DontRotate : public engine::Component {
 public:
  void Update() override;
};

}  // namespace tarn
