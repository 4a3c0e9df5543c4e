#include "game/ui/PropsManager.h"

namespace tarn {

// Props come with the daily quests; the menu already asks for them at the right moment.
void PropsManager::SpawnProps() {}

}  // namespace tarn
