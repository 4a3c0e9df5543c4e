// `tarn play --mode hunting`: free roam on Free with the hunting duels switched on, from a
// fresh install, as the autopilot cruises.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The order matters: the stored HuntingDifficulty is an index into this list, with 0 for Story and
// 5 for Mythic.
constexpr const char* kLevels[] = {"Story", "Casual", "Veteran", "Elite", "Legendary", "Mythic"};

// What one run leaves behind: its exit code, its captured output, the log from its data directory,
// and that directory's path for reading the other files. The code starts at -1, so a run that was
// not started can't pass for a success.
struct PlayedRun {
  int code = -1;
  std::string output;
  std::string log;
  fs::path data;
};

// Each name gets its own data directory and output file, which is what makes a run a fresh
// install. Reusing a name within one TempDir would carry over the stored money and difficulty.
PlayedRun Play(const test::TempDir& dir, const std::string& name, const std::vector<std::string>& extra) {
  PlayedRun run;
  run.data = dir.path() / name;
  std::vector<std::string> args = {"play", "--mode", "hunting",        "--probe-urls",
                                   "none", "--data", run.data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const fs::path output = dir.path() / (name + ".out");
  run.code = test::RunProcess(TARN_BINARY, args, output);
  run.output = test::ReadFile(output);
  run.log = test::ReadFile(run.data / "tarn.log");
  return run;
}

// The lines from "Hunting:" to "Ended: ...".
std::string Summary(const std::string& output) {
  const auto start = output.find("Hunting:");
  const auto ended = output.find("Ended:", start);
  // When "Hunting:" is missing, the second search starts from npos and finds nothing either, so
  // both cases end here with an empty string.
  if (start == std::string::npos || ended == std::string::npos) return {};
  // Cuts through the newline that closes the "Ended:" line. Without that newline, npos + 1 wraps
  // to 0 and the length becomes huge, which substr trims to the end of the text.
  return output.substr(start, output.find('\n', ended) + 1 - start);
}

std::vector<nlohmann::json> Events(const fs::path& file, const std::string& name) {
  std::vector<nlohmann::json> found;
  std::istringstream lines(test::ReadFile(file));
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions switched off, a line that isn't valid JSON gives a discarded value;
    // is_object() is false for it and the line is skipped.
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event.value("name", "") == name) found.push_back(event);
  }
  return found;
}

TEST(HuntingRunTest, FiveMinutesOnFreeWinTheFirstDuelsClimbTheLadderAndPayEveryWin) {
  test::TempDir dir;
  // The same arguments, seed included, serve both runs of this test, so their summaries can be
  // compared word for word at the end.
  const std::vector<std::string> args = {"--map", "Free", "--seconds", "300", "--seed", "1"};
  const PlayedRun run = Play(dir, "first", args);
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string summary = Summary(run.output);
  const std::regex shape(
      "Hunting: Free, Rio\nDuels: (\\d+) won, (\\d+) lost, (\\d+) left\nDifficulty: (\\w+)\nMoney: (\\d+)\n"
      "Ended: time up\n");
  std::smatch m;
  // regex_match covers the whole summary, so an extra, missing or reordered line fails here. The
  // groups point into `summary`, which has to outlive `m`.
  ASSERT_TRUE(std::regex_match(summary, m, shape)) << run.output;
  const int won = std::stoi(m[1]), lost = std::stoi(m[2]), left = std::stoi(m[3]);
  EXPECT_GE(won, 2) << summary;
  EXPECT_LT(run.output.find("Ended:"), run.output.find("Stopped after ")) << run.output;

  // The ladder climbed from Story, and the summary names the stored level.
  const auto prefs = nlohmann::json::parse(test::ReadFile(run.data / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  ASSERT_TRUE(prefs.contains("HuntingDifficulty")) << prefs.dump();
  const int level = prefs["HuntingDifficulty"]["i"].get<int>();
  EXPECT_GE(level, 1);
  // An ASSERT rather than an EXPECT, because the level is used as an index into the six names on
  // the next line.
  ASSERT_LT(level, 6);
  EXPECT_EQ(m[4].str(), kLevels[level]);
  // Every win paid its 1000 into the wallet the fresh install starts with 5000 in.
  EXPECT_EQ(std::stoi(m[5]), 1000 * won);
  // The summary shows the run's earnings and the preferences the whole wallet: two wins give 2000
  // there and 7000 here.
  EXPECT_EQ(prefs["Money"]["i"].get<int>(), 5000 + 1000 * won);

  // Each duel has its start and end line, in order.
  const std::regex started(R"(\[Runner\] duel (\d+) started: (\w+), (damage|distance), (\w+))");
  const std::regex ended(R"(\[Runner\] duel (\d+) ended: (\w+))");
  int starts = 0, ends = 0, wins = 0;
  std::istringstream lines(run.log);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch s;
    if (std::regex_search(line, s, started)) {
      // The counter goes up inside the comparison, so duel numbers must run 1, 2, 3 without a gap
      // or a repeat.
      EXPECT_EQ(std::stoi(s[1]), ++starts) << line;
      // At the third start `starts` is already 3, so exactly two ends must have been seen. Two
      // duels that overlap fail here.
      EXPECT_EQ(ends, starts - 1) << "a duel starts once the last one ended: " << line;
      if (starts == 1) {
        EXPECT_EQ(s[4].str(), "Story") << line;
      }
    } else if (std::regex_search(line, s, ended)) {
      EXPECT_EQ(std::stoi(s[1]), ++ends) << line;
      wins += s[2].str() == "Win" ? 1 : 0;
    }
  }
  // Duels that were left count as started too: 2 won, 1 lost and 1 left need four start lines.
  EXPECT_EQ(starts, won + lost + left);
  // Every start needs its end line by the close of the log, including that of a duel still going
  // when time ran out.
  EXPECT_EQ(ends, starts);
  EXPECT_EQ(wins, won);

  // The analytics saw the first duel start at Story and a win.
  const auto huntStarts = Events(run.data / "analytics.jsonl", "Hunting_Start");
  // Guards the front() calls below, which are undefined on an empty vector.
  ASSERT_FALSE(huntStarts.empty());
  EXPECT_EQ(huntStarts.front()["params"]["NameTrack"], "Free");
  EXPECT_EQ(huntStarts.front()["params"]["NameCar"], "Rio");
  EXPECT_EQ(huntStarts.front()["params"]["Difficulty"], 0);
  const auto finishes = Events(run.data / "analytics.jsonl", "Hunting_Finish");
  EXPECT_TRUE(std::any_of(finishes.begin(), finishes.end(),
                          [](const nlohmann::json& e) { return e["params"]["Result"] == "Win"; }));

  // A second fresh install plays the same.
  const PlayedRun again = Play(dir, "second", args);
  ASSERT_EQ(again.code, 0) << again.output;
  // The second run has its own data directory, so neither the money nor the difficulty of the
  // first one can affect it. Equal summaries then show that the outcome repeats for the same seed.
  EXPECT_EQ(Summary(again.output), summary);
}

// The first duel on Free is a distance duel: the countdown, the lead still missing, the banner.
TEST(HuntingRunTest, TheScreenViewShowsTheCountdownTheOverlayAndTheBanner) {
  test::TempDir dir;
  const PlayedRun run = Play(dir, "screen", {"--map", "Free", "--seconds", "60", "--screen"});
  ASSERT_EQ(run.code, 0) << run.output;
  const auto countdown = run.output.find("[Label] Stay close to start the duel\n");
  // Must stop the test here: substr would throw if it were given npos as its start.
  ASSERT_NE(countdown, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[Slider] PreHuntSlider ("), std::string::npos);
  std::smatch gap;
  // A named copy, because the match keeps iterators into it. Searching from the countdown on
  // ignores any metre label printed earlier.
  const std::string afterCountdown = run.output.substr(countdown);
  ASSERT_TRUE(std::regex_search(afterCountdown, gap, std::regex(R"(\[Label\] \d+ m\n)"))) << run.output;
  const auto banner = run.output.find("[Label] Duel won\n");
  ASSERT_NE(banner, std::string::npos) << run.output;
  // gap.position(0) counts from the start of the cut text, so the countdown's offset is added
  // back: 500 and 40 make 540, to be compared with the banner's place in the full output.
  EXPECT_LT(countdown + static_cast<std::size_t>(gap.position(0)), banner)
      << "the overlay shows before the banner";
}

TEST(HuntingRunTest, ACircleMapIsRefusedAndFreeRoamStartsNoDuel) {
  test::TempDir dir;
  const PlayedRun snow = Play(dir, "snow", {"--map", "Snow"});
  EXPECT_EQ(snow.code, 2);
  EXPECT_NE(snow.output.find("tarn: --mode hunting needs a straight map (Free, Night, Sunset, Miami)\n"),
            std::string::npos)
      << snow.output;
  EXPECT_FALSE(fs::exists(snow.data)) << "refused before anything is touched";

  // Filled in by hand because Play() always passes --mode hunting, and this run needs plain free
  // roam on the same map.
  PlayedRun free;
  free.data = dir.path() / "free";
  const fs::path output = dir.path() / "free.out";
  free.code = test::RunProcess(TARN_BINARY,
                               {"play", "--mode", "free", "--map", "Free", "--seconds", "60", "--probe-urls",
                                "none", "--data", free.data.string()},
                               output);
  ASSERT_EQ(free.code, 0) << test::ReadFile(output);
  // The log, the analytics and the printed summary are checked in turn, so a duel that showed up
  // in just one of them would still be caught.
  EXPECT_EQ(test::ReadFile(free.data / "tarn.log").find("[Runner] duel"), std::string::npos);
  EXPECT_TRUE(Events(free.data / "analytics.jsonl", "Hunting_Start").empty());
  EXPECT_EQ(test::ReadFile(output).find("Hunting:"), std::string::npos);
}

}  // namespace
}  // namespace tarn
