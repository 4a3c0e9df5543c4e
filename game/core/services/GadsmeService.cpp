#include "game/core/services/GadsmeService.h"

namespace tarn {

// The service only takes its place in the start-up order.
// pending: the in-world ads, which bring the service's behaviour
void GadsmeService::Prepare() {}
void GadsmeService::Initialize() {}
void GadsmeService::Dispose() {}

}  // namespace tarn
