#include "game/core/ConnectioFailService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void ConnectioFailService::Prepare() {}
void ConnectioFailService::Initialize() {}
void ConnectioFailService::Dispose() {}

}  // namespace tarn
