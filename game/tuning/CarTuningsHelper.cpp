#include "game/tuning/CarTuningsHelper.h"

#include "engine/core/Debug.h"

namespace tarn {

bool CarTuningsHelper::TryGetCarTuningData(std::string_view carID, TuningData& result) {
  static_cast<void>(carID);
  static_cast<void>(result);
  engine::Debug::LogError("Calling TryGetCarTuningData before Instance is created!");
  return false;
}

}  // namespace tarn
