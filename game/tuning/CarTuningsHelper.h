#pragma once

#include <string_view>

#include "game/tuning/TuningData.h"

namespace tarn {

// The holder of every car's tuning records. Only the per-car lookup exists so far;
// the holder itself arrives with the tuning catalogue, so there is no instance yet.
class CarTuningsHelper {
 public:
  CarTuningsHelper() = delete;

  // The car's tuning data from the holder's per-car table. Before the holder exists
  // it logs an error and returns false, leaving `result` as it was.
  static bool TryGetCarTuningData(std::string_view carID, TuningData& result);
};

}  // namespace tarn
