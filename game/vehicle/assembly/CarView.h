#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class AnotherPartTuning;
class CarRoot;
class TuningPart;

// The root component of a car's visible body (its "view"). Once the view loader has
// placed it under the car, it hands the view's tuning parts to the car's tuning and,
// in a driving scene, gives the dashboard the view's steering wheel and needles.
class CarView : public engine::Component {
 public:
  engine::Ref<engine::Transform> steeringWheel;
  std::vector<engine::Ref<AnotherPartTuning>> anotherParts;  // authored; nothing reads it here
  std::vector<engine::Ref<TuningPart>> _parts;
  engine::Ref<engine::Transform> speedArrow;  // needle of the speed dial
  engine::Ref<engine::Transform> rpmArrow;    // needle of the RPM dial

  // Called by the loader when the view is in place under `root`.
  void LoadedFinish(CarRoot* root, bool mainMenu);
  // Authoring: the tuning parts among the view's active children.
  void GetParts();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
