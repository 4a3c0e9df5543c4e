#pragma once

// A road piece's event dressing: the objects a quest's room hides and the decorations
// every event room adds.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

// The objects hidden during one quest type's room.
struct OffObjects {
  tarn::QuestType QuestType = tarn::QuestType::None;
  std::vector<engine::Ref<engine::GameObject>> Objects;
};

class EventVisibleObjects : public engine::Component {
 public:
  std::vector<OffObjects> _offObjects;
  std::vector<engine::Ref<engine::GameObject>> _gameObjects;  // the decorations it created

  // Hides the first matching entry's objects, then adds a decoration per path, in
  // order, each loaded and created under this piece.
  engine::Task<> Init(std::vector<std::string> itemsPaths, QuestType questType);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
