#pragma once

#include "engine/core/Object.h"
#include "game/tuning/TuningType.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

class TuningPart;

// A surface of a part that takes the car's skin: the renderer and the material slot
// the skin goes to. Authored on views and parts; the skins subsystem reads it.
class AnotherPartTuning : public engine::Component {
 public:
  engine::Ref<TuningPart> _part;
  SkinType _skinType = SkinType::Body;
  engine::Ref<engine::MeshRenderer> mesh;
  int indexMat = 0;  // material slot of `mesh` that receives the skin

  void SetPart(TuningPart* part) { _part = part; }

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
