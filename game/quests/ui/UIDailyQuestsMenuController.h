#pragma once

#include "engine/core/Object.h"

namespace tarn {

class DailyQuestModel;

// The daily quests window's show hook: opening it marks the window as visited.
class UIDailyQuestsMenuController : public engine::Component {
 public:
  void Awake() override;
  void Show();
  void Hide() {}
  bool WantsFrameCallbacks() const override { return false; }

 private:
  DailyQuestModel* _dailyQuestModel = nullptr;
};

}  // namespace tarn
