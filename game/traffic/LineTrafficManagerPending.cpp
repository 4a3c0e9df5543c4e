// Stand-in for a step of the manager's traffic pass that the room side calls while
// that pass is still being written beside it. Weak, so the pass's own definition
// replaces it; delete this file once the pass is in.

#include "game/traffic/LineTrafficManager.h"

namespace tarn {

[[gnu::weak]] void LineTrafficManager::RefreshEntries() {}

}  // namespace tarn
