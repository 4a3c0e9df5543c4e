#include "game/remote/analytics/GoogleAdsAnalyticService.h"

namespace tarn {

// The service only takes its place in the start-up order.
// pending: the ad-revenue analytics, which bring the service's behaviour
void GoogleAdsAnalyticService::Prepare() {}
void GoogleAdsAnalyticService::Initialize() {}
void GoogleAdsAnalyticService::Dispose() {}

}  // namespace tarn
