/*
 * Boots the built binary against configuration files on disk, or none, and follows a section from
 * the source through the log into the preference store. Tests that need two runs share one data
 * folder: the first run fills the cache, the second starts without a source and has to live on it.
 * Evidence comes from the log's source and level marks, from the cached text in prefs.json and,
 * for the connection panel, from the printed screens.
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

// Runs `tarn play --mode boot` to its end; the exit code.
int PlayBoot(const fs::path& data, const fs::path& log, const std::vector<std::string>& extra,
             const std::string& seconds = "20") {
  std::vector<std::string> args = {"play",   "--mode",      "boot",  "--seconds", seconds,
                                   "--data", data.string(), "--log", log.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return test::RunProcess(TARN_BINARY, args);
}

std::string ReadText(const fs::path& path) { return test::ReadFile(path); }

// The text entry `key` of the data folder's preference store; empty when absent.
std::string CachedText(const fs::path& data, const std::string& key) {
  // With exceptions off, text that does not parse gives a discarded value, which is no object, so
  // the caller gets an empty string instead of a throw.
  const nlohmann::json prefs = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
  // The contains check has to come first: on a const json, operator[] with a missing key is
  // undefined.
  if (!prefs.is_object() || !prefs.contains(key)) return {};
  return prefs[key].value("s", "");
}

class RemoteConfigBootTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Members are initialised in declaration order, so dir must stay declared above data.
  fs::path data = dir.path() / "data";

  fs::path WriteConfig(const std::string& name, const nlohmann::json& document) {
    fs::path path = dir.path() / name;
    std::ofstream(path) << document.dump();
    return path;
  }
};

TEST_F(RemoteConfigBootTest, AServedSectionIsCachedAndTheNextRunStartsFromIt) {
  // Kept as text, because the cache is later compared with it character by character.
  const std::string prices = R"({"carPrices_cfg":[{"CarId":"Rio","Price":0}]})";
  const fs::path config = WriteConfig("rc.json", {{"CarPricesSettings", prices}});

  ASSERT_EQ(PlayBoot(data, dir.path() / "first.log", {"--remote-config", config.string()}), 0);
  EXPECT_EQ(CachedText(data, "CarPricesSettings"), prices);
  const std::string first = ReadText(dir.path() / "first.log");
  EXPECT_NE(first.find("<color=Green>FBRemote</color> succeeded, source: Server"), std::string::npos)
      << first;
  // Information lines name a document by its size and digest; debug gives its text.
  EXPECT_NE(
      first.find("Type: CarPricesSettings, Params: " + std::to_string(prices.size()) + " bytes, digest "),
      std::string::npos)
      << first;
  // The first run uses the default log level, where the document's text must stay out of the log.
  EXPECT_EQ(first.find("Params: " + prices), std::string::npos);

  // The same data folder but no --remote-config, so the prices can only come from what the first
  // run stored. Debug level is needed for the log to show their text.
  ASSERT_EQ(PlayBoot(data, dir.path() / "second.log", {"--log-level", "debug"}), 0);
  const std::string second = ReadText(dir.path() / "second.log");
  EXPECT_NE(second.find("ConfigsFrom: FromLocalFiles"), std::string::npos);
  EXPECT_NE(second.find("Type: CarPricesSettings, Params: " + prices), std::string::npos);
  EXPECT_NE(second.find("source: Cache"), std::string::npos);
  EXPECT_EQ(CachedText(data, "CarPricesSettings"), prices) << "a run without a server keeps the cache";
}

TEST_F(RemoteConfigBootTest, AMalformedSectionIsLoggedAndTheDefaultUsed) {
  // Well-formed JSON of the wrong shape: carPrices_cfg is a string where the test above serves an
  // array. The failure is therefore in reading the section, not in the file's syntax.
  const fs::path config = WriteConfig("bad.json", {{"CarPricesSettings", R"({"carPrices_cfg":"free"})"}});
  ASSERT_EQ(PlayBoot(data, dir.path() / "run.log", {"--remote-config", config.string()}), 0);
  const std::string log = ReadText(dir.path() / "run.log");
  EXPECT_NE(log.find(" E Failed to Parse.Type: CarPricesSettings use default Params: "), std::string::npos)
      << log;
  EXPECT_NE(log.find("source: Defaults"), std::string::npos);
  EXPECT_EQ(CachedText(data, "CarPricesSettings"), "") << "nothing invalid reaches the cache";
}

TEST_F(RemoteConfigBootTest, WithoutAServerTheFetchFailsAsAnUnreachableOneDoes) {
  // Runs for 240 s instead of the default 20, to leave the fetch time to reach the GaveUp line
  // checked below.
  ASSERT_EQ(PlayBoot(data, dir.path() / "run.log", {}, "240"), 0);
  const std::string log = ReadText(dir.path() / "run.log");
  EXPECT_NE(log.find("source: Defaults"), std::string::npos);
  EXPECT_NE(log.find("the configuration server is unreachable"), std::string::npos);
  // With no source named, stopping is expected: a warning, not an error.
  EXPECT_NE(log.find(" W [Service: RemoteConfigService]: Remote config fetch stopped: GaveUp"),
            std::string::npos)
      << log;
  // Level letters stand between spaces in the log, so this one search rules out an error line from
  // any part of the run.
  EXPECT_EQ(log.find(" E "), std::string::npos) << log;
}

// Offline, the connection triggers of the last fetch decide where the connection-failed
// panel shows: not at boot, but when the player asks for the online mode.
TEST_F(RemoteConfigBootTest, CachedConnectionTriggersShowTheFailedPanelOnlyWhereTheyAsk) {
  // The section's text is served once here; the second run names no source and takes the triggers
  // from the cache.
  const fs::path config = WriteConfig(
      "triggers.json", {{"InternetConnectionTrigger", R"({"internetConnectionTriggers_cfg":[1,2]})"}});
  // Online (the device on a network, the probes unanswered): the fetch fills the cache.
  ASSERT_EQ(PlayBoot(data, dir.path() / "first.log",
                     {"--remote-config", config.string(), "--probe-urls",
                      "http://127.0.0.1:1/a,http://127.0.0.1:1/b,http://127.0.0.1:1/c"}),
            0);
  const fs::path screen = dir.path() / "screen.txt";
  ASSERT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "20", "--data", data.string(), "--log",
                              (dir.path() / "second.log").string(), "--probe-urls", "none", "--screen",
                              "--press", "Play,Online"},
                             screen),
            0);
  // The panel's lines first show on a screen drawn after Online was pressed.
  const std::string shown = ReadText(screen);
  // The first occurrence matters: a panel that already showed at boot would be found here, with a
  // time before the press.
  const std::size_t failed = shown.find("[Label] No internet connection");
  ASSERT_NE(failed, std::string::npos) << shown;
  const std::string header = "--- screen at ";
  // Searching backwards from the label finds the header of the screen that holds it. With headers
  // at offsets 0 and 900 and the label at 1000, this gives 900.
  const std::size_t drawn = shown.rfind(header, failed);
  ASSERT_NE(drawn, std::string::npos);
  // stod reads the number right after the header and stops at the first character that cannot
  // belong to it.
  const double shownAt = std::stod(shown.substr(drawn + header.size()));
  const std::string log = ReadText(dir.path() / "second.log");
  const std::size_t pressed = log.find(" I [Runner] pressed Online");
  ASSERT_NE(pressed, std::string::npos) << log;
  // Goes back to the start of the log line, where its time stands. On the very first line rfind
  // gives npos, and adding 1 wraps to 0, which is still the line's start.
  const double pressedAt = std::stod(log.substr(log.rfind('\n', pressed) + 1));
  // Both times come from the same run, one from its screens and one from its log, so they can be
  // compared.
  EXPECT_GT(shownAt, pressedAt) << shown;
}

}  // namespace
}  // namespace tarn
