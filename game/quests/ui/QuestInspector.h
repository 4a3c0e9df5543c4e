#pragma once

// Mirrors one quest's state in fields a developer can read: the quest manager adds one
// per quest to its object. It follows the quest's score until the quest goes.

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

class Quest;

class QuestInspector : public engine::Component {
 public:
  int _id = 0;
  std::string _description;  // never filled
  int _currentProgress = 0;
  int _targetProgress = 0;
  BonusType _bonusType = BonusType::Pumpkin;
  DailyQuestConfigSE _dailyQuestConfigSE;
  int _rewardID = 0;
  int _attemptCount = 0;
  std::string _daysLeft;

  // Adds an inspector per quest to the quest manager's object from now on.
  static void Register();

  tarn::Quest* Quest() const { return _quest; }
  void Initialize(tarn::Quest& quest) { _quest = &quest; }
  // One more attempt on the quest, mirrored (nothing calls it).
  void StartQuest();

  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Set by the quest manager, which destroys the inspector with its quest.
  tarn::Quest* _quest = nullptr;
  engine::Subscription _progressChanged;
};

}  // namespace tarn
