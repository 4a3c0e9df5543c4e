/*
 * Stores a quest's score, tells the listeners, and ignores further values once the goal is met.
 */
#include "game/quests/QuestProgress.h"

#include <algorithm>

namespace tarn {

void QuestProgress::CurrentScore(int value) {
  if (_currentProgress >= _goal) return;
  _currentProgress = std::clamp(value, 0, std::max(_goal, 0));
  OnProgressChanged();
  if (_currentProgress >= _goal) OnGoalReached(_rewardId);
}

}  // namespace tarn
