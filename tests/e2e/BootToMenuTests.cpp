/*
 * Launches the game on an empty data folder for 40 simulated seconds and follows the scenes
 * through its log. The positions of the two load lines show that the intro comes before the main
 * menu.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Runs `tarn play --mode boot` to its end; the exit code.
int PlayBoot(const fs::path& data, const fs::path& log, const std::string& seconds) {
  return test::RunProcess(TARN_BINARY, {"play", "--mode", "boot", "--seconds", seconds, "--data",
                                        data.string(), "--log", log.string()});
}

TEST(BootToMenuTest, AFirstLaunchGoesThroughTheIntroToTheMainMenu) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path log = dir.path() / "run.log";
  ASSERT_EQ(PlayBoot(data, log, "40"), 0);
  const std::string text = test::ReadFile(log);
  const auto intro = text.find("[Scene] Loaded TarnIntro (1)");
  const auto menu = text.find("[Scene] Loaded TarnMainMenu (2)");
  ASSERT_NE(intro, std::string::npos) << text;
  ASSERT_NE(menu, std::string::npos) << text;
  EXPECT_LT(intro, menu);
  // The search starts one character after the first match, so it can find just a second load of
  // the menu.
  EXPECT_EQ(text.find("[Scene] Loaded TarnMainMenu (2)", menu + 1), std::string::npos) << "entered once";
  EXPECT_EQ(text.find("LoadScreen.Instance is null"), std::string::npos);
}

}  // namespace
}  // namespace tarn
