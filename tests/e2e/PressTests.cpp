#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

TEST(PressTest, PressesAreForTheBootModeAndAMissingControlEndsTheRun) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out.txt";
  EXPECT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "free", "--press", "Play", "--data",
                              (dir.path() / "d1").string(), "--log", "-"},
                             out),
            2);
  EXPECT_NE(test::ReadFile(out).find("tarn: --press works with --mode boot only"), std::string::npos);

  const fs::path log = dir.path() / "run.log";
  EXPECT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "30", "--probe-urls", "none", "--press",
                              "Nope", "--data", (dir.path() / "d2").string(), "--log", log.string()},
                             out),
            1);
  const std::string text = test::ReadFile(out);
  const auto line = text.find("tarn: cannot press '");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.find("': not on screen", line), std::string::npos) << text;
  EXPECT_NE(test::ReadFile(log).find("[Scene] Loaded TarnMainMenu (2)"), std::string::npos);
}

}  // namespace
}  // namespace tarn
