#include "CloudAccount.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/DurableFile.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/core/services/StellanStatsService.h"

namespace tarn::app {

namespace fs = std::filesystem;
using Hold = platform::FolderGamesOptions::Hold;

namespace {
constexpr const char* kAchievementListPath = "PlayGames/Achievements.json";
}  // namespace

fs::path CloudFolder(const fs::path& data, const std::string& option) {
  if (!option.empty()) return fs::path(option);
  std::error_code ec;
  // Made absolute so that a bare name has a parent to stand beside: "A" in /home/runs becomes
  // /home/runs/A and gives /home/runs/cloud.
  fs::path folder = fs::absolute(data, ec).lexically_normal();
  if (ec) folder = data.lexically_normal();
  // A trailing slash leaves an empty file name, and the parent of "runs/A/" is "runs/A", which
  // would put the cloud inside the data folder. Cutting it first gives "runs/cloud".
  if (!folder.has_filename()) folder = folder.parent_path();  // "runs/A/"
  return folder.parent_path() / "cloud";
}

// Empty text is a valid choice, Hold::None, while nullopt means the text was not understood;
// callers must keep the two apart.
std::optional<Hold> ParseCloudHold(const std::string& option) {
  if (option.empty()) return Hold::None;
  if (option == "before-commit") return Hold::BeforeCommit;
  if (option == "after-commit") return Hold::AfterCommit;
  return std::nullopt;
}

platform::FolderGamesOptions CloudOptions(const fs::path& data, const fs::path& cloud,
                                          const std::optional<std::string>& account, Hold hold) {
  platform::FolderGamesOptions options;
  options.cloudFolder = cloud;
  options.account = account;
  options.hold = hold;
  // Without an account there is nothing to digest, so unsyncedFolder keeps its default.
  if (account) options.unsyncedFolder = data / "saved-games" / authcloudsave::CloudUserDigest(*account);
  return options;
}

std::vector<platform::FolderAchievementDefinition> PlatformAchievementList() {
  const std::optional<std::string> text = engine::Resources::LoadText(kAchievementListPath);
  if (!text) {
    engine::Debug::LogWarning(std::string("[Runner] No ") + kAchievementListPath +
                              ": the platform has no achievements");
    return {};
  }
  std::string error;
  if (auto list = platform::ParseAchievementList(*text, &error)) return std::move(*list);
  engine::Debug::LogWarning(std::string("[Runner] ") + kAchievementListPath + " is unreadable (" + error +
                            "): the platform has no achievements");
  return {};
}

void InstallFolderGamesServices(const platform::FolderGamesOptions& options) {
  platform::FolderGamesOptions withList = options;
  // A list given by the caller wins; the package's list is read only when there is none. The copy
  // is needed because `options` is const.
  if (withList.achievements.empty()) withList.achievements = PlatformAchievementList();
  platform::PlayGamesPlatform::Install(
      std::make_shared<platform::FolderGamesClient>(withList, engine::Application::Require().mainThread()));
}

std::string StatisticsSummaryLine() {
  const StatsRunTally& tally = StellanStatsService::RunTally();
  std::int64_t uploaded = 0;
  bool signedIn = false;
  // The cast gives null when no client or one of another kind is installed; the line then reports
  // 0 uploaded and not signed in.
  if (const auto folder =
          std::dynamic_pointer_cast<platform::FolderGamesClient>(platform::PlayGamesPlatform::Installed())) {
    uploaded = folder->UploadedEventsCount();
    signedIn = folder->IsAuthenticated();
  }
  std::string line = "Statistics: " + std::to_string(tally.Total()) + " recorded (raceCompleted " +
                     std::to_string(tally.raceCompleted) + ", progressUpdate " +
                     std::to_string(tally.progressUpdate) + ", moneyEarned " +
                     std::to_string(tally.moneyEarned) + "), " + std::to_string(uploaded) + " uploaded";
  if (uploaded == 0 && !signedIn) line += " (not signed in)";
  return line;
}

void LoadInstallRecord(const fs::path& data, std::int64_t machineNowMs) {
  const fs::path file = data / "install.json";
  // Both times are cleared first, so the early return after a failed write leaves them at 0,
  // meaning unknown.
  engine::PackageInfoData& package = engine::PackageInfo::Data();
  package.firstInstallTime = 0;
  package.lastUpdateTime = 0;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    nlohmann::ordered_json record;
    record["firstInstallTime"] = machineNowMs;
    record["lastUpdateTime"] = machineNowMs;
    if (const auto error = engine::ReplaceFileDurably(file, record.dump())) {
      engine::Debug::LogWarning("[Runner] install.json not written, install time unknown: " + *error);
      return;
    }
  }
  // A record just written is read back through this same path. Parsing and at() throw on damaged
  // text or a missing key, and the handler clears both times, so a file with only firstInstallTime
  // does not leave half a record.
  try {
    std::ifstream in(file);
    const nlohmann::json record = nlohmann::json::parse(in);
    package.firstInstallTime = record.at("firstInstallTime").get<std::int64_t>();
    package.lastUpdateTime = record.at("lastUpdateTime").get<std::int64_t>();
  } catch (const std::exception& e) {
    package.firstInstallTime = 0;
    package.lastUpdateTime = 0;
    engine::Debug::LogWarning("[Runner] install.json is unreadable, install time unknown: " +
                              std::string(e.what()));
  }
}

}  // namespace tarn::app
