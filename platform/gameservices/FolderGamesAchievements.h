#pragma once

// The folder stand-in's achievements. The platform's list (`Achievements.json` of the
// game's package: {"achievements":[{"id":…,"totalSteps":n}]}) names them; one step is
// a plain achievement, more an incremental one. With an account the player's states
// live in `<cloud>/<account>/achievements.json`, replaced durably under the account's
// `.lock`, so two devices of one account see each other's unlocks. 100 percent, or
// steps reaching the total, completes; an unknown id, steps on a plain achievement or
// no signed-in account answer false. A new completion logs
// "[PlayGames] Achievement unlocked: <id>" and shows the platform's toast for 3 s
// (several in turn).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/gameservices/PlayGamesAchievements.h"

namespace tarn::platform {

struct FolderAchievementDefinition {
  std::string id;
  std::int32_t totalSteps = 1;  // 1: plain
};

// The platform's list from its JSON text; none (with the reason) when unreadable.
std::optional<std::vector<FolderAchievementDefinition>> ParseAchievementList(std::string_view text,
                                                                             std::string* error = nullptr);

class FolderGamesAchievements : public IPlayGamesAchievements {
 public:
  static constexpr double ToastSeconds = 3.0;

  struct Account {
    std::filesystem::path folder;  // <cloud>/<account>
    std::function<bool()> signedIn;
  };

  FolderGamesAchievements(std::vector<FolderAchievementDefinition> list, Account account,
                          std::shared_ptr<engine::MainThreadQueue> mainThread);
  ~FolderGamesAchievements() override;

  void LoadAchievements(LoadCallback completed) override;
  void ReportProgress(const std::string& id, double percent, ReportCallback completed) override;
  void SetStepsAtLeast(const std::string& id, std::int32_t steps, ReportCallback completed) override;

  // The ids the account's file holds as completed, read now; empty without an account.
  std::vector<std::string> CompletedIds() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarn::platform
