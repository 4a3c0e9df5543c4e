#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

class CarSkinTuning;
class Skin;
class TuningPart;

// A surface of a part that takes the car's skin: the renderer and the material slot
// the skin goes to. While its part is on a car with a skin component it is one of
// that component's elements, so a new skin reaches it too.
class AnotherPartTuning : public engine::Component {
 public:
  engine::Ref<TuningPart> _part;
  SkinType _skinType = SkinType::Body;
  engine::Ref<engine::MeshRenderer> mesh;
  int indexMat = 0;  // material slot of `mesh` that receives the skin

  void SetPart(TuningPart* part) { _part = part; }
  // Authoring: an empty `mesh` takes the renderer of the same object.
  void TakeOwnRenderer();
  CarSkinTuning* SkinTuning() const { return _skinTuning.Get(); }

  // Puts the skin's style of this surface's kind on its material slot.
  void ApplySkin(Skin& skin);

  void Start() override;
  void OnDestroy() override;

 private:
  void OnPartActivated();
  void OnPartDeactivated();

  engine::Ref<CarSkinTuning> _skinTuning;
  engine::Subscription _activated;
  engine::Subscription _deactivated;
};

}  // namespace tarn
