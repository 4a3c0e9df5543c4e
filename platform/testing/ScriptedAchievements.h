#pragma once

// The achievements of the scripted games client: the states a load answers (or its
// failure), refusals per id, an exception at the call, answers withheld until released
// or lost, and every call recorded. A client without achievements is the scripted
// client's SetOffersAchievements(false). Answers are posted to the main thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/gameservices/PlayGamesAchievements.h"

namespace tarn::platform {

class ScriptedAchievements : public IPlayGamesAchievements {
 public:
  explicit ScriptedAchievements(std::shared_ptr<engine::MainThreadQueue> mainThread)
      : mainThread_(std::move(mainThread)) {}

  // ---- the script ----
  // What a load answers; a report that completes an id adds it here as completed.
  std::vector<AchievementState> states;
  // The next `times` loads answer none.
  void FailLoads(int times) { failLoads_ = times; }
  // Reports of these ids answer false (an empty id: every report).
  std::set<std::string> refused;
  // The calls throw this message.
  std::optional<std::string> throwMessage;
  // Later answers wait until released (posted then), or never come.
  bool withhold = false;
  bool loseAnswers = false;
  void ReleaseWithheld();
  std::size_t Withheld() const { return withheld_.size(); }

  // ---- what happened ----
  // "load", "report <id> <percent>", "steps <id> <n>".
  std::vector<std::string> calls;
  // The ids reported as completed (100 percent), in call order.
  std::vector<std::string> Unlocks() const;

  // ---- the client ----
  void LoadAchievements(LoadCallback completed) override;
  void ReportProgress(const std::string& id, double percent, ReportCallback completed) override;
  void SetStepsAtLeast(const std::string& id, std::int32_t steps, ReportCallback completed) override;

 private:
  void Deliver(std::function<void()> answer);
  bool Refused(const std::string& id) const { return refused.contains(id) || refused.contains(""); }

  std::shared_ptr<engine::MainThreadQueue> mainThread_;
  int failLoads_ = 0;
  std::deque<std::function<void()>> withheld_;
};

}  // namespace tarn::platform
