#include "game/remote/analytics/GoogleAdsAnalyticService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void GoogleAdsAnalyticService::Prepare() {}
void GoogleAdsAnalyticService::Initialize() {}
void GoogleAdsAnalyticService::Dispose() {}

}  // namespace tarn
