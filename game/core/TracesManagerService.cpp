#include "game/core/TracesManagerService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void TracesManagerService::Prepare() {}
void TracesManagerService::Initialize() {}
void TracesManagerService::Dispose() {}

}  // namespace tarn
