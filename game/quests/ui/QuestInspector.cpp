/*
 * Copies a quest's state into plain fields. Register gives the quest manager a factory that adds
 * the component and binds its quest; Start then takes the snapshot, and afterwards only the score
 * follows the quest through a subscription.
 */
#include "game/quests/ui/QuestInspector.h"

#include "engine/core/GameObject.h"
#include "game/quests/DateValidator.h"
#include "game/quests/Quest.h"
#include "game/quests/QuestManager.h"

namespace tarn {

void QuestInspector::Register() {
  QuestManager::SetInspectorFactory([](engine::GameObject& holder, tarn::Quest& quest) -> engine::Component* {
    auto* inspector = holder.AddComponent<QuestInspector>();
    // The quest must be bound before Start runs, since Start copies nothing without one.
    inspector->Initialize(quest);
    return inspector;
  });
}

void QuestInspector::Start() {
  if (_quest == nullptr) return;
  _id = _quest->ID();
  _currentProgress = _quest->Progress().CurrentScore();
  _targetProgress = _quest->Progress().Goal();
  // Without a tracker the field keeps its default bonus type.
  if (const QuestProgressTracker* tracker = _quest->ProgressTracker()) _bonusType = tracker->BonusType();
  _dailyQuestConfigSE = _quest->DailyQuestConfigSE();
  _rewardID = _dailyQuestConfigSE.rewardID;
  // Worked out once here, so the number doesn't count down while the inspector lives.
  _daysLeft = std::to_string(DateValidator::DaysUntil(_dailyQuestConfigSE.endDate));
  _progressChanged = _quest->Progress().OnProgressChanged.Subscribe([this] {
    if (_quest != nullptr) _currentProgress = _quest->Progress().CurrentScore();
  });
}

void QuestInspector::StartQuest() {
  if (_quest == nullptr) return;
  _quest->StartQuest();
  // Read after the start so that the copy includes this attempt.
  _attemptCount = _quest->AttemptCount();
}

void QuestInspector::OnDestroy() {
  _progressChanged.Reset();
  _quest = nullptr;
}

}  // namespace tarn
