// The play statistics of a first career race, end to end: what the summary counts, and
// the account's player-events.jsonl in the folder that stands for the cloud.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EasyBots.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Runs the game binary as a child process for one career race against the easy bots, then checks
// the printed summary and the event file left behind. Play keeps the process output in the
// fixture's temporary folder and returns it as text, from which Has and Line pick what a test
// asserts. Both tests start from fresh data and name a cloud folder; only the first names an
// account, and that decides whether the events are uploaded.
class StatisticsRunTest : public ::testing::Test {
 protected:
  std::string Play(const std::string& data, std::vector<std::string> extra, int* code = nullptr) {
    std::vector<std::string> args = {"play",
                                     "--mode",
                                     "career",
                                     "--start-time",
                                     "2025-06-01T12:00:00Z",
                                     "--data",
                                     (dir.path() / data).string(),
                                     "--remote-config",
                                     test::WriteEasyBots(dir.path()).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // `data` names both the game's data folder and, with ".out" added, the output file beside it:
    // "D1" gives D1 and D1.out.
    const fs::path output = dir.path() / (data + ".out");
    const int status = test::RunProcess(TARN_BINARY, args, output);
    if (code != nullptr) *code = status;
    return test::ReadFile(output);
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  // The line of `output` that starts with `prefix`.
  static std::string Line(const std::string& output, const std::string& prefix) {
    std::istringstream in(output);
    // rfind at position 0 can match only at the start of a line, so the same words in mid-line are
    // passed over. No match gives an empty string, which fails the comparisons made on it.
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) return line;
    return {};
  }

  test::TempDir dir;
};

TEST_F(StatisticsRunTest, AFirstCareerWinUploadsItsThreeEventsToTheAccount) {
  const fs::path cloud = dir.path() / "C";
  int code = -1;
  const std::string output = Play("D1", {"--account", "A", "--cloud", cloud.string()}, &code);
  ASSERT_EQ(code, 0) << output;
  ASSERT_TRUE(Has(output, "Result: win\n")) << output;
  EXPECT_EQ(Line(output, "Statistics:"),
            "Statistics: 3 recorded (raceCompleted 1, progressUpdate 1, moneyEarned 1), 3 uploaded");
  EXPECT_LT(output.find("Ads:"), output.find("Statistics:"));
  EXPECT_LT(output.find("Statistics:"), output.find("Stopped after"));
  // "Money: " is seven characters long, so the number starts at index 7. The amount is compared
  // with the moneyEarned event below, which relies on the printed money being this race's reward
  // alone.
  const int reward = std::stoi(Line(output, "Money: ").substr(7));

  std::vector<nlohmann::json> events;
  std::istringstream in(test::ReadFile(cloud / "A" / "player-events.jsonl"));
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(events.size(), 3U);
  // Returns the properties of the first event with that name, or a null value, which equals none
  // of the objects expected below.
  auto find = [&](const std::string& name) {
    for (const nlohmann::json& e : events)
      if (e["name"] == name) return e["properties"];
    return nlohmann::json();
  };
  EXPECT_EQ(find("progressUpdate"), (nlohmann::json{{"currentProgress", 0}}));
  EXPECT_EQ(find("moneyEarned"), (nlohmann::json{{"amount", reward}}));
  const nlohmann::json race = find("raceCompleted");
  EXPECT_EQ(race["isWinner"], true);
  EXPECT_EQ(race["mode"], "Career");
  ASSERT_TRUE(race["distance"].is_number_float()) << race;
  const double distance = race["distance"];
  EXPECT_GT(distance, 100.0) << "the race was driven";
  // Checks rounding to one decimal: 1234.5 comes back unchanged, while 1234.56 would become 1234.6
  // and fail.
  EXPECT_DOUBLE_EQ(distance, std::nearbyint(distance * 10.0) / 10.0);
}

TEST_F(StatisticsRunTest, WithoutAnAccountTheEventsStayOnTheDevice) {
  const fs::path cloud = dir.path() / "C";
  const std::string output = Play("D3", {"--cloud", cloud.string()});
  ASSERT_TRUE(Has(output, "Result: win\n")) << output;
  EXPECT_EQ(Line(output, "Statistics:"),
            "Statistics: 3 recorded (raceCompleted 1, progressUpdate 1, moneyEarned 1), 0 uploaded (not "
            "signed in)");
  // The test passes this path but does not create it, so its absence shows that the run wrote
  // nothing there.
  EXPECT_FALSE(fs::exists(cloud));
}

}  // namespace
}  // namespace tarn
