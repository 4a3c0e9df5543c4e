#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/tuning/TuningData.h"

namespace tarn {

class CarRoot;
class DebugLogger;
class TuningPart;

// The tuning component beside a car's CarRoot. For now it holds the car's tuning data
// and the parts its view handed over; building the property bag, loading saved values
// and activating parts arrive with the tuning subsystem.
class CarTuning : public engine::Component {
 public:
  TuningData tuningData;
  engine::Ref<CarRoot> carRoot;
  std::vector<engine::Ref<TuningPart>> _parts;

  // The logger tagged "CarTuning"; the view loader logs through it too.
  static DebugLogger& Logger();

  // Appends a spawned part (activation comes with the tuning subsystem).
  void AddPart(TuningPart* part);
  // The view is in place; a tuning that waits for its view initialises here.
  void OnViewSpawned() {}
  // Builds the car's values once; for the local player from the saved ones.
  void Activate(bool isLocalPlayer) { static_cast<void>(isLocalPlayer); }

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
