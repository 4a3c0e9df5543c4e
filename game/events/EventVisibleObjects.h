#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

// A road piece's holder of the event modes' interactive objects. Declared for the
// road pieces that point to it.
// pending: the collection event, which brings the interactive objects
class EventVisibleObjects : public engine::Component {
 public:
  // pending: the event room, which adds the decorations and hides the quest's objects
  engine::Task<> Init(std::vector<std::string> itemsPaths, QuestType questType) { co_return; }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
