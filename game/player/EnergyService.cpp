#include "game/player/EnergyService.h"

namespace tarn {

// Energy restoring and spending arrive with the economy; until then the service only
// takes its place in the start-up order.
void EnergyService::Prepare() {}
void EnergyService::Initialize() {}
void EnergyService::Dispose() {}
void EnergyService::OnApplicationFocusChanged(bool) {}

}  // namespace tarn
