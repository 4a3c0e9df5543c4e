/*
 * Copies the state of live quests into plain records that can be saved, matched by quest id. The
 * constructor takes a full snapshot, which AddOrUpdate uses for a new quest, while a known quest
 * has its record overwritten in place.
 */
#include "game/quests/QuestsSave.h"

#include <algorithm>

#include "game/quests/Quest.h"

namespace tarn {

QuestSave::QuestSave(const Quest& quest)
    : ID(quest.ID()),
      CurrentScore(quest.Progress().CurrentScore()),
      AttemptCount(quest.AttemptCount()),
      GoalReached(quest.GoalReached()),
      LastPlayDay(quest.LastPlayDay()) {}

void QuestsSave::AddOrUpdate(const Quest& quest) {
  const auto it =
      std::find_if(_save.begin(), _save.end(), [&](const QuestSave& s) { return s.ID == quest.ID(); });
  if (it == _save.end()) {
    _save.emplace_back(quest);
    return;
  }
  // The id already matches, so the other four fields are copied; a field added to QuestSave needs
  // a line here as well as in the constructor.
  it->CurrentScore = quest.Progress().CurrentScore();
  it->AttemptCount = quest.AttemptCount();
  it->GoalReached = quest.GoalReached();
  it->LastPlayDay = quest.LastPlayDay();
}

void QuestsSave::Remove(int id) {
  std::erase_if(_save, [id](const QuestSave& s) { return s.ID == id; });
}

}  // namespace tarn
