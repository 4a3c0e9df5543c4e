#pragma once

// The persisted state of the quests, stored inside the daily-quest record.

#include <string>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

class Quest;

struct QuestSave {
  int ID = 0;
  int CurrentScore = 0;
  int AttemptCount = 0;
  bool GoalReached = false;
  std::string LastPlayDay;  // "dd.MM.yyyy"
  TARN_FIELDS(ID, CurrentScore, AttemptCount, GoalReached, LastPlayDay)

  QuestSave() = default;
  explicit QuestSave(const Quest& quest);
  bool operator==(const QuestSave&) const = default;
};

struct QuestsSave {
  std::vector<QuestSave> _save;
  TARN_FIELDS(_save)

  const std::vector<QuestSave>& Save() const { return _save; }
  // The first record of the quest's id gets its state; none: a new record is appended.
  void AddOrUpdate(const Quest& quest);
  // Every record of that id.
  void Remove(int id);
  void Clear() { _save.clear(); }
  bool operator==(const QuestsSave&) const = default;
};

}  // namespace tarn
