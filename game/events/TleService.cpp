#include "game/events/TleService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void TleService::Prepare() {}
void TleService::Initialize() {}
void TleService::Dispose() {}

}  // namespace tarn
