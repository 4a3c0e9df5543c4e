#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class Renderer;
}

namespace tarn {

class Kestro_CustomizationApplier;

// One painted part of the body: material `index` of the body renderer.
class Kestro_VehicleUpgrade_Paint : public Kestro_Component {
 public:
  engine::Ref<Kestro_CustomizationApplier> modApplier;
  engine::Ref<engine::Renderer> bodyRenderer;
  std::string id;
  int index = 0;

  // Nothing without a body renderer or with an index outside its materials.
  void UpdatePaint(const engine::Color& color);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
