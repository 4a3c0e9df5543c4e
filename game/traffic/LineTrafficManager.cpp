#include "game/traffic/LineTrafficManager.h"

#include "game/scene/Linker.h"
#include "game/traffic/TrafficOnPlayer.h"

namespace tarn {

LineTrafficManager::LineTrafficManager() = default;
LineTrafficManager::~LineTrafficManager() = default;

void LineTrafficManager::Awake() { Linker::Register(&Linker::LineTrafficManager, this); }
void LineTrafficManager::Start() {}
void LineTrafficManager::OnEnable() {}
void LineTrafficManager::OnDisable() {}
void LineTrafficManager::Update() {}
void LineTrafficManager::LateUpdate() {}

}  // namespace tarn
