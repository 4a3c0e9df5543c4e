#include "game/tuning/CarTuning.h"

#include "game/core/DebugLogger.h"
#include "game/tuning/TuningPart.h"

namespace tarn {

DebugLogger& CarTuning::Logger() { return DebugLogger::Get("CarTuning"); }

void CarTuning::AddPart(TuningPart* part) { _parts.emplace_back(part); }

}  // namespace tarn
