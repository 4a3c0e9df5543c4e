#include "game/player/CarSelectedHandlerService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void CarSelectedHandlerService::Prepare() {}
void CarSelectedHandlerService::Initialize() {}
void CarSelectedHandlerService::Dispose() {}

}  // namespace tarn
