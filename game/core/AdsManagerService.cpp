#include "game/core/AdsManagerService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void AdsManagerService::Prepare() {}
void AdsManagerService::Initialize() {}
void AdsManagerService::Dispose() {}

}  // namespace tarn
