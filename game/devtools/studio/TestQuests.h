#pragma once

// A quest tester (a cheat, so developer builds only): completes or clears one daily
// quest by id and stores it in the daily quests' save.

#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class DailyQuest;

class TestQuests : public engine::Component {
 public:
  int currentQuestId = 0;
  std::vector<std::shared_ptr<DailyQuest>> _allQuests;

  void Awake() override;
  void CompleteQuest() { SetScore(true); }
  void DeleteQuest() { SetScore(false); }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void SetScore(bool complete);
};

}  // namespace tarn
