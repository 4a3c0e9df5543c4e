#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class Renderer;
}

namespace tarn {

class Kestro_CustomizationApplier;

// One spoiler the spoiler manager can show. With an index other than -1 it is painted
// on material `index` of its body renderer: with the loadout's paint when it has one,
// else with `color`.
class Kestro_VehicleUpgrade_Spoiler : public Kestro_Component {
 public:
  static constexpr const char* BodyRendererMissing = "Body renderer of this spoiler is not selected!";

  engine::Ref<Kestro_CustomizationApplier> modApplier;
  engine::Ref<engine::Renderer> bodyRenderer;
  int index = -1;
  engine::Color color{0.5f, 0.5f, 0.5f, 1.0f};

  // Paints with `newColor` (nothing with index -1).
  void UpdatePaint(const engine::Color& newColor);

  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PaintBody();
};

}  // namespace tarn
