// The runner's games-services options from outside: refused names and holds, no cloud
// folder without an account, and the install record taken from the machine's clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process inside a temporary folder and judges it by exit code,
// captured output, log and the files it leaves behind. The first test feeds bad option values and
// expects exit code 2 with no data folder made. The second boots twice over one data folder, so
// its last check depends on the install.json that the first boot wrote.
TEST(CloudRunnerTest, AnAccountOutsideThePatternOrAnUnknownHoldIsAUsageError) {
  test::TempDir dir;
  const fs::path data = dir.path() / "A";
  const std::vector<std::vector<std::string>> refused = {{"--account", "two words"},
                                                         {"--account", std::string(65, 'x')},
                                                         {"--account", "../up"},
                                                         {"--account", "X", "--cloud-hold", "midway"}};
  for (const auto& extra : refused) {
    std::vector<std::string> args = {"play", "--mode", "boot", "--frames", "1", "--data", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path out = dir.path() / "out.txt";
    EXPECT_EQ(test::RunProcess(TARN_BINARY, args, out), 2) << extra.back();
    EXPECT_NE(test::ReadFile(out).find("tarn: --"), std::string::npos) << test::ReadFile(out);
  }
  // One check after the loop covers the four cases, because they share this path and a folder made
  // by an earlier run would still be here.
  EXPECT_FALSE(fs::exists(data)) << "refused before the data folder is touched";
}

TEST(CloudRunnerTest, WithoutAnAccountABootMakesNoCloudAndRecordsTheInstallOnce) {
  test::TempDir dir;
  const fs::path data = dir.path() / "A";
  const fs::path log = dir.path() / "run.log";
  const std::vector<std::string> args = {
      "play",  "--mode",     "boot",         "--seconds",           "40", "--data", data.string(),
      "--log", log.string(), "--start-time", "2020-01-01T00:00:00Z"};
  ASSERT_EQ(test::RunProcess(TARN_BINARY, args), 0);
  EXPECT_NE(test::ReadFile(log).find("[Scene] Loaded TarnMainMenu (2)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "cloud"));
  EXPECT_FALSE(fs::exists(data / "saved-games"));

  const auto record = nlohmann::json::parse(test::ReadFile(data / "install.json"));
  const std::int64_t installed = record.at("firstInstallTime");
  EXPECT_EQ(record.at("lastUpdateTime"), installed);
  // Read as Unix milliseconds, 2020-01-01 is 1'577'836'800'000, below this bound, so a record
  // stamped from --start-time would fail here.
  EXPECT_GT(installed, 1'700'000'000'000) << "the machine's clock, not --start-time";
  // Boots again over the same folder, this time without --start-time; the install time must come
  // back unchanged.
  ASSERT_EQ(
      test::RunProcess(TARN_BINARY, {"play", "--mode", "boot", "--frames", "5", "--data", data.string()}), 0);
  EXPECT_EQ(nlohmann::json::parse(test::ReadFile(data / "install.json")).at("firstInstallTime"), installed);
}

}  // namespace
}  // namespace tarn
