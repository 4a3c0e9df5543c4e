#pragma once

// A quest: a counter with a goal (its own QuestProgress), fed by the tracker of its
// bonus kind while it is attached, made from one catalogue entry.

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/QuestProgress.h"
#include "game/quests/QuestProgressTracker.h"

namespace tarn {

class Quest;

// Turns a quest into display text.
class DescriptionLocalizationHandler {
 public:
  virtual ~DescriptionLocalizationHandler() = default;
  virtual std::string GetDescription(const Quest& quest) const = 0;
};

// The quest's template formatted with the goal as {0}.
class IgnoreDescriptionLocalizationHandler : public DescriptionLocalizationHandler {
 public:
  std::string GetDescription(const Quest& quest) const override;
};

// The translation of the quest's key, else its template; formatted with the goal.
class OrmiDescriptionLocalizationHandler : public DescriptionLocalizationHandler {
 public:
  std::string GetDescription(const Quest& quest) const override;

 private:
  IgnoreDescriptionLocalizationHandler _ignoreDescriptionLocalizationHandler;
  std::string _notExistLocalization = "####";
};

class Quest {
 public:
  class Builder;

  // Keeps every argument but the template (the construction path in use has none).
  Quest(int id, const std::string& descriptionTemplate, std::unique_ptr<QuestProgress> progress,
        QuestProgressTracker* tracker, std::shared_ptr<DescriptionLocalizationHandler> handler,
        std::string descriptionLocalizationKey, std::shared_ptr<const tarn::DailyQuestConfigSE> config);
  Quest(const Quest&) = delete;
  Quest& operator=(const Quest&) = delete;
  // Detaches from the tracker and drops its goal handler.
  ~Quest();

  // Subscribes the quest's own goal handler.
  void Init();
  // One more event run started for this quest today.
  void StartQuest() { ++_attemptCount; }
  // A LastPlayDay other than today resets the attempts and stores today.
  void ValidateLastDay();
  void StartProgressTracking();
  void StopProgressTracking();
  bool IsTracking() const { return _tracking; }

  int ID() const { return _id; }
  const std::string& DescriptionTemplate() const { return _descriptionTemplate; }
  QuestProgress& Progress() const { return *_progress; }
  QuestProgressTracker* ProgressTracker() const { return _progressTracker; }
  const tarn::DailyQuestConfigSE& DailyQuestConfigSE() const { return *_dailyQuestConfigSE; }
  const std::string& DescriptionLocalizationKey() const { return _descriptionLocalizationKey; }
  int AttemptCount() const { return _attemptCount; }
  void AttemptCount(int value) { _attemptCount = value; }
  bool GoalReached() const { return _goalReached; }
  void GoalReached(bool value) { _goalReached = value; }
  const std::string& LastPlayDay() const { return _lastPlayDay; }
  void LastPlayDay(std::string value) { _lastPlayDay = std::move(value); }
  const DescriptionLocalizationHandler& DescriptionHandler() const {
    return *_descriptionLocalizationHandler;
  }

  // Raised once, when the goal is reached.
  engine::Event<Quest&> OnQuestGoalReached;

 private:
  void HandleGoalReached();

  int _id;
  std::string _descriptionTemplate;
  std::unique_ptr<QuestProgress> _progress;
  QuestProgressTracker* _progressTracker;
  std::shared_ptr<const tarn::DailyQuestConfigSE> _dailyQuestConfigSE;
  std::string _descriptionLocalizationKey;
  int _attemptCount = 0;
  bool _goalReached = false;
  std::string _lastPlayDay;
  std::shared_ptr<DescriptionLocalizationHandler> _descriptionLocalizationHandler;
  engine::Subscription _goalHandler;
  bool _tracking = false;
  std::shared_ptr<QuestProgressTracker> _ownedTracker;  // the builder's default tracker
};

// Starts with a progress of goal 1 and reward 1, the empty tracker and the ignoring
// description handler. The template set here is not passed on.
class Quest::Builder {
 public:
  Builder();

  Builder& SetID(int id);
  Builder& SetDescriptionTemplate(std::string text);
  Builder& SetProgress(std::unique_ptr<QuestProgress> progress);
  Builder& SetQuestProgressTracker(QuestProgressTracker* tracker);
  Builder& SetDescriptionLocalizationHandler(std::shared_ptr<DescriptionLocalizationHandler> handler);
  Builder& SetDescriptionLocalizationKey(std::string key);
  Builder& SetDailyQuestConfigSE(std::shared_ptr<const tarn::DailyQuestConfigSE> config);
  std::unique_ptr<Quest> Build();

 private:
  int _id = 0;
  std::string _descriptionTemplate;
  std::unique_ptr<QuestProgress> _progress;
  // The default tracker, handed to the quest built with it.
  std::shared_ptr<QuestProgressTracker> _ownEmptyTracker;
  QuestProgressTracker* _questProgressTracker;
  std::shared_ptr<DescriptionLocalizationHandler> _descriptionLocalizationHandler;
  std::string _descriptionLocalizationKey;
  std::shared_ptr<const tarn::DailyQuestConfigSE> _dailyQuestConfigSE;
};

}  // namespace tarn
