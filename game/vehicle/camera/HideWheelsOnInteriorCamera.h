#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class CarRimsTuning;
class CarRoot;

// Hides the local car's wheels in the interior camera view, where they would show
// through the body. It follows changes only: the camera mode and the rims, never the
// state at the moment it is enabled.
class HideWheelsOnInteriorCamera : public engine::Component {
 public:
  engine::Ref<CarRoot> _targetCar;
  engine::Ref<CarRimsTuning> _rimsTuning;

  // Authoring: both references from this component's own object.
  void InitializeReferences();

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool CanListen();
  void Refresh();
  void SetWheelsVisible(bool visible);

  engine::Subscription _rimsUpdated;
  engine::Subscription _cameraModeChanged;
};

}  // namespace tarn
