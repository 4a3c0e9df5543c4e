// The seasonal quests at boot: with the weekly events switched off by the remote
// configuration, the dated quests are built from the catalogue and the remote rotation,
// and the summary tells them; with the events on there are none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct BootRun {
  int code = -1;
  std::string output;
  std::string log;
};

// gtest builds a new fixture for each test, so the temporary folder, and with it the stored state,
// is not shared between tests.
class QuestBootTest : public ::testing::Test {
 protected:
  // The name picks both the data folder and the output file, so a second boot under the same name
  // would start from the first one's store. No --log is passed; the log is read from tarn.log in
  // the data folder.
  BootRun Boot(const std::string& name, std::vector<std::string> extra) {
    const fs::path data = dir.path() / name;
    // The fixed start is the first day of the range in kInRange, 25.10.2025 to 01.11.2025, so the
    // result does not depend on the day the test runs.
    std::vector<std::string> args = {
        "play", "--mode", "boot", "--data", data.string(), "--start-time", "2025-10-25T12:00:00Z"};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path output = dir.path() / (name + ".out");
    BootRun run;
    run.code = test::RunProcess(TARN_BINARY, args, output);
    run.output = test::ReadFile(output);
    run.log = test::ReadFile(data / "tarn.log");
    return run;
  }
  fs::path EventsOff() {
    // Starts from the settings in the source tree and changes one flag, so the rest of the section
    // stays as the game has it.
    nlohmann::json section = nlohmann::json::parse(
        test::ReadFile(fs::path(TARN_SOURCE_DIR) / "assets" / "RemoteConfig" / "TleRemoteSettings.json"));
    section["tleRemote_cfg"]["IsEnable"] = false;
    fs::path remote = dir.path() / "events-off.json";
    // The section goes in as a string holding JSON, not as a nested object, hence the two dumps:
    // the inner one makes the text, the outer one escapes it.
    std::ofstream(remote) << nlohmann::json{{"TleRemoteSettings", section.dump()}}.dump();
    return remote;
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  test::TempDir dir;
};

constexpr const char* kInRange = "<color=yellow> Quest id 1. Is in range 25.10.2025 - 01.11.2025</color>";

TEST_F(QuestBootTest, WithTheWeeklyEventsOffTheDatedQuestsRun) {
  const BootRun run = Boot("off", {"--remote-config", EventsOff().string()});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Has(run.log, kInRange)) << run.log;
  EXPECT_TRUE(Has(run.log, "[Quest Init] Finish")) << run.log;
  EXPECT_TRUE(Has(run.output, "Quests: 1 Halloween 0/10\n")) << run.output;
}

TEST_F(QuestBootTest, WithTheWeeklyEventsOnThereAreNoQuests) {
  const BootRun run = Boot("on", {});
  // Needed beside the absences below, which a run that died early would show as well.
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(Has(run.log, kInRange)) << run.log;
  EXPECT_FALSE(Has(run.log, "[Quest Init] Finish")) << run.log;
  EXPECT_FALSE(Has(run.output, "Quests:")) << run.output;
}

}  // namespace
}  // namespace tarn
