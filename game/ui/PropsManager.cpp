#include "game/ui/PropsManager.h"

namespace tarn {

// The menu already asks for the props at the right moment.
// pending: the daily quests, which bring the props
void PropsManager::SpawnProps() {}

}  // namespace tarn
