#pragma once

// The quest test panel: publish a test bonus, rebuild the quest list, create every
// catalogue quest, complete them all and reset the quest data. Normal play never
// creates a model for it, and its button panel hides itself when it starts.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class DailyQuestModel;
struct DailyQuestsData;

class DailyQuestModelTest : public engine::Component {
 public:
  int _questReplaceID = 0;  // an editor value the panel does not use

  // Keeps the model and its stored record.
  void Initialize(DailyQuestModel& model);

  // A Pumpkin bonus on the quest event bus.
  void TestEvent();
  void TestCycleEnd();
  // As if a quest period had ended: the list is rebuilt.
  void SwitchToNextDay();
  void CompleteAllQuests();
  // One fresh quest per catalogue entry, whatever its dates.
  void CreateAllQuests();
  // An empty quest record and the standard strategy: the list ends empty.
  void ResetToDefaultState();
  void ClaimReward() {}

  DailyQuestModel* Model() const;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  tarn::DailyQuestsData* _dailyQuestsData = nullptr;
  DailyQuestModel* _dailyQuestModel = nullptr;
};

// The test panel's buttons; none is wired, and the panel hides itself when it starts.
class UIDebugController : public engine::Component {
 public:
  engine::Ref<DailyQuestModelTest> _dailyQuestModelTest;
  engine::Ref<engine::ui::Button> _nextDayButton;
  engine::Ref<engine::ui::Button> _defaultStayButton;
  engine::Ref<engine::ui::Button> _createAllQuestsButton;
  engine::Ref<engine::ui::Button> _completeQuestsButton;

  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }
};

}  // namespace tarn
