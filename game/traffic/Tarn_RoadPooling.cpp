#include "game/traffic/Tarn_RoadPooling.h"

#include "game/scene/Linker.h"

// Skeleton: written with the road pieces.
namespace tarn {

tarn::Linker* Tarn_RoadPooling::Linker() const { return tarn::Linker::Instance(); }
void Tarn_RoadPooling::Init() {}
void Tarn_RoadPooling::ResetPhysicObjects() {}
void Tarn_RoadPooling::Awake() { tarn::Linker::Register(&tarn::Linker::Tarn_RoadPooling, this); }

}  // namespace tarn
