#include "game/core/FirstSessionService.h"

namespace tarn {

// The session announcement comes with the remote configuration; until then the service
// only takes its place in the start-up order.
void FirstSessionService::Prepare() {}
void FirstSessionService::Initialize() {}
void FirstSessionService::Dispose() {}

}  // namespace tarn
