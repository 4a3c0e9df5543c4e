#include "game/traffic/LineTrafficManager.h"

#include "game/scene/Linker.h"

namespace tarn {

void LineTrafficManager::Awake() { Linker::Register(&Linker::LineTrafficManager, this); }

}  // namespace tarn
