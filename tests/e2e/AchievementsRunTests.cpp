// A career win earns its achievements on the device and, with an account, on the
// platform; a second device of the account learns them from the platform without
// sending them again; without an account they are only kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EasyBots.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStart = "2025-06-01T12:00:00Z";
constexpr const char* kBothNew =
    "Achievements: 2 of 42 earned (new this run: career_first_win, races_finished_1); 2 confirmed by the "
    "platform\n";

// The code stays -1 until RunProcess has given the exit code. The output is what the process
// printed, and the log is the file it wrote in its own data folder.
struct GameRun {
  int code = -1;
  std::string output, log;
};

// Each name given to Play becomes a data folder of its own, and so a separate device, while the
// runs that pass Cloud() share one platform folder. All of them live in one temporary directory
// per test.
class AchievementsRunTest : public ::testing::Test {
 protected:
  // Runs the game to its end and then reads back what it left. The printed output goes to a file
  // beside the data folder, not into it. No --log is passed, so the log is read from tarn.log in
  // the data folder.
  GameRun Play(const std::string& data, std::vector<std::string> extra) {
    std::vector<std::string> args = {"play", "--start-time", kStart, "--data", Data(data).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path output = dir.path() / (data + ".out");
    GameRun run;
    run.code = test::RunProcess(TARN_BINARY, args, output);
    run.output = test::ReadFile(output);
    run.log = test::ReadFile(Data(data) / "tarn.log");
    return run;
  }
  fs::path Data(const std::string& name) const { return dir.path() / name; }
  fs::path Cloud() const { return dir.path() / "C"; }
  // The false argument turns exceptions off: a file that does not parse gives a discarded value
  // instead of throwing here.
  nlohmann::json Prefs(const std::string& data) const {
    return nlohmann::json::parse(test::ReadFile(Data(data) / "prefs.json"), nullptr, false);
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  // The entry's "s" holds JSON as text, so it is parsed a second time before its "list" can be
  // read.
  static std::vector<std::string> Earned(const nlohmann::json& prefs) {
    return nlohmann::json::parse(prefs["AchievementUnlocked"]["s"].get<std::string>())["list"];
  }

  test::TempDir dir;
};

TEST_F(AchievementsRunTest, ACareerWinIsEarnedConfirmedAndFollowsTheAccount) {
  const fs::path bots = test::WriteEasyBots(dir.path());
  const GameRun career = Play("D1", {"--mode", "career", "--remote-config", bots.string(), "--account", "A",
                                     "--cloud", Cloud().string(), "--screen"});
  ASSERT_EQ(career.code, 0) << career.output << career.log;
  EXPECT_TRUE(Has(career.output, "Result: win\n"));
  EXPECT_TRUE(Has(career.log, "[PlayGames] Achievement unlocked: career_first_win"));
  EXPECT_TRUE(Has(career.log, "[PlayGames] Achievement unlocked: races_finished_1"));
  EXPECT_TRUE(Has(career.output, "[Label] Achievement unlocked: career_first_win"));
  EXPECT_TRUE(Has(career.output, kBothNew)) << career.output;
  // The leading newline makes the search match at the start of a line. The summaries must come in
  // the order ads, achievements, "Stopped after".
  const std::size_t ads = career.output.find("\nAds: ");
  const std::size_t line = career.output.find("\nAchievements: ");
  EXPECT_LT(ads, line);
  EXPECT_LT(line, career.output.find("\nStopped after "));
  const nlohmann::json prefs = Prefs("D1");
  EXPECT_EQ(prefs["AchievementRacesFinished"]["i"], 1);
  EXPECT_EQ(prefs["AchievementMoneyEarned"]["i"], 500);
  EXPECT_TRUE(Has(career.output, "Money: 500\n"));
  EXPECT_EQ(Earned(prefs), (std::vector<std::string>{"career_first_win", "races_finished_1"}));
  const fs::path states = Cloud() / "A" / "achievements.json";
  const nlohmann::json platform = nlohmann::json::parse(test::ReadFile(states));
  // Asserted before the loop, because a loop over an empty list would check nothing and pass.
  ASSERT_EQ(platform["achievements"].size(), 2U);
  for (const auto& state : platform["achievements"]) EXPECT_TRUE(state["completed"].get<bool>()) << state;

  // D2 starts with an empty data folder and shares just the account and the cloud with D1, so what
  // it has earned can have come from nowhere but the cloud.
  const GameRun boot =
      Play("D2", {"--mode", "boot", "--seconds", "30", "--account", "A", "--cloud", Cloud().string()});
  ASSERT_EQ(boot.code, 0) << boot.output << boot.log;
  EXPECT_FALSE(Has(boot.log, "Achievement unlocked"));
  // The text still says "new this run", since this is the first run in which D2 knows of the two.
  EXPECT_TRUE(Has(boot.output, kBothNew)) << boot.output;
  // The second device reports the counters' progress it learnt from the cloud; the two
  // completed entries stay as the first device left them.
  const nlohmann::json after = nlohmann::json::parse(test::ReadFile(states));
  // The list may have grown by entries that are not completed, so those are left out before the
  // rest is compared, order included, with the whole list from the first run.
  std::vector<nlohmann::json> completed;
  for (const auto& state : after["achievements"])
    if (state["completed"].get<bool>()) completed.push_back(state);
  EXPECT_EQ(completed,
            std::vector<nlohmann::json>(platform["achievements"].begin(), platform["achievements"].end()));
  EXPECT_EQ(Earned(Prefs("D2")), (std::vector<std::string>{"career_first_win", "races_finished_1"}));
  // The race's count reached the cloud with the career run's last flush, at its shutdown.
  EXPECT_EQ(Prefs("D2")["AchievementRacesFinished"]["i"], 1);

  // With neither --account nor --cloud the same two are earned, but the line ends in "not signed
  // in" and the platform's log line must be missing.
  const GameRun alone = Play("D3", {"--mode", "career", "--remote-config", bots.string()});
  ASSERT_EQ(alone.code, 0) << alone.output << alone.log;
  EXPECT_TRUE(
      Has(alone.output,
          "Achievements: 2 of 42 earned (new this run: career_first_win, races_finished_1); not signed in\n"))
      << alone.output;
  EXPECT_FALSE(Has(alone.log, "[PlayGames] Achievement unlocked"));
  EXPECT_FALSE(fs::exists(dir.path() / "cloud"));
}

}  // namespace
}  // namespace tarn
