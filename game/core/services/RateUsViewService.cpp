#include "game/core/services/RateUsViewService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void RateUsViewService::Prepare() {}
void RateUsViewService::Initialize() {}
void RateUsViewService::Dispose() {}

}  // namespace tarn
