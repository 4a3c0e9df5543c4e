#include "game/core/services/RateUsViewService.h"

namespace tarn {

// The service only takes its place in the start-up order.
// pending: the rate-us prompt, which brings the service's behaviour
void RateUsViewService::Prepare() {}
void RateUsViewService::Initialize() {}
void RateUsViewService::Dispose() {}

}  // namespace tarn
