// `tarn play --mode career`: a fresh player's first career race, headless, from the
// menu's buttons to the result and the stored career.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EasyBots.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Play passes this to every run, so the game's start time is the same on whatever day the tests
// run.
constexpr const char* kStart = "2025-06-01T12:00:00Z";
// Compared as exact text, on the printed "Saved: " line and in the store, so key order and the
// absence of spaces matter. Winning stage 0 moves currentStage to 1.
constexpr const char* kFirstWinSaved = R"({"currentLevel":0,"currentStage":1,"IsCompleteState":false})";

struct CareerRun {
  int code = -1;
  std::string output;  // standard output and standard error
  std::string log;
};

// The data folder decides who is playing: calls to Play with the same folder continue one player's
// progress, while a new name under the test's own temporary directory starts a fresh player.
class CareerRunTest : public ::testing::Test {
 protected:
  fs::path Data(const std::string& name) const { return dir.path() / name; }

  // Runs the game to its end and gathers what it left behind. The output file is named after the
  // data folder ("first" gives first.out), and its text is copied into the result, so an earlier
  // CareerRun stays valid after a second run of the same folder. No log path is passed; the log is
  // read from tarn.log in the data folder.
  CareerRun Play(const fs::path& data, std::vector<std::string> extra) {
    std::vector<std::string> args = {"play", "--mode", "career",     "--start-time",
                                     kStart, "--data", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path output = dir.path() / (data.filename().string() + ".out");
    CareerRun run;
    run.code = test::RunProcess(TARN_BINARY, args, output);
    run.output = test::ReadFile(output);
    run.log = test::ReadFile(data / "tarn.log");
    return run;
  }

  fs::path EasyBots() { return test::WriteEasyBots(dir.path()); }

  // Entries in the store are objects tagged by type, "i" for an integer and "s" for a string. With
  // exceptions turned off, text that is not JSON gives a discarded value here instead of throwing.
  static nlohmann::json Prefs(const fs::path& data) {
    return nlohmann::json::parse(test::ReadFile(data / "prefs.json"), nullptr, false);
  }
  // A data folder whose store already holds `entries` (the game fills in the rest).
  static void Seed(const fs::path& data, const nlohmann::json& entries) {
    // The folder has to be made first, as opening a file stream does not create directories. The
    // temporary stream closes at the end of its statement, so the store is fully written before a
    // run reads it.
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << entries.dump();
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  test::TempDir dir;
};

TEST_F(CareerRunTest, WithoutANetworkTheCareerIsRefusedBeforeAnyMap) {
  const fs::path data = Data("offline");
  const CareerRun run = Play(data, {"--probe-urls", "none", "--seconds", "60"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "tarn: career start refused: no internet connection")) << run.output;
  // The button was pressed, so the refusal comes from the start itself and not from a menu that
  // was never reached.
  EXPECT_TRUE(Has(run.log, "[Runner] pressed CareerModeBtn")) << run.log;
  EXPECT_FALSE(Has(run.log, "[Scene] Loaded TarnNight")) << run.log;
  EXPECT_FALSE(Has(run.output, "Result:"));
}

TEST_F(CareerRunTest, AFirstRaceAgainstASlowBotIsWonPaidAndSaved) {
  const fs::path data = Data("first");
  const fs::path bots = EasyBots();
  const CareerRun run = Play(data, {"--remote-config", bots.string()});
  ASSERT_EQ(run.code, 0) << run.output << run.log;
  for (const char* press :
       {"[Runner] pressed PlayBtn", "[Runner] pressed CareerModeBtn", "[Runner] pressed startRace"})
    EXPECT_TRUE(Has(run.log, press)) << press;
  EXPECT_TRUE(Has(run.log, "[Scene] Loaded TarnNight (4)"));
  EXPECT_TRUE(Has(run.output, "Career: level 0, stage 0, Night, Rio against Angelica\n")) << run.output;
  EXPECT_TRUE(Has(run.output, "Result: win\n"));
  EXPECT_TRUE(Has(run.output, "Places: 1 Player_"));
  EXPECT_TRUE(Has(run.output, "Money: 500\n"));
  EXPECT_TRUE(Has(run.output, std::string("Saved: ") + kFirstWinSaved + "\n"));
  EXPECT_TRUE(Has(run.output, "Ended: result shown\n"));
  const nlohmann::json prefs = Prefs(data);
  EXPECT_EQ(prefs["CareerSaveData"], (nlohmann::json{{"s", kFirstWinSaved}}));
  // "Money: 500" above is what the race paid, while the store holds the balance: 5000 at the start
  // plus 500 is 5500.
  EXPECT_EQ(prefs["Money"], (nlohmann::json{{"i", 5500}}));
  EXPECT_EQ(prefs["CurrentEnergy"], (nlohmann::json{{"i", 4}}));
  EXPECT_TRUE(
      Has(run.output,
          "Achievements: 2 of 42 earned (new this run: career_first_win, races_finished_1); not signed in\n"))
      << run.output;

  // The same folder again, so this run must pick up the saved stage 1. Only its opening line is
  // checked; how the second race ends does not matter here.
  const CareerRun second = Play(data, {"--remote-config", bots.string()});
  EXPECT_TRUE(Has(second.output, "Career: level 0, stage 1, Night, Rio against Angelica\n")) << second.output;
}

TEST_F(CareerRunTest, ALevelsLastStageClaimsItsRewardAndOpensTheNextLevel) {
  const fs::path data = Data("last-stage");
  // Stage 3 is the last of level 0, so one win is enough to cross into level 1, stage 0.
  Seed(data, {{"CareerSaveData", {{"s", R"({"currentLevel":0,"currentStage":3,"IsCompleteState":false})"}}}});
  const CareerRun run = Play(data, {"--remote-config", EasyBots().string()});
  ASSERT_EQ(run.code, 0) << run.output << run.log;
  EXPECT_TRUE(Has(run.log, "[Runner] pressed claimRewardButton"));
  EXPECT_TRUE(Has(run.output, "Money: 800\n")) << run.output;
  EXPECT_TRUE(Has(run.output, R"(Saved: {"currentLevel":1,"currentStage":0,"IsCompleteState":false})"));
  EXPECT_TRUE(Has(Prefs(data)["BuyCarData"].value("s", ""), "BMWM1"));
}

TEST_F(CareerRunTest, AnEmptyTankRefusesTheStart) {
  const fs::path data = Data("empty");
  Seed(data, {{"CurrentEnergy", {{"i", 0}}}});
  const CareerRun run = Play(data, {"--seconds", "60"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "tarn: career start refused: not enough energy")) << run.output << run.log;
  EXPECT_FALSE(Has(run.log, "[Scene] Loaded TarnNight"));
}

TEST_F(CareerRunTest, ACareerAlreadyCompletePlaysNoRaceAndSaysSo) {
  const fs::path data = Data("complete");
  // The level is far past the last one while IsCompleteState stays false, so completion has to be
  // recognised from the level number. Unlike a refused start, which exits with 1, this ends with
  // 0.
  Seed(data,
       {{"CareerSaveData", {{"s", R"({"currentLevel":99,"currentStage":0,"IsCompleteState":false})"}}}});
  const CareerRun run = Play(data, {"--seconds", "60"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "Career: complete\nEnded: career complete\n")) << run.output;
  EXPECT_FALSE(Has(run.log, "[Runner] pressed")) << "nothing to press for";
}

// The shipped career: a new player's first race, in traffic, is won in some seeds and
// lost in others with the starter car (every level's figure: bench/career_balance.cpp).
TEST_F(CareerRunTest, TheFirstRaceWithTheShippedBotsIsWonInMostSeedsButNotAll) {
  int wins = 0;
  for (int seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    // A folder for each seed makes every run a new player's first race; nothing won under one seed
    // helps the next.
    const fs::path data = Data("seed" + std::to_string(seed));
    const CareerRun run = Play(data, {"--seed", std::to_string(seed)});
    if (Has(run.output, "Result: win\n")) {
      ++wins;
      EXPECT_TRUE(Has(run.output, "Money: 500\n"));
      EXPECT_TRUE(Has(run.output, std::string("Saved: ") + kFirstWinSaved + "\n"));
    } else {
      // A run that did not win must have lost: one that broke off without a result fails here
      // instead of counting as a loss.
      EXPECT_TRUE(Has(run.output, "Result: lose\n")) << run.output;
      EXPECT_TRUE(Has(run.output, "Money: 0\n"));
      EXPECT_TRUE(Has(run.output, "Saved: none\n"));
      // A lost race leaves the starting balance as it was.
      EXPECT_EQ(Prefs(data)["Money"], (nlohmann::json{{"i", 5000}}));
    }
  }
  // The band is 4 to 9 wins out of 10, so a change to the bots or the starter car that makes the
  // race nearly hopeless, or a certain win, fails the test.
  EXPECT_GE(wins, 4);
  EXPECT_LE(wins, 9);
}

}  // namespace
}  // namespace tarn
