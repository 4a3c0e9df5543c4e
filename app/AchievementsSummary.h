#pragma once

// The runner's "Achievements:" line: what the player has earned (the store's keys of
// the catalogue), what of it is new this run, and what the platform confirms.

#include <string>
#include <vector>

namespace tarn::app {

// The catalogue keys the current application's store holds as earned, in catalogue order.
std::vector<std::string> EarnedAchievements();

// "Achievements: E of 42 earned (new this run: a, b); C confirmed by the platform", or
// "not signed in" in place of the confirmed count; `atStart` is what was earned before.
std::string AchievementsSummaryLine(const std::vector<std::string>& atStart);

}  // namespace tarn::app
