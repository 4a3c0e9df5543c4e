#pragma once

// The summary's quest line: once the seasonal quests exist, each listed quest with its
// id, kind, score of its goal and what this run added ("Quests: 1 Halloween 3/10 (+3)"),
// or "Quests: none". Scores are first seen after the frame that lists a quest.

#include <map>
#include <optional>
#include <string>

namespace tarn::app {

class QuestsSummary {
 public:
  // Notes the score of every quest seen for the first time.
  void AfterFrame();
  // None while no quest model exists.
  std::optional<std::string> Line() const;

 private:
  std::map<int, int> firstScores_;  // quest id -> score when first seen
};

}  // namespace tarn::app
