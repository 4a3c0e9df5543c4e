/*
 * Reports quest progress as a difference between two readings of the same model: AfterFrame()
 * keeps each quest's first score by id, and Line() sets the current score against it. AfterFrame()
 * has to run from the first frames on, or progress made before it counts as already there.
 */
#include "QuestsSummary.h"

#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"

namespace tarn::app {

void QuestsSummary::AfterFrame() {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return;
  for (const auto& daily : model->Quests()) {
    const Quest& quest = daily->Quest();
    // try_emplace leaves an id already noted untouched, so later frames cannot move the starting
    // score.
    firstScores_.try_emplace(quest.ID(), quest.Progress().CurrentScore());
  }
}

std::optional<std::string> QuestsSummary::Line() const {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return std::nullopt;
  if (model->Quests().empty()) return "Quests: none";
  std::string line = "Quests:";
  bool first = true;
  for (const auto& daily : model->Quests()) {
    const Quest& quest = daily->Quest();
    const int score = quest.Progress().CurrentScore();
    const auto seen = firstScores_.find(quest.ID());
    // A quest never noted counts as no gain; one first seen at 2 and now at 5 gives 3.
    const int gain = seen == firstScores_.end() ? 0 : score - seen->second;
    line += first ? " " : ", ";
    first = false;
    line += std::to_string(quest.ID()) + " " + std::string(ToString(daily->Type())) + " " +
            std::to_string(score) + "/" + std::to_string(quest.Progress().Goal());
    // to_string writes the minus sign itself, so just the plus is added here.
    if (gain != 0) line += " (" + std::string(gain > 0 ? "+" : "") + std::to_string(gain) + ")";
  }
  return line;
}

}  // namespace tarn::app
