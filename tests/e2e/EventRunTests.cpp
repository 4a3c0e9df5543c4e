// `tarn play --mode event`: the weekly race on a fresh install, from the menu's buttons
// to the result, the points and what the thresholds paid; and the starts it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/text/Format.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Plays the weekly event in a child process and compares the exit code, printed summary, log and
// saved prefs. Play builds the command line, can plant a prefs.json first, and gathers the results
// into an EventRun. Items reads the count from the printed summary and Score reads the points from
// the saved record, so a collection test can require the two to agree. A run's name picks its data
// folder, so Prefs and Score need the name that was given to Play. The start time matters too,
// since the day decides which event is on.
constexpr const char* kMonday = "2025-06-02T12:00:00Z";
constexpr const char* kFriday = "2025-06-06T12:00:00Z";  // the Halloween collection's day

struct EventRun {
  int code = -1;
  std::string output;  // standard output and standard error
  std::string log;
};

class EventRunTest : public ::testing::Test {
 protected:
  EventRun Play(const std::string& name, std::vector<std::string> extra, const nlohmann::json& seed = {}) {
    const fs::path data = dir.path() / name;
    // The default seed is a null value, which writes no prefs.json and leaves a fresh install. For
    // any other seed the folder has to be made first, because ofstream does not create
    // directories.
    if (!seed.is_null()) {
      fs::create_directories(data);
      // The unnamed stream closes at the end of this statement, so the file is complete before the
      // process starts.
      std::ofstream(data / "prefs.json") << seed.dump();
    }
    std::vector<std::string> args = {"play", "--mode", "event", "--data", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path output = dir.path() / (name + ".out");
    EventRun run;
    run.code = test::RunProcess(TARN_BINARY, args, output);
    run.output = test::ReadFile(output);
    run.log = test::ReadFile(data / "tarn.log");
    return run;
  }
  nlohmann::json Prefs(const std::string& name) const {
    // With exceptions off, a missing or damaged file gives a discarded value instead of a throw;
    // contains() is false on it, so Score then returns 0.
    return nlohmann::json::parse(test::ReadFile(dir.path() / name / "prefs.json"), nullptr, false);
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  // The event record's "Score", 0 when there is none.
  int Score(const std::string& name, const std::string& event) const {
    const nlohmann::json prefs = Prefs(name);
    const std::string key = "TLE_Points_Data_" + event;
    // This guard has to come before the lookup below, as operator[] on a const json must not be
    // given an absent key.
    if (!prefs.contains(key)) return 0;
    // The record is itself JSON, stored as text under "s", hence the second parse. Its integers
    // are a list of key and value entries, not an object, so the name has to be searched for.
    const auto record = nlohmann::json::parse(prefs[key]["s"].get<std::string>());
    for (const auto& entry : record["_intProperties"])
      if (entry["key"] == "Score") return entry["value"];
    return 0;
  }
  // N of the summary's "Items: N (...)", or -1.
  static int Items(const std::string& output) {
    const std::size_t at = output.find("Items: ");
    // "Items: " is seven characters long, and stoi stops at the first character that is not a
    // digit: "Items: 12 (1 pt each)" gives 12.
    return at == std::string::npos ? -1 : std::stoi(output.substr(at + 7));
  }

  test::TempDir dir;
};

TEST_F(EventRunTest, AWinningSeedWinsTheFirstRaceAndIsPaid) {
  const EventRun run = Play("win", {"--start-time", kMonday, "--seed", "1"});
  ASSERT_EQ(run.code, 0) << run.output << run.log;
  for (const char* line : {"[Runner] pressed PlayBtn", "[Runner] pressed TLE_OpenButton",
                           "[Runner] pressed Card_SakuraSpirit", "[Runner] pressed startButton",
                           "Start TLE SakuraSpirit on map Night", "[Scene] Loaded TarnNight (4)"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  for (const char* line :
       {"Event: SakuraSpirit, race on Night, Rio, tier 0", "Result: win",
        "Points: 50 (score 0 \u2192 50 of 300)", "Thresholds paid: 50", "Money: 200", "Ended: result shown",
        // A first place counts as a finished race.
        "Achievements: 1 of 42 earned (new this run: races_finished_1); not signed in"})
    EXPECT_TRUE(Has(run.output, line)) << line << "\n" << run.output;
  const nlohmann::json prefs = Prefs("win");
  const auto record = nlohmann::json::parse(prefs["TLE_Points_Data_SakuraSpirit"]["s"].get<std::string>());
  std::map<std::string, int> ints;
  for (const auto& entry : record["_intProperties"]) ints[entry["key"]] = entry["value"];
  EXPECT_EQ(ints["Score"], 50);
  EXPECT_EQ(ints["winsStreak"], 1);
  // The 5000 of a fresh install plus the 200 the summary reports.
  EXPECT_EQ(prefs["Money"]["i"], 5200);
  EXPECT_EQ(prefs["CurrentEnergy"]["i"], 4);
}

TEST_F(EventRunTest, StartsTheGameRefuses) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    nlohmann::json seed;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no network", {"--probe-urls", "none"}, {}, "tarn: event start refused: no internet connection"},
      {"no energy", {}, {{"CurrentEnergy", {{"i", 0}}}}, "tarn: event start refused: not enough energy"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case its own folder, refused0 and then refused1, so the energy seeded
    // for one case cannot reach another.
    const EventRun run = Play(
        "refused" + std::to_string(n++),
        [&] {
          std::vector<std::string> args = {"--start-time", kMonday, "--seconds", "60"};
          args.insert(args.end(), c.extra.begin(), c.extra.end());
          return args;
        }(),
        c.seed);
    // A refused start is exit code 1; code 2 is what the runner gives for a usage error.
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_TRUE(Has(run.output, c.message)) << run.output;
    EXPECT_FALSE(Has(run.log, "[Scene] Loaded TarnNight")) << run.log;
  }
}

TEST_F(EventRunTest, NoEventRunsOnADayOutsideItsSchedule) {
  // SakuraSpirit on Friday, Saturday and Sunday only; 2025-06-05 is a Thursday.
  nlohmann::json section = nlohmann::json::parse(
      test::ReadFile(fs::path(TARN_SOURCE_DIR) / "assets" / "RemoteConfig" / "TleRemoteSettings.json"));
  // Days count from Sunday as 0, so the list means Friday, Saturday and Sunday, and the Thursday
  // used below would be 4.
  for (auto& item : section["tleRemote_cfg"]["TLEItem"])
    if (item["EventId"] == 2) item["EventActiveDays"] = {5, 6, 0};
  const fs::path remote = dir.path() / "remote.json";
  // The section goes in as a string holding JSON, not as a nested object, hence the inner dump().
  std::ofstream(remote) << nlohmann::json{{"TleRemoteSettings", section.dump()}}.dump();
  const EventRun run =
      Play("thursday", {"--start-time", "2025-06-05T10:00:00Z", "--remote-config", remote.string()});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "tarn: no weekly event runs today")) << run.output;
}

TEST_F(EventRunTest, OnFridayTheHalloweenCollectionRunsToItsResult) {
  const EventRun run = Play("friday", {"--start-time", kFriday});
  ASSERT_EQ(run.code, 0) << run.output << run.log;
  for (const char* line : {"[Runner] pressed Card_Halloween", "Start TLE Halloween on map Night"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  const int items = Items(run.output);
  // Stops here when the summary has no item line, since Items then returns -1 and the lines built
  // below would mean nothing.
  ASSERT_GE(items, 1) << run.output;
  // How many items the car collects is not fixed in advance, so the expected lines are built from
  // the printed count. With 7 items they read "Items: 7 (1 pt each)" and "Points: 7 (score 0 → 7
  // of 1000)".
  const std::string n = std::to_string(items);
  for (const std::string& line : {std::string("Event: Halloween, collection on Night, Rio"),
                                  engine::FormatString("Items: {0} (1 pt each)", n),
                                  engine::FormatString("Points: {0} (score 0 \u2192 {0} of 1000)", n),
                                  std::string("Ended: result shown")})
    EXPECT_TRUE(Has(run.output, line)) << line << "\n" << run.output;
  EXPECT_EQ(Score("friday", "Halloween"), items);
}

TEST_F(EventRunTest, ACollectionLeftMidRunKeepsItsItemsAtQuit) {
  const EventRun run = Play("left", {"--start-time", kFriday, "--seconds", "60"});
  // Running out of time before the result is exit code 1 in this mode, whereas a free roam that
  // ends with "time up" exits with 0.
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "Ended: time up")) << run.output;
  const int items = Items(run.output);
  ASSERT_GE(items, 1) << run.output;
  // At one point per item, the saved score must equal the printed count even though no result was
  // shown.
  EXPECT_EQ(Score("left", "Halloween"), items);
}

}  // namespace
}  // namespace tarn
