#include "game/modes/CareerManagerService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void CareerManagerService::Prepare() {}
void CareerManagerService::Initialize() {}
void CareerManagerService::Dispose() {}
void CareerManagerService::ReloadFromPrefs() {}

}  // namespace tarn
