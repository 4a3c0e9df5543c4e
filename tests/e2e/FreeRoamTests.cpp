// `tarn play` in its default mode: free roam on a highway, from a fresh install.

#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr const char* kStart = "2025-06-01T12:00:00Z";

struct PlayedRun {
  int code = -1;
  std::string output;  // standard output and standard error
  std::string log;
  fs::path data;
};

PlayedRun Play(const test::TempDir& dir, const std::string& name, std::vector<std::string> extra) {
  PlayedRun run;
  run.data = dir.path() / name;
  std::vector<std::string> args = {"play", "--probe-urls", "none",           "--start-time",
                                   kStart, "--data",       run.data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const fs::path output = dir.path() / (name + ".out");
  run.code = test::RunProcess(TARN_BINARY, args, output);
  run.output = test::ReadFile(output);
  run.log = test::ReadFile(run.data / "tarn.log");
  return run;
}

// The summary: the lines from "Free roam:" to "Ended: ...".
std::string Summary(const std::string& output) {
  const auto start = output.find("Free roam:");
  const auto ended = output.find("Ended:", start);
  if (start == std::string::npos || ended == std::string::npos) return {};
  return output.substr(start, output.find('\n', ended) - start);
}

double Number(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + label.size());
}

// The Free highway has no traffic and no damage: the run is the car and the road alone.
TEST(FreeRoamTest, TwoMinutesOnFreeDriveOverAKilometreAboveAHundredAndEndAtTheTimeLimit) {
  test::TempDir dir;
  const PlayedRun run = Play(dir, "first", {"--seconds", "120", "--map", "Free"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.log.find("[Scene] Loaded TarnFree (3)"), std::string::npos);
  EXPECT_NE(run.log.find("Mode Initialized: Offline"), std::string::npos);

  // Every status line: the car stays inside the chunk and the chunks only count up.
  const std::regex status(R"(\[Runner\] z=(-?\d+\.\d{2}) ChunkId=(\d+) speed=(\d+\.\d))");
  std::istringstream lines(run.log);
  std::string line;
  int statuses = 0, lastChunk = 0;
  double lastZ = 0.0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, status)) continue;
    ++statuses;
    const double z = std::stod(m[1]);
    const int chunk = std::stoi(m[2]);
    EXPECT_GE(z, -0.5) << line;
    EXPECT_LE(z, 500.0) << line;
    EXPECT_GE(chunk, lastChunk) << line;
    lastChunk = chunk;
    lastZ = z;
  }
  EXPECT_GT(statuses, 90) << "a line each simulated second on the road";

  const std::string summary = Summary(run.output);
  ASSERT_FALSE(summary.empty()) << run.output;
  EXPECT_EQ(summary.rfind("Free roam: Free, Rio\n", 0), 0u) << summary;
  const double km = Number(summary, "Distance: ");
  EXPECT_GT(km, 1.0) << summary;
  EXPECT_GT(Number(summary, "Top speed: "), 100.0) << summary;
  EXPECT_NE(summary.find("Near misses: 0\nDamage: 0% (dents up to 0.0 cm, wheels off 0)\n"),
            std::string::npos)
      << summary;
  EXPECT_GT(Number(summary, "overspeed "), 0.0) << summary;
  EXPECT_NE(summary.find("Ended: time up"), std::string::npos) << summary;
  EXPECT_GT(500.0 * lastChunk + lastZ, km * 1000.0) << "the road driven is at least the distance counted";

  const std::string analytics = test::ReadFile(run.data / "analytics.jsonl");
  const auto first = analytics.find(R"({"name":"MiniGameStart")");
  ASSERT_NE(first, std::string::npos) << analytics;
  EXPECT_EQ(analytics.find(R"({"name":"MiniGameStart")", first + 1), std::string::npos) << "one start";
  const std::string start = analytics.substr(first, analytics.find('\n', first) - first);
  for (const char* field : {R"("NameTrack":"Free")", R"("ActivityMode":"Offline")", R"("NameCar":"Rio")"})
    EXPECT_NE(start.find(field), std::string::npos) << start;

  const PlayedRun again = Play(dir, "second", {"--seconds", "120", "--map", "Free"});
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(Summary(again.output), summary) << "a fresh run plays the same";
}

// How a run on a map with traffic and damage ended: at the time limit or at a crash,
// after the time it was given or before.
void ExpectTimeUpOrCrashed(const PlayedRun& run, double seconds) {
  const std::string summary = Summary(run.output);
  ASSERT_FALSE(summary.empty()) << run.output;
  const bool timeUp = summary.find("Ended: time up") != std::string::npos;
  const bool crashed = summary.find("Ended: crashed") != std::string::npos;
  EXPECT_TRUE(timeUp || crashed) << summary;
  const double stopped = Number(run.output, "Stopped after ");
  if (timeUp) {
    EXPECT_NEAR(stopped, seconds, 0.01) << run.output;
  } else {
    // A crash plays on until the game-over panel has settled, six seconds at most.
    EXPECT_LE(stopped, seconds + 6.01) << run.output;
  }
  EXPECT_GE(Number(summary, "Near misses: "), 0.0) << summary;
}

// Sunset has traffic and damage: the run passes cars, may score near misses and may
// end in a crash, and one seed still plays one way.
TEST(FreeRoamTest, TwoMinutesOnSunsetEndAtTheTimeLimitOrACrashAndOneSeedPlaysOneWay) {
  test::TempDir dir;
  const PlayedRun run = Play(dir, "first", {"--seconds", "120", "--seed", "7"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.log.find("[Scene] Loaded TarnSunset (5)"), std::string::npos);
  const std::string summary = Summary(run.output);
  EXPECT_EQ(summary.rfind("Free roam: Sunset, Rio\n", 0), 0u) << summary;
  ExpectTimeUpOrCrashed(run, 120.0);
  EXPECT_GT(Number(summary, "Distance: "), 0.5) << summary;

  const PlayedRun again = Play(dir, "second", {"--seconds", "120", "--seed", "7"});
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(Summary(again.output), summary) << "a fresh run with the same seed plays the same";
}

TEST(FreeRoamTest, FiveMinutesOnSunsetPassTheTrafficForNearMisses) {
  test::TempDir dir;
  const PlayedRun run = Play(dir, "long", {"--mode", "free", "--map", "Sunset", "--seconds", "300"});
  ASSERT_EQ(run.code, 0) << run.output;
  ExpectTimeUpOrCrashed(run, 300.0);
  EXPECT_GT(Number(Summary(run.output), "Near misses: "), 0.0) << Summary(run.output);
}

TEST(FreeRoamTest, AnotherMapAndCarForOneRunLeaveTheSelectedCarAlone) {
  test::TempDir dir;
  const PlayedRun run = Play(dir, "night", {"--seconds", "25", "--map", "Night", "--car", "Bison"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.log.find("[Scene] Loaded TarnNight (4)"), std::string::npos);
  EXPECT_EQ(Summary(run.output).rfind("Free roam: Night, Bison\n", 0), 0u) << run.output;
  // The menu selected the owned car it showed; the run's own car was for that run only.
  const nlohmann::json prefs = nlohmann::json::parse(test::ReadFile(run.data / "prefs.json"));
  EXPECT_EQ(prefs["SelectedCar"].value("s", ""), "Rio");
}

// The run goes through the menu as a player does, by object name: Play, Offline, the
// map's card, Create. A map the player has not bought only shows its price there.
TEST(FreeRoamTest, TheRunPressesThroughTheMenuAndAMapNotBoughtEndsIt) {
  test::TempDir dir;
  const PlayedRun sunset = Play(dir, "sunset", {"--seconds", "20"});
  ASSERT_EQ(sunset.code, 0) << sunset.output;
  std::size_t at = 0;
  for (const char* line :
       {"[Runner] pressed CloseBtn", "[Runner] pressed PlayBtn", "[Runner] pressed OfflineBtn",
        "[Runner] pressed Sunset", "[Runner] pressed CreateBtn", "[Scene] Loaded TarnSunset (5)"}) {
    SCOPED_TRACE(line);
    at = sunset.log.find(line, at);
    ASSERT_NE(at, std::string::npos) << sunset.log;
  }

  const PlayedRun miami = Play(dir, "miami", {"--seconds", "20", "--map", "Miami"});
  EXPECT_EQ(miami.code, 1);
  EXPECT_NE(miami.output.find("tarn: map 'Miami' is not bought"), std::string::npos) << miami.output;
  EXPECT_EQ(miami.log.find("[Scene] Loaded TarnMiami"), std::string::npos);
}

TEST(FreeRoamTest, AnUnknownMapCarOrDateIsAUsageError) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--map", "Snoww"},
       "tarn: --map: 'Snoww' is not a map (Free, Night, Sunset, Snow, LongCircle, ShortCircle, AutumnDrift, "
       "Miami, "
       "NightTokyo)"},
      {{"--car", "Nope"}, "tarn: --car: 'Nope' is not a car (Rio, Kitten"},
      {{"--start-time", "2025-13-01T00:00:00Z"}, "--start-time"},
      {{"--autopilot", "reckless", "--mode", "boot"},
       "tarn: --autopilot: 'reckless' is for --mode free only"},
      {{"--autopilot", "wild"}, "tarn: --autopilot: 'wild' is not a driver (player or reckless)"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const PlayedRun run = Play(dir, "usage" + std::to_string(i++), c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(run.data)) << "nothing of a run is touched";
  }
}

// The reckless driver keeps its lane into the first slower car: the HUD's damage rises
// and the body is dented by the same knock.
TEST(FreeRoamTest, TheRecklessDriverHitsTheTrafficAndTheSummaryTellsTheDamage) {
  test::TempDir dir;
  const fs::path data = dir.path() / "reckless";
  const fs::path output = dir.path() / "reckless.out";
  const int code = test::RunProcess(TARN_BINARY,
                                    {"play", "--mode", "free", "--map", "Sunset", "--autopilot", "reckless",
                                     "--seconds", "90", "--seed", "1", "--probe-urls", "none", "--start-time",
                                     "2027-01-05T10:00:00Z", "--screen", "--data", data.string()},
                                    output);
  const std::string out = test::ReadFile(output);
  ASSERT_EQ(code, 0) << out;
  const std::string summary = Summary(out);
  const std::regex line(R"(\nDamage: (\d+)% \(dents up to (\d+\.\d) cm, wheels off (\d+)\)\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(summary, m, line)) << summary;
  EXPECT_GT(std::stoi(m[1]), 0) << summary;
  EXPECT_GT(std::stod(m[2]), 0.0) << summary;
  EXPECT_LT(summary.find("Near misses: "), summary.find("\nDamage: ")) << "right after the near misses";
  // A screen after the knock shows the HUD's damage above 0%, or the game over.
  const std::regex damaged(R"(\[Label\] ([1-9]\d*)%)");
  EXPECT_TRUE(std::regex_search(out, damaged) || out.find("[Label] Game over") != std::string::npos) << out;
}

TEST(FreeRoamTest, TheScreenShowsTheCanvasWithoutTheOnScreenControlsAndTheLogKeepsThePreviousRun) {
  test::TempDir dir;
  const PlayedRun first = Play(dir, "screen", {"--seconds", "20", "--screen"});
  ASSERT_EQ(first.code, 0) << first.output;
  const auto lastScreen = first.output.rfind("--- screen at");
  ASSERT_NE(lastScreen, std::string::npos) << first.output;
  const std::string shown = first.output.substr(lastScreen);
  EXPECT_NE(shown.find("[Label] km/h"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Throttle"), std::string::npos) << "once the keys drive, the on-screen pedals hide";
  EXPECT_EQ(first.output.find(" I "), std::string::npos) << "information lines stay in the log";

  const PlayedRun second = Play(dir, "screen", {"--seconds", "1"});
  EXPECT_EQ(second.code, 1) << "no car reaches the road in a second";
  EXPECT_NE(second.output.find("Ended: no car"), std::string::npos);
  EXPECT_EQ(test::ReadFile(first.data / "tarn.log.1"), first.log) << "the previous run's log is kept";
}

}  // namespace
}  // namespace tarn
