#include "game/core/LocalizationInitializeService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void LocalizationInitializeService::Prepare() {}
void LocalizationInitializeService::Initialize() {}
void LocalizationInitializeService::Dispose() {}

}  // namespace tarn
