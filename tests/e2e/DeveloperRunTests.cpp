// The developer switch from outside: a cheat pressed through the hidden menu, the car
// physics editor's file, and a run without --dev that shows none of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "game/devtools/switch/DeveloperSwitch.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Runs the built program with and without its developer switch and checks what each run leaves: a
// money value in prefs.json, a saved car file, or printed text free of developer buttons. SetUp
// comes before each test body, so a build without the tools skips these tests instead of failing
// them. Each test gets its own temporary folder and so starts with nothing saved.
class DeveloperRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DeveloperSwitch::BuildHasDevtools) GTEST_SKIP() << "a build without the developer tools";
  }
  test::TempDir dir;
};

TEST_F(DeveloperRunTest, TheHiddenMenusMoneyBlockAddsItsAmountToAFreshStore) {
  const fs::path data = dir.path() / "d";
  const fs::path out = dir.path() / "out.txt";
  const int code = test::RunProcess(TARN_BINARY,
                                    {"play", "--dev", "--mode", "boot", "--probe-urls", "none", "--press",
                                     "Dev,Money 5000000,Close", "--data", data.string()},
                                    out);
  ASSERT_EQ(code, 0) << test::ReadFile(out);
  const nlohmann::json prefs = nlohmann::json::parse(test::ReadFile(data / "prefs.json"));
  // The expected sum is the 5000 a new store starts with plus the block's 5000000.
  EXPECT_EQ(prefs["Money"]["i"], 5005000);
}

TEST_F(DeveloperRunTest, TheCarPhysicsEditorSavesTheDrivingCarsValuesInOrder) {
  const fs::path data = dir.path() / "d";
  const fs::path out = dir.path() / "out.txt";
  const int code = test::RunProcess(
      TARN_BINARY,
      {"play", "--dev", "--mode", "free", "--map", "Free", "--seconds", "20", "--probe-urls", "none",
       "--press", "OpenDebug,RefreshCarSettingsButton,SaveCarSettings", "--data", data.string()},
      out);
  ASSERT_EQ(code, 0) << test::ReadFile(out);
  // Needs ordered_json, which keeps the keys as the file has them; plain json sorts them by name,
  // and the first and last key would then say nothing about the saved order.
  const nlohmann::ordered_json file =
      nlohmann::ordered_json::parse(test::ReadFile(data / "car-settings" / "Rio.json"));
  ASSERT_TRUE(file.is_object());
  EXPECT_EQ(file.begin().key(), "CarMass");
  EXPECT_EQ((--file.end()).key(), "TurboChargedCoefficient");
  EXPECT_EQ(file.size(), 51U);
}

TEST_F(DeveloperRunTest, WithoutDevThereIsNoDevButtonAndTheRegionEndpointsNeedIt) {
  const fs::path out = dir.path() / "out.txt";
  // --screen prints the canvas into the output, which gives the two absence checks below something
  // to search.
  ASSERT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "20", "--screen", "--probe-urls", "none",
                              "--data", (dir.path() / "d").string()},
                             out),
            0);
  const std::string text = test::ReadFile(out);
  // The bracket and the spaces tie the match to a printed element named exactly Dev, not to a
  // longer word that begins with it.
  EXPECT_EQ(text.find("] Dev "), std::string::npos);
  EXPECT_EQ(text.find("OpenDebug"), std::string::npos);
  // Reuses the same output file, which is why the first run's text was read into a string
  // beforehand.
  EXPECT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--dev-ip-urls", "https://a.example/ip,https://b.example/i", "--data",
                              (dir.path() / "d2").string()},
                             out),
            2);
  EXPECT_NE(test::ReadFile(out).find("tarn: --dev-ip-urls: is for --dev only"), std::string::npos);
}

}  // namespace
}  // namespace tarn
