/*
 * Runs the built tarn binary as a child process and judges it by its exit code, its printed output
 * and its log file. The two play tests pull the press lines out of the log and require each one to
 * be a pad input, then look for the line that says the free roam scene loaded. One test takes its
 * arguments from the README, so the documented command and the program have to agree. The last
 * test covers argument errors, which have to end the run before its data directory exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The "[Runner] pressed ..." lines of a log, each without its time.
std::vector<std::string> Presses(const std::string& log) {
  std::vector<std::string> presses;
  std::istringstream lines(log);
  const std::string mark = "[Runner] pressed ";
  // A line without the mark is skipped, and a marked one keeps what follows it: "[Runner] pressed
  // PlayBtn (pad:A)" yields "PlayBtn (pad:A)".
  for (std::string line; std::getline(lines, line);)
    if (const auto at = line.find(mark); at != std::string::npos)
      presses.push_back(line.substr(at + mark.size()));
  return presses;
}

// Every press a pad input: a D-pad move or a control chosen with A, never a tap.
void ExpectPadOnly(const std::vector<std::string>& presses) {
  // An empty list would pass the loop below without checking anything. A failed ASSERT leaves just
  // this helper, so the calling test still goes on to its own checks.
  ASSERT_FALSE(presses.empty());
  // The first form is a bare pad input with an optional number after "@"; the second is a control
  // name followed by "(pad:A)" and perhaps a bracketed remark. regex_match needs the whole string
  // to fit, so trailing text fails too.
  const std::regex pad(R"(pad:[A-Za-z0-9]+(@[0-9.]+)?|\S+ \(pad:A\)( \(.*\))?)");
  for (const std::string& press : presses) EXPECT_TRUE(std::regex_match(press, pad)) << press;
}

TEST(GamepadRunTest, FreeRoamIsReachedAndDrivenWithThePadAlone) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out.txt";
  const fs::path log = dir.path() / "run.log";
  const int code = test::RunProcess(
      TARN_BINARY,
      {"play", "--mode", "free", "--map", "Free", "--input", "gamepad", "--probe-urls", "none", "--seconds",
       "60", "--screen", "--data", (dir.path() / "d").string(), "--log", log.string()},
      out);
  const std::string text = test::ReadFile(out);
  const std::string logText = test::ReadFile(log);
  ASSERT_EQ(code, 0) << text;
  const std::vector<std::string> presses = Presses(logText);
  ExpectPadOnly(presses);
  EXPECT_NE(std::find(presses.begin(), presses.end(), "PlayBtn (pad:A)"), presses.end());
  // The menus' focus is marked: the mode screen's and the map panel's controls.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n> \[Button\] [^\n]*<(OfflineBtn|Free|CreateBtn)>\n)")))
      << text;
  EXPECT_NE(logText.find("[Scene] Loaded TarnFree (3)"), std::string::npos);
  EXPECT_NE(text.find("Ended: time up"), std::string::npos) << text;
  std::smatch distance;
  // The match keeps iterators into `text`, so that string must stay alive and unchanged until
  // distance[1] is read.
  ASSERT_TRUE(std::regex_search(text, distance, std::regex(R"(Distance: ([0-9.]+) km)"))) << text;
  EXPECT_GT(std::stod(distance[1]), 0.0);
}

// The README's list of pad presses from a fresh menu to free roam plays as written.
TEST(GamepadRunTest, TheReadmesPadPressesReachFreeRoam) {
  const std::string readme = test::ReadFile(fs::path(TARN_SOURCE_DIR) / "README.md");
  std::smatch command;
  // [^\n]* keeps the match on one README line, and \S+ ends the capture at the first blank, so the
  // list of presses has to be written without spaces.
  ASSERT_TRUE(std::regex_search(
      readme, command,
      std::regex(R"(tarn play --mode boot --input gamepad --probe-urls none [^\n]*--press (pad:\S+))")));
  test::TempDir dir;
  const fs::path out = dir.path() / "out.txt";
  const fs::path log = dir.path() / "run.log";
  const int code = test::RunProcess(
      TARN_BINARY,
      {"play", "--mode", "boot", "--input", "gamepad", "--probe-urls", "none", "--seconds", "60", "--press",
       command[1], "--data", (dir.path() / "d").string(), "--log", log.string()},
      out);
  const std::string logText = test::ReadFile(log);
  ASSERT_EQ(code, 0) << test::ReadFile(out);
  ExpectPadOnly(Presses(logText));
  EXPECT_NE(logText.find("[Scene] Loaded TarnFree (3)"), std::string::npos) << logText;
}

TEST(GamepadRunTest, InputsAreCheckedBeforeTheRun) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out.txt";
  const std::string data = (dir.path() / "d").string();
  EXPECT_EQ(test::RunProcess(TARN_BINARY, {"play", "--input", "mouse", "--data", data}, out), 2);
  EXPECT_NE(test::ReadFile(out).find("tarn: --input takes touch, keyboard or gamepad, not 'mouse'"),
            std::string::npos);
  EXPECT_EQ(
      test::RunProcess(TARN_BINARY, {"play", "--mode", "boot", "--press", "pad:A", "--data", data}, out), 2);
  EXPECT_NE(test::ReadFile(out).find("tarn: --press: 'pad:A' needs --input gamepad"), std::string::npos);
  // Both refused commands named this directory, so one check after them covers the two.
  EXPECT_FALSE(fs::exists(data)) << "a refused run touches nothing";
}

}  // namespace
}  // namespace tarn
