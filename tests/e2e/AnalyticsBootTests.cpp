/*
 * Boots the game on an empty data folder and checks the player it sets up in prefs.json and the
 * events it writes to analytics.jsonl. The fixture runs the binary as a child process, twice on
 * the same folder, to tell what happens once from what happens on each start. The last test drives
 * the application object frame by frame inside the test process, which lets it choose the Android
 * platform. Files are read after the process has ended or the application has shut down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/GameInstall.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Runs `tarn` to its end with its output in a file; the exit code.
int RunTarn(const std::vector<std::string>& args, const fs::path& out) {
  return test::RunProcess(TARN_BINARY, args, out);
}

std::string ReadText(const fs::path& path) { return test::ReadFile(path); }

// The parse throws on a malformed or blank line, so a damaged analytics file fails the test
// instead of being passed over.
std::vector<nlohmann::json> JsonLines(const fs::path& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class AnalyticsBootTest : public ::testing::Test {
 protected:
  // Each call is one more launch on the same data folder, so the second call sees what the first
  // one stored. A nonzero exit is recorded as a failure and the store is still read.
  nlohmann::json Boot() {
    const int code = RunTarn({"play", "--mode", "boot", "--seconds", "20", "--data", data.string(), "--log",
                              (scratch.path() / "run.log").string()},
                             scratch.path() / "out.txt");
    EXPECT_EQ(code, 0) << ReadText(scratch.path() / "out.txt");
    return nlohmann::json::parse(ReadText(data / "prefs.json"));
  }
  // The file keeps the lines of earlier boots, so after the second boot a count of 1 means that
  // the first boot sent the event and the second did not.
  std::vector<nlohmann::json> Events(const std::string& name) const {
    std::vector<nlohmann::json> found;
    for (const auto& line : JsonLines(data / "analytics.jsonl"))
      if (line.value("name", "") == name) found.push_back(line);
    return found;
  }

  // Must stay declared before data, whose initialiser calls scratch.path(); members are
  // initialised in the order of their declaration.
  test::TempDir scratch;
  fs::path data = scratch.path() / "data";
};

TEST_F(AnalyticsBootTest, AFirstBootSetsThePlayerUpAndReportsItAndTheDevice) {
  const nlohmann::json prefs = Boot();
  ASSERT_TRUE(prefs.contains("Nickname"));
  // Each stored entry is an object that keeps a text under "s" or a whole number under "i".
  // regex_match needs the whole nickname to fit, not a part of it.
  EXPECT_TRUE(std::regex_match(prefs["Nickname"]["s"].get<std::string>(), std::regex("Player_[0-9]+")))
      << prefs["Nickname"];
  EXPECT_EQ(prefs["Money"]["i"], 5000);
  EXPECT_EQ(prefs["FirstOpen"]["i"], 0);
  EXPECT_EQ(prefs["TotalSessionCount"]["i"], 1);

  const auto money = Events("MoreMoney");
  ASSERT_EQ(money.size(), 1u);
  // Compares the whole object, so an extra parameter fails as well. The difference equals the
  // total because the balance starts from zero.
  EXPECT_EQ(money[0]["params"],
            nlohmann::json::parse(R"({"Source":"InGame","BalanceDifference":5000,"TotalBalance":5000})"));
  ASSERT_EQ(Events("device_parameters").size(), 1u);
  for (const char* key : {"ram_mb", "cpu", "cpu_cores", "gpu_mem_mb", "resolution"})
    EXPECT_TRUE(Events("device_parameters")[0]["params"].contains(key)) << key;
  ASSERT_EQ(Events("DeviceInfo").size(), 1u);
  for (const char* key : {"RAM", "DeviceModel", "Processor", "GraphicProcessor", "ScreenResolution"})
    EXPECT_TRUE(Events("DeviceInfo")[0]["params"].contains(key)) << key;
  EXPECT_EQ(prefs["DeviceParametersSent"]["i"], 1);
  EXPECT_EQ(prefs["DeviceInfoAnalytics.Sended"]["i"], 1);

  // The second boot is no longer the first, keeps the player, and reports the device
  // and the starting money no more.
  const nlohmann::json again = Boot();
  EXPECT_EQ(again["FirstOpen"]["i"], 1);
  EXPECT_EQ(again["TotalSessionCount"]["i"], 2);
  EXPECT_EQ(again["Nickname"], prefs["Nickname"]);
  EXPECT_EQ(Events("MoreMoney").size(), 1u);
  EXPECT_EQ(Events("device_parameters").size(), 1u);
  EXPECT_EQ(Events("DeviceInfo").size(), 1u);
}

// The same boot in process on a phone, the platform the game is made for: the
// library-level sender starts the remote configuration there, and the events of the
// player's first start still reach the data folder.
TEST(AnalyticsPhoneBootTest, APhoneBootReportsThePlayerAndTheDevice) {
  test::TempDir data;
  engine::ApplicationOptions options;
  options.dataPath = data.path();
  options.assetsPath = fs::path(TARN_SOURCE_DIR) / "assets";
  options.platform = engine::RuntimePlatform::Android;
  {
    // The inner block destroys the application before its files are read.
    engine::Application app(options);
    InstallGame(app);
    app.Start(0);
    // 20 * 60 = 1200 frames of 1/60 s make 20 simulated seconds, the same length as the fixture's
    // boot.
    for (int frame = 0; frame < 20 * 60; ++frame) app.Tick(1.0f / 60.0f);
    app.Shutdown();
  }
  const auto lines = JsonLines(data.path() / "analytics.jsonl");
  std::vector<std::string> names;
  names.reserve(lines.size());
  for (const auto& line : lines) names.push_back(line.value("name", ""));
  for (const char* name : {"MoreMoney", "device_parameters", "DeviceInfo", "screen_view"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  const auto prefs = nlohmann::json::parse(ReadText(data.path() / "prefs.json"));
  EXPECT_EQ(prefs["FirstOpen"]["i"], 0);
  EXPECT_EQ(prefs["TotalSessionCount"]["i"], 1);
  EXPECT_EQ(prefs["Money"]["i"], 5000);
}

}  // namespace
}  // namespace tarn
