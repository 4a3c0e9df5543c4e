#pragma once

// The achievements of the games-services client: the player's states loaded, a
// percentage reported, steps set at least to a value. Every answer arrives on the main
// thread in a later frame; a report completes with whether the platform took it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"

namespace tarn::platform {

// One achievement as the platform holds it for the signed-in player.
struct AchievementState {
  std::string id;
  bool completed = false;
  double percentCompleted = 0;  // 0 to 100
  engine::DateTime lastReportedDate;
};

class IPlayGamesAchievements {
 public:
  // None: the load failed.
  using LoadCallback = std::function<void(std::optional<std::vector<AchievementState>>)>;
  using ReportCallback = std::function<void(bool)>;

  virtual ~IPlayGamesAchievements() = default;
  // The player's states; may throw when the load cannot start.
  virtual void LoadAchievements(LoadCallback completed) = 0;
  // 100 unlocks; may throw.
  virtual void ReportProgress(const std::string& id, double percent, ReportCallback completed) = 0;
  // An incremental achievement's steps raised to `steps`; may throw.
  virtual void SetStepsAtLeast(const std::string& id, std::int32_t steps, ReportCallback completed) = 0;
};

}  // namespace tarn::platform
