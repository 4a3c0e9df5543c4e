#pragma once

#include "engine/core/Event.h"

namespace tarn {

// A quest's counter towards its goal. Once the goal is reached the record is frozen.
class QuestProgress {
 public:
  QuestProgress(int goal, int rewardId) : _goal(goal), _rewardId(rewardId) {}
  QuestProgress(const QuestProgress&) = delete;
  QuestProgress& operator=(const QuestProgress&) = delete;

  int CurrentScore() const { return _currentProgress; }
  // Clamped to 0..Goal; ignored once the goal was reached. Raises OnProgressChanged
  // (also for an unchanged value), then OnGoalReached when the goal is met.
  void CurrentScore(int value);
  int Goal() const { return _goal; }
  int RewardId() const { return _rewardId; }
  // A goal of 0 counts as reached from the start, without OnGoalReached.
  bool IsProgressReached() const { return _currentProgress >= _goal; }

  engine::Event<> OnProgressChanged;
  engine::Event<int> OnGoalReached;  // the RewardId

 private:
  int _currentProgress = 0;
  int _goal;
  int _rewardId;
};

}  // namespace tarn
