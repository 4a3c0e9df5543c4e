// `tarn play --mode event` with the weekly events off: the menu's event button and the
// invitation's play button lead into the seasonal quest's room, driven to its result;
// a day without a seasonal quest is refused.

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

struct RoomRun {
  int code = -1;
  std::string output;  // standard output and standard error
  std::string log;
};

class QuestRoomRunTest : public ::testing::Test {
 protected:
  RoomRun Play(const std::string& name, const std::string& mode, const std::string& startTime,
               std::vector<std::string> extra = {}) {
    const fs::path data = dir.path() / name;
    std::vector<std::string> args = {"play",
                                     "--mode",
                                     mode,
                                     "--data",
                                     data.string(),
                                     "--start-time",
                                     startTime,
                                     "--remote-config",
                                     EventsOff().string(),
                                     "--probe-urls",
                                     "local"};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path output = dir.path() / (name + ".out");
    RoomRun run;
    run.code = test::RunProcess(TARN_BINARY, args, output);
    run.output = test::ReadFile(output);
    run.log = test::ReadFile(data / "tarn.log");
    return run;
  }
  fs::path EventsOff() {
    fs::path remote = dir.path() / "events-off.json";
    if (fs::exists(remote)) return remote;
    nlohmann::json section = nlohmann::json::parse(
        test::ReadFile(fs::path(TARN_SOURCE_DIR) / "assets" / "RemoteConfig" / "TleRemoteSettings.json"));
    section["tleRemote_cfg"]["IsEnable"] = false;
    std::ofstream(remote) << nlohmann::json{{"TleRemoteSettings", section.dump()}}.dump();
    return remote;
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  test::TempDir dir;
};

TEST_F(QuestRoomRunTest, TheHalloweenButtonLeadsIntoItsRoomWhichIsDrivenToItsResult) {
  const RoomRun run = Play("halloween", "event", "2025-10-25T12:00:00Z");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Has(run.log, "[Runner] pressed EventMainMenuButton")) << run.log;
  EXPECT_TRUE(Has(run.log, "[Runner] pressed PopUpPlay")) << run.log;
  EXPECT_TRUE(Has(run.log, "[Scene] Loaded TarnNight (4)")) << run.log;
  // The room drives the quest's own car, the one quest 1 pays.
  EXPECT_TRUE(Has(run.output, "Event: Halloween quest room on Night, CLS63Premium\nItems: ")) << run.output;
  EXPECT_TRUE(Has(run.output, "Ended: result shown\n")) << run.output;
  EXPECT_TRUE(Has(run.output, "Quests: 1 Halloween ")) << run.output;
}

TEST_F(QuestRoomRunTest, ADayWithoutAPlayableSeasonalQuestIsRefused) {
  // The rotation's week of 2025-08-25 runs quest 4 alone (ChristmasTree, a part of the
  // Christmas quest with no button of its own), so the menu offers no room.
  const RoomRun run = Play("tree", "event", "2025-08-25T12:00:00Z");
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "tarn: no seasonal quest runs today")) << run.output;
  EXPECT_FALSE(Has(run.log, "[Runner] pressed EventMainMenuButton")) << run.log;
}

TEST_F(QuestRoomRunTest, TheBootShowsTheEventButtonWhileTheQuestRuns) {
  const RoomRun run = Play("boot", "boot", "2025-10-25T12:00:00Z", {"--screen", "--seconds", "30"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "<EventMainMenuButton>")) << run.output;
}

}  // namespace
}  // namespace tarn
