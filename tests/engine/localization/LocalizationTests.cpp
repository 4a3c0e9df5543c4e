/*
 * Checks how phrase keys become text: before the manager exists, across language and fallback
 * lookups, through labels on screen, and in the authored JSON tables. Tests that call UseOwnTables
 * get a recreated application reading small tables from a temporary folder; the others use the
 * fixture's default assets. The order of calls matters: language list, application, tables, then
 * StartPackage, because the tables are read only once the manager has started. Lookups go through
 * static Localization calls, so labels, language choice and warnings all meet in the state of the
 * running application.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/localization/Localization.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns and can be read
// straight away.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class LocalizationTest : public test::AppFixture {
 protected:
  // A label showing `key`, with `text` until the package re-texts it.
  ui::Text* Label(const std::string& key, const std::string& text = "authored") {
    GameObject* go = GameObject::Create("label " + key);
    auto* label = go->AddComponent<ui::Text>();
    label->SetText(text);
    go->AddComponent<ui::LocalizedLabel>()->SetKey(key);
    return label;
  }
  // Adding the component is the act that starts localisation: IsInitialized is false before this
  // call and true after it. Labels may be created on either side of it.
  LocalizationManager* StartPackage() {
    return GameObject::Create("Localization")->AddComponent<LocalizationManager>();
  }
  // Replaces the application with one reading tables from a folder of the test's.
  void UseOwnTables(const std::string& languages) {
    Write(assets_.path() / "Localization" / "Languages.json", languages);
    // Only the assets path differs from the fixture's defaults, so everything else in the
    // recreated application behaves as in the other tests.
    auto options = DefaultOptions();
    options.assetsPath = assets_.path();
    Recreate(options);
  }
  void Table(const std::string& language, const std::string& json) {
    Write(assets_.path() / "Localization" / (language + ".json"), json);
  }

  test::TempDir assets_;
};

TEST_F(LocalizationTest, NothingResolvesOrLoadsBeforeTheRootExists) {
  UseOwnTables(R"({"languages": ["English", "German"]})");
  ui::Text* label = Label("Greeting");

  EXPECT_FALSE(Localization::IsInitialized());
  // The names come from Languages.json alone, in file order; neither language has a table file
  // yet.
  EXPECT_EQ(Localization::LanguageNames(), (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(Localization::GetTranslation("Greeting"), "Greeting");
  // With a second argument, an unresolved key returns that fallback instead of the key itself.
  EXPECT_EQ(Localization::GetTranslation("LobbyConnecting", "Connecting..."), "Connecting...");
  EXPECT_EQ(Localization::TryGetTranslation("Greeting"), std::nullopt);
  EXPECT_FALSE(Localization::HasKey("Greeting"));
  EXPECT_TRUE(Localization::Keys().empty());
  EXPECT_TRUE(Localization::SetCurrentLanguage("German"));  // remembered for the start
  EXPECT_EQ(label->text(), "authored");
  // Unresolved lookups stay silent until the manager exists, unlike the missing phrase warning
  // after the start.
  EXPECT_TRUE(log().Warnings().empty());

  // The tables appear only now: had the lookups above read them, they would
  // have found nothing and kept that.
  Table("English", R"({"Greeting": "Hello"})");
  Table("German", R"({"Greeting": "Hallo"})");
  StartPackage();
  EXPECT_TRUE(Localization::IsInitialized());
  EXPECT_EQ(Localization::CurrentLanguage(), "German");
  EXPECT_EQ(label->text(), "Hallo");
  EXPECT_EQ(Localization::GetTranslation("Greeting"), "Hallo");
}

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenToTheKeyWarningOncePerKey) {
  UseOwnTables(R"({"languages": ["English", "German"]})");
  // Each entry drives one path: Title is in both tables, Play only in English, OnlyHere only in
  // German, and Count is a number, which cannot serve as a phrase.
  Table("English", R"({"Title": "Garage", "Play": "Play", "Count": 3})");
  Table("German", R"({"Title": "Werkstatt", "OnlyHere": "Nur hier"})");
  StartPackage();
  ASSERT_TRUE(Localization::SetCurrentLanguage("German"));

  EXPECT_EQ(Localization::GetTranslation("Title"), "Werkstatt");
  EXPECT_EQ(Localization::GetTranslation("Play"), "Play");  // English fills the gap
  EXPECT_EQ(Localization::GetTranslation("Missing"), "Missing");
  EXPECT_EQ(Localization::GetTranslation("Missing"), "Missing");
  EXPECT_EQ(Localization::GetTranslation("Missing", "fallback"), "fallback");
  EXPECT_EQ(Localization::TryGetTranslation("Count"), std::nullopt);  // not text: skipped
  EXPECT_TRUE(Localization::HasKey("Play"));
  EXPECT_FALSE(Localization::HasKey("Missing"));
  // English keys come first in file order without the rejected Count, then the keys that only
  // German adds.
  EXPECT_EQ(Localization::Keys(), (std::vector<std::string>{"Title", "Play", "OnlyHere"}));
  // Three GetTranslation calls for Missing leave one warning. Count's warning stands first
  // although its lookup came last, so it is raised when the table is read and not by
  // TryGetTranslation.
  EXPECT_EQ(log().Warnings(), (std::vector<std::string>{"[Localization] English.Count is not text",
                                                        "[Localization] missing phrase \"Missing\""}));

  log().Clear();
  // A language outside the list is refused, and the current one stays in force.
  EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
  EXPECT_EQ(Localization::CurrentLanguage(), "German");
  EXPECT_EQ(log().Warnings(), (std::vector<std::string>{"[Localization] unknown language \"Klingon\""}));
}

TEST_F(LocalizationTest, LanguageSwitchReTextsEveryLocalisedLabel) {
  StartPackage();
  ui::Text* finished = Label("Finished");
  ui::Text* connecting = Label("LobbyConnecting");
  // A key found in no table leaves the authored text alone, so the label does not show the raw
  // key.
  ui::Text* unknown = Label("NoSuchKey", "kept");
  ui::Text* hidden = Label("GameOverTitle");
  hidden->gameObject()->SetActive(false);
  int changes = 0;
  // Subscribing after the start means the count covers only the switches made below, one
  // notification for each.
  Subscription sub = Localization::languageChanged().Subscribe([&] { ++changes; });

  EXPECT_EQ(finished->text(), "Finished");
  EXPECT_EQ(connecting->text(), "Connecting...");
  ASSERT_TRUE(Localization::SetCurrentLanguage("Russian"));
  EXPECT_EQ(finished->text(), "Финиш");
  EXPECT_EQ(connecting->text(), "Подключение...");
  EXPECT_EQ(unknown->text(), "kept");
  EXPECT_EQ(changes, 1);
  // An inactive label is re-texted when it shows again.
  hidden->gameObject()->SetActive(true);
  EXPECT_EQ(hidden->text(), "Игра окончена");

  ASSERT_TRUE(Localization::SetCurrentLanguage("Japanese"));
  EXPECT_EQ(finished->text(), "完走");
  EXPECT_EQ(hidden->text(), "ゲームオーバー");
  EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, AuthoredTablesHoldEveryKeyInEveryLanguage) {
  const std::vector<std::string> expected = {"English", "Russian",    "German",  "Spanish", "French",
                                             "Italian", "Portuguese", "Turkish", "Polish",  "Ukrainian",
                                             "Arabic",  "Japanese",   "Korean",  "Dutch"};
  EXPECT_EQ(Localization::LanguageNames(), expected);

  const auto folder = std::filesystem::path(TARN_SOURCE_DIR) / "assets" / "Localization";
  auto read = [&](const std::string& language) {
    std::ifstream in(folder / (language + ".json"));
    // ordered_json keeps the keys in file order, where plain json would sort them and hide a
    // difference in order.
    return nlohmann::ordered_json::parse(in);
  };
  const auto english = read("English");
  std::vector<std::string> englishKeys;
  for (const auto& [key, value] : english.items()) englishKeys.push_back(key);
  for (const char* key :
       {"LobbyConnecting", "YouPlayerList", "CreatorPlayerList", "NearMiss", "GameOverTitle", "Finished"})
    EXPECT_NE(std::find(englishKeys.begin(), englishKeys.end(), key), englishKeys.end()) << key;

  for (const std::string& language : expected) {
    SCOPED_TRACE(language);
    const auto table = read(language);
    std::vector<std::string> keys;
    for (const auto& [key, value] : table.items()) {
      // Stops the test here on a non-string value, since get<std::string> on the next line would
      // throw.
      ASSERT_TRUE(value.is_string()) << key;
      EXPECT_FALSE(value.get<std::string>().empty()) << key;
      keys.push_back(key);
    }
    // Comparing whole vectors demands the same keys in the same order as English, so a missing,
    // extra or moved key fails.
    EXPECT_EQ(keys, englishKeys);
  }
}

}  // namespace
}  // namespace tarn::engine
