/*
 * Answers achievement calls from the fields a test sets. Each call records its text, then throws
 * if a message is set, and only then works out its outcome, so a throwing call uses up no scripted
 * failure and changes no state. The outcome is fixed in a closure at that moment, and Deliver
 * drops it, keeps it or posts it.
 */
#include "platform/testing/ScriptedAchievements.h"

#include <algorithm>
#include <stdexcept>

#include "engine/text/Format.h"

namespace tarn::platform {

void ScriptedAchievements::ReleaseWithheld() {
  while (!withheld_.empty()) {
    mainThread_->Post(std::move(withheld_.front()));
    withheld_.pop_front();
  }
}

// Cuts ids out of the recorded text: "report " has 7 characters and " 100" has 4, so "report a
// 100" (12 long) gives substr(7, 1), "a". Refused and throwing reports count too, as they are
// recorded first.
std::vector<std::string> ScriptedAchievements::Unlocks() const {
  std::vector<std::string> ids;
  for (const std::string& call : calls) {
    if (call.starts_with("report ") && call.ends_with(" 100"))
      ids.push_back(call.substr(7, call.size() - 11));
  }
  return ids;
}

void ScriptedAchievements::Deliver(std::function<void()> answer) {
  // Losing wins over withholding: with both set, the answer is dropped and Withheld() does not
  // grow.
  if (loseAnswers) return;
  if (withhold) {
    withheld_.push_back(std::move(answer));
    return;
  }
  mainThread_->Post(std::move(answer));
}

void ScriptedAchievements::LoadAchievements(LoadCallback completed) {
  calls.emplace_back("load");
  if (throwMessage) throw std::runtime_error(*throwMessage);
  std::optional<std::vector<AchievementState>> answer;
  if (failLoads_ > 0) {
    --failLoads_;
  } else {
    // A copy, so changes to states after the call do not show in an answer still waiting.
    answer = states;
  }
  Deliver([completed = std::move(completed), answer = std::move(answer)] {
    if (completed) completed(answer);
  });
}

void ScriptedAchievements::ReportProgress(const std::string& id, double percent, ReportCallback completed) {
  calls.push_back("report " + id + " " + engine::ToStringShortest(percent));
  if (throwMessage) throw std::runtime_error(*throwMessage);
  const bool taken = !Refused(id);
  if (taken && percent >= 100.0) {
    // An id already present is updated in place, so a repeated report adds no second entry.
    const auto it = std::find_if(states.begin(), states.end(), [&id](const auto& s) { return s.id == id; });
    AchievementState added;
    added.id = id;
    AchievementState& state = it != states.end() ? *it : states.emplace_back(std::move(added));
    state.completed = true;
    state.percentCompleted = 100.0;
  }
  Deliver([completed = std::move(completed), taken] {
    if (completed) completed(taken);
  });
}

void ScriptedAchievements::SetStepsAtLeast(const std::string& id, std::int32_t steps,
                                           ReportCallback completed) {
  calls.push_back("steps " + id + " " + std::to_string(steps));
  if (throwMessage) throw std::runtime_error(*throwMessage);
  const bool taken = !Refused(id);
  Deliver([completed = std::move(completed), taken] {
    if (completed) completed(taken);
  });
}

}  // namespace tarn::platform
