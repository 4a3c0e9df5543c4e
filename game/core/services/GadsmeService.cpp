#include "game/core/services/GadsmeService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void GadsmeService::Prepare() {}
void GadsmeService::Initialize() {}
void GadsmeService::Dispose() {}

}  // namespace tarn
