/*
 * Checks that PrefsWriteRule writes a preference only when its type or value differs from the
 * stored one, and that the returned bool tells whether it wrote. A write is flushed to disk at
 * once unless the options defer it. The tests seed or write a key, then compare the return value
 * with the store's dirty flag, the values in memory and the file itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/player/PrefsWriteRule.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

class PrefsWriteRuleTests : public test::AppFixture {
 protected:
  engine::PreferenceStore& store() { return app().prefs(); }
  std::string FileText() { return test::ReadFile(store().file()); }
};

TEST_F(PrefsWriteRuleTests, WritesAndFlushesNewValues) {
  EXPECT_TRUE(PrefsWriteRule::WriteInt("Money", 150, {.synchronised = true}));
  EXPECT_TRUE(PrefsWriteRule::WriteString("SelectedCar", "Rio", {.synchronised = true}));
  // A store that is not dirty has nothing left to flush, so the file parsed next must already hold
  // both values.
  EXPECT_FALSE(store().dirty());
  const auto saved = engine::PreferenceStore::ParseFile(FileText());
  ASSERT_TRUE(saved.has_value());
  // std::get throws when the value has another type, so this checks the stored type along with the
  // number.
  EXPECT_EQ(std::get<int>(saved->at("Money")), 150);
  EXPECT_EQ(std::get<std::string>(saved->at("SelectedCar")), "Rio");
}

TEST_F(PrefsWriteRuleTests, AnUnchangedValueIsNotWritten) {
  // Written with default options, which flush; the file therefore exists when its time and text
  // are taken below.
  PrefsWriteRule::WriteInt("Money", 150);
  PrefsWriteRule::WriteString("Nickname", "Ann");
  const auto before = std::filesystem::last_write_time(store().file());
  const std::string text = FileText();

  EXPECT_FALSE(PrefsWriteRule::WriteInt("Money", 150, {.synchronised = true}));
  EXPECT_FALSE(PrefsWriteRule::WriteString("Nickname", "Ann", {.synchronised = true}));
  EXPECT_FALSE(store().dirty());
  EXPECT_EQ(FileText(), text);
  // Catches a rewrite with identical bytes, which the text comparison alone would miss.
  EXPECT_EQ(std::filesystem::last_write_time(store().file()), before);
}

TEST_F(PrefsWriteRuleTests, ComparisonIsByTypeAndValue) {
  struct Case {
    const char* name;
    std::function<void()> seed;
    std::function<bool()> write;
    bool written;
  };
  // An absent key differs from any value, even 0. The number 5 and the text "5" differ in type, so
  // either one replaces the other. With skipWhenUnchanged off, an equal value is written too.
  const Case cases[] = {
      {"absent int", [] {}, [] { return PrefsWriteRule::WriteInt("k", 0); }, true},
      {"absent string", [] {}, [] { return PrefsWriteRule::WriteString("k", ""); }, true},
      {"other int", [] { engine::PlayerPrefs::SetInt("k", 1); },
       [] { return PrefsWriteRule::WriteInt("k", 2); }, true},
      {"int over string", [] { engine::PlayerPrefs::SetString("k", "5"); },
       [] { return PrefsWriteRule::WriteInt("k", 5); }, true},
      {"string over int", [] { engine::PlayerPrefs::SetInt("k", 5); },
       [] { return PrefsWriteRule::WriteString("k", "5"); }, true},
      {"same int", [] { engine::PlayerPrefs::SetInt("k", 5); },
       [] { return PrefsWriteRule::WriteInt("k", 5); }, false},
      {"same string, always written", [] { engine::PlayerPrefs::SetString("k", "a"); },
       [] { return PrefsWriteRule::WriteString("k", "a", {.skipWhenUnchanged = false}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerPrefs::DeleteAll();
    c.seed();
    EXPECT_EQ(c.write(), c.written);
  }
}

TEST_F(PrefsWriteRuleTests, DeferredFlushLeavesTheStoreForTheNextWriter) {
  // Starts from a flushed store, so the dirty flag below can only come from the two deferred
  // writes.
  engine::PlayerPrefs::Save();
  EXPECT_TRUE(PrefsWriteRule::WriteInt("CurrentEnergy", 4, {.synchronised = true, .flush = false}));
  EXPECT_TRUE(PrefsWriteRule::WriteString("LastRestoreTime", "2025-04-07T14:03:09", {.flush = false}));
  EXPECT_TRUE(store().dirty());
  // The deferred value can already be read from memory, before anything is flushed.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentEnergy"), 4);
  // One save by a later writer takes both pending values to disk.
  engine::PlayerPrefs::Save();
  EXPECT_FALSE(store().dirty());
}

TEST_F(PrefsWriteRuleTests, WrittenValuesSurviveARestart) {
  PrefsWriteRule::WriteInt("Donate", 1, {.synchronised = true});
  Restart();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Donate"), 1);
  // The value read back after the restart still compares equal as an int, so a repeated write is
  // skipped.
  EXPECT_FALSE(PrefsWriteRule::WriteInt("Donate", 1));
}

}  // namespace
}  // namespace tarn
