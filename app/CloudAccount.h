#pragma once

// The runner's games services and package record: the folder that stands for the cloud
// (beside the data folder unless named), the device's account, the commit hold a kill
// test stops the process at, and install.json, the package's install times.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservices/FolderGamesClient.h"

namespace tarn::app {

// `--cloud` as given, else the folder "cloud" beside the data folder.
std::filesystem::path CloudFolder(const std::filesystem::path& data, const std::string& option);

// "before-commit", "after-commit" or empty (no hold); nothing for other text.
std::optional<platform::FolderGamesOptions::Hold> ParseCloudHold(const std::string& option);

// The stand-in's options: the device's unsynced copies live in the data folder under
// the salted digest of the account, so the folder never names the account.
platform::FolderGamesOptions CloudOptions(const std::filesystem::path& data,
                                          const std::filesystem::path& cloud,
                                          const std::optional<std::string>& account,
                                          platform::FolderGamesOptions::Hold hold);

// The platform's achievements, from the package's PlayGames/Achievements.json; a
// missing or unreadable list gives none (with one warning).
std::vector<platform::FolderAchievementDefinition> PlatformAchievementList();

// Installs the folder stand-in as the current application's games services, with the
// platform's achievements when `options` names none.
void InstallFolderGamesServices(const platform::FolderGamesOptions& options);

// "Statistics: N recorded (raceCompleted a, progressUpdate b, moneyEarned c), U uploaded",
// with " (not signed in)" after a zero uploaded while nobody is; read after shutdown, so
// the last flush counts.
std::string StatisticsSummaryLine();

// install.json of `data`: written on the folder's first run from `machineNowMs` (both
// times equal, a fresh install), then read into the current application's package
// information. Unreadable: a warning and 0 for both.
void LoadInstallRecord(const std::filesystem::path& data, std::int64_t machineNowMs);

}  // namespace tarn::app
