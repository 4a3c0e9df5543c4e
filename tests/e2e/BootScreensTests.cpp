/*
 * Boots the game once on a new data folder with no addresses to probe for a connection, then reads
 * the printed screens and the stored settings. The screens must show the start-up dots first and
 * the connection notice with its two buttons later.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A fresh device without network, as a player sees it boot.
TEST(BootScreensTest, OfflineTheStartUpDotsComeFirstThenTheConnectionPanelAndTheSettingsAreStored) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path out = dir.path() / "out.txt";
  ASSERT_EQ(test::RunProcess(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "20", "--probe-urls", "none", "--screen",
                              "--data", data.string(), "--log", (dir.path() / "run.log").string(),
                              "--start-time", "2025-06-01T12:00:00Z"},
                             out),
            0);
  const std::string text = test::ReadFile(out);
  const auto first = text.find("--- screen at ");
  ASSERT_NE(first, std::string::npos) << text;
  // The first screen ends where the second heading begins. Without a second one the length is cut
  // at the end of the text.
  const auto second = text.find("--- screen at ", first + 1);
  const std::string firstScreen = text.substr(first, second - first);
  // The newlines on both sides demand a label of exactly one dot, not a longer text with a dot in
  // it.
  EXPECT_NE(firstScreen.find("\n[Label] .\n"), std::string::npos) << text;

  const auto notice = text.find("[Label] No internet connection");
  ASSERT_NE(notice, std::string::npos) << text;
  EXPECT_GT(notice, second);
  for (const char* line : {"[Button] Retry (interactable)", "[Button] Close (interactable)"})
    EXPECT_NE(text.find(line, second), std::string::npos) << line << "\n" << text;

  const nlohmann::json prefs = nlohmann::json::parse(test::ReadFile(data / "prefs.json"));
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, int>>{
           {"Graphic", 1}, {"Resolution", 3}, {"Language", 1}, {"ViewDist", 450}}) {
    // Asserted first, because prefs is const and operator[] may not be used on a const object for
    // a key it lacks.
    ASSERT_TRUE(prefs.contains(key)) << key;
    EXPECT_EQ(prefs[key].value("i", -1), value) << key;
  }
  // These settings are expected to have no entry after a first boot.
  for (const char* key : {"SoundF", "Sens", "Bloom"}) EXPECT_FALSE(prefs.contains(key)) << key;
}

}  // namespace
}  // namespace tarn
