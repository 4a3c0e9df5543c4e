/*
 * Plays the game in a child process with scripted button presses and checks what its ads do to the
 * player's money, the printed summary, the log and the analytics. Every case gets a new temporary
 * folder, so its balance starts from the first launch's 5000. The helpers read the files in the
 * data folder once the process has ended. One test compares a filled ad with an unfilled one, the
 * other a paid player with an organic one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The analytics lines of that event name.
std::vector<nlohmann::json> Events(const fs::path& data, const std::string& name) {
  std::vector<nlohmann::json> out;
  std::istringstream lines(test::ReadFile(data / "analytics.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    // A line that does not parse gives a discarded value, which is not an object, so it is skipped
    // instead of ending the test.
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event.value("name", "") == name) out.push_back(event["params"]);
  }
  return out;
}

// An entry without an "i" reads as -1, which no expected balance equals.
int Money(const fs::path& data) {
  const auto prefs = nlohmann::json::parse(test::ReadFile(data / "prefs.json"), nullptr, false);
  return prefs["Money"].value("i", -1);
}

// The menu's "+3,500": a rewarded ad that pays when it completes, and nothing when the
// SDK has no ad to fill it; what reached the SDK closes the run's output.
TEST(AdsTest, TheMenusRewardedButtonPaysAfterAFilledAdOnly) {
  // The first launch gives 5000. A completed ad adds 3500 and makes 8500, and an unfilled one
  // leaves 5000.
  const struct {
    const char* ads;
    int money;
    const char* summary;
  } cases[] = {
      {"fill", 8500,
       "Ads: rewarded 1 requested, 1 completed, 0 failed; interstitial 0 requested, 0 shown, 0 failed; "
       "in-world 0 impressions"},
      {"nofill", 5000,
       "Ads: rewarded 1 requested, 0 completed, 1 failed; interstitial 0 requested, 0 shown, 0 failed; "
       "in-world 0 impressions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ads);
    test::TempDir dir;
    const fs::path data = dir.path() / "d";
    const fs::path out = dir.path() / "out.txt";
    const int code =
        test::RunProcess(TARN_BINARY,
                         {"play", "--mode", "boot", "--seconds", "40", "--press", "FreeMoneyButton",
                          "--screen", "--ads", c.ads, "--data", data.string()},
                         out);
    const std::string text = test::ReadFile(out);
    ASSERT_EQ(code, 0) << text;
    EXPECT_EQ(Money(data), c.money);
    const auto summary = text.find(c.summary);
    ASSERT_NE(summary, std::string::npos) << text;
    EXPECT_LT(summary, text.find("Stopped after"));
    if (c.money == 8500) {
      EXPECT_NE(text.find("[Label] Advertisement (rewarded, 15 s)"), std::string::npos);
      // The first start's money is a MoreMoney event too, so the ad's reward is looked for in the
      // last one.
      const auto rewards = Events(data, "MoreMoney");
      ASSERT_FALSE(rewards.empty());
      EXPECT_EQ(rewards.back()["Source"], "Reward");
      EXPECT_EQ(rewards.back()["BalanceDifference"], 3500);
    }
    // The device's advertising id is in no output, log or analytics line.
    std::string id;
    std::getline(std::ifstream(data / "advertising_id") >> std::ws, id);
    // An empty id would be found at position 0 of any text, and the three searches below would
    // then fail for the wrong reason.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(text.find(id), std::string::npos);
    EXPECT_EQ(test::ReadFile(data / "tarn.log").find(id), std::string::npos);
    EXPECT_EQ(test::ReadFile(data / "analytics.jsonl").find(id), std::string::npos);
  }
}

// After the drive the presses pause the run, leave to its result, double the money
// with an ad and go home: a paid player sees the interstitial, a fresh organic one
// does not.
TEST(AdsTest, FreeRoamPressesAfterTheDriveDoubleTheMoneyAndGoHome) {
  // Both rounds use the same map, length and presses; just the attribution differs, so it alone
  // decides about the interstitial.
  for (const bool paid : {false, true}) {
    SCOPED_TRACE(paid ? "paid" : "organic");
    test::TempDir dir;
    const fs::path data = dir.path() / "d";
    const fs::path out = dir.path() / "out.txt";
    const int code = test::RunProcess(TARN_BINARY,
                                      {"play", "--mode", "free", "--map", "Sunset", "--seconds", "60",
                                       "--press", "II,MainMenuButton,2X,MainMenuButton", "--attribution",
                                       paid ? "paid" : "organic", "--data", data.string()},
                                      out);
    const std::string text = test::ReadFile(out);
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("Ended: exited"), std::string::npos) << text;
    std::vector<int> inGame;
    for (const auto& e : Events(data, "MoreMoney"))
      if (e["Source"] == "InGame") inGame.push_back(e["BalanceDifference"]);
    // Entry 0 is the starting money, entry 1 what the drive earned and entry 2 the same amount
    // again for the 2X press. The size is asserted first because the next lines index into the
    // list.
    ASSERT_EQ(inGame.size(), 3U) << "the first start's money, then the run's twice";
    EXPECT_EQ(inGame[1], inGame[2]);
    // The drive's earnings are not fixed here, so the balance is worked out from the event: if it
    // earned 300, the balance must be 5000 + 2 * 300 = 5600.
    EXPECT_EQ(Money(data), 5000 + 2 * inGame[1]);
    const auto triggers = Events(data, "Interstitial_trigger");
    const std::string log = test::ReadFile(data / "tarn.log");
    if (paid) {
      ASSERT_EQ(triggers.size(), 1U);
      // The parameter is the text "true", not a JSON boolean.
      EXPECT_EQ(triggers[0]["Shown"], "true");
      EXPECT_EQ(triggers[0]["Source"], "home_from_result_screen");
      EXPECT_NE(log.find("[Ads] Showing interstitial (5 s)"), std::string::npos);
    } else {
      // An interstitial held back sends no trigger event at all; the reason appears in the log
      // alone.
      EXPECT_TRUE(triggers.empty());
      EXPECT_NE(log.find("Interstitial not shown: organic grace"), std::string::npos);
    }
    // The number of impressions is not fixed here either, so the summary is held against the count
    // of analytics events.
    const std::size_t impressions = Events(data, "ad_impression").size();
    EXPECT_GT(impressions, 0U);
    EXPECT_NE(text.find("in-world " + std::to_string(impressions) + " impressions"), std::string::npos)
        << text;
  }
}

}  // namespace
}  // namespace tarn
