/*
 * Runs the built binary as a child process with a --press list and judges it by exit code, printed
 * text, log and the prefs.json it leaves. One test covers the two ways a press is turned down: a
 * mode that takes none, and a control the screen does not have. The other gives each press list a
 * store of its own with 50000 money, then checks the last screen drawn and the money left.
 */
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

TEST(PressTest, PressesAreForTheBootAndFreeModesAndAMissingControlEndsTheRun) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out.txt";
  EXPECT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "career", "--press", "Play", "--data",
                              (dir.path() / "d1").string(), "--log", "-"},
                             out),
            2);
  EXPECT_NE(test::ReadFile(out).find("tarn: --press: 'Play' is for --mode boot or free only"),
            std::string::npos);

  const fs::path log = dir.path() / "run.log";
  EXPECT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "30", "--probe-urls", "none", "--press",
                              "Nope", "--data", (dir.path() / "d2").string(), "--log", log.string()},
                             out),
            1);
  const std::string text = test::ReadFile(out);
  // The message is matched in two parts, so what stands between its quotes is not fixed here. The
  // second search starts at the first part's position and cannot match earlier text.
  const auto line = text.find("tarn: cannot press '");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.find("': not on screen", line), std::string::npos) << text;
  // The menu scene did load, so exit code 1 does not come from a boot that stopped before it.
  EXPECT_NE(test::ReadFile(log).find("[Scene] Loaded TarnMainMenu (2)"), std::string::npos);
}

// What a player reaches by taps: a tab of the settings, a car bought by its price's
// caption (a comma in it, escaped or quoted) or by its button's name.
TEST(PressTest, TabsAndCaptionsWithCommasArePressedAsAFingerDoes) {
  struct Case {
    std::string press;
    std::string shown;  // a line of the last screen
    int money;          // left afterwards
  };
  // The last three lists name one purchase in three ways, hence the same result: 50000 - 15000 =
  // 35000.
  const std::vector<Case> cases = {
      {"Settings,Graphics", "[Tab] Graphics (interactable) [selected] <GraphicsTab>", 50000},
      // A car bought for money asks for a rating 5 s later: the prompt covers the menu.
      {R"(>,15\,000)", "[Button] Play (interactable) (covered) <PlayBtn>", 35000},
      {R"(>,"15,000")", "[Button] Play (interactable) (covered) <PlayBtn>", 35000},
      {">,BuyBtn", "[Button] Play (interactable) (covered) <PlayBtn>", 35000},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    test::TempDir dir;
    const fs::path data = dir.path() / ("d" + std::to_string(i++));
    fs::create_directories(data);
    // The folder has to exist first, since ofstream creates none. The unnamed stream closes at the
    // end of this statement, so the file is complete before the child starts.
    std::ofstream(data / "prefs.json") << R"({"Money":{"i":50000}})";
    const fs::path out = dir.path() / "out.txt";
    const int code =
        test::RunProcess(TARN_BINARY,
                         {"play", "--mode", "boot", "--seconds", "20", "--screen", "--press", c.press,
                          "--start-time", "2025-06-01T12:00:00Z", "--data", data.string()},
                         out);
    const std::string text = test::ReadFile(out);
    ASSERT_EQ(code, 0) << text;
    // Only the text from the last header on counts; a line that an earlier screen showed cannot
    // satisfy the check.
    const std::string last = text.substr(text.rfind("--- screen at"));
    // The newlines on both sides make this a match of a whole line, so a Play button without
    // "(covered)" fails.
    EXPECT_NE(last.find("\n" + c.shown + "\n"), std::string::npos) << last;
    const auto prefs = nlohmann::json::parse(test::ReadFile(data / "prefs.json"), nullptr, false);
    EXPECT_EQ(prefs["Money"].value("i", -1), c.money) << prefs.dump();
  }
}

}  // namespace
}  // namespace tarn
