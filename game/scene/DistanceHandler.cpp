#include "game/scene/DistanceHandler.h"

// Skeleton: written with the road pieces.
namespace tarn {

DistanceHandler* DistanceHandler::Instance() { return engine::FindObjectOfType<DistanceHandler>(true); }
void DistanceHandler::Init() { IsActive = true; }
void DistanceHandler::Awake() {}
void DistanceHandler::Update() {}

}  // namespace tarn
