#include "game/core/InternetConnectionCheckerService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void InternetConnectionCheckerService::Prepare() {}
void InternetConnectionCheckerService::Initialize() {}
void InternetConnectionCheckerService::Dispose() {}

}  // namespace tarn
