/*
 * Exercises JsonData from outside: the tolerant parse, typed envelopes, lists of custom
 * parameters, the preference store and files on disk. The fixture registers two parameter types
 * with the running application, and its helpers build envelope text that the tests feed back into
 * the decoder. A counter kept in the application's statics goes up whenever a QuestParam is read
 * from text, so a test can prove that refused or empty input built nothing. The type registry
 * lives with the application too, so after a restart the types have to be registered again before
 * envelopes can be written or read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/data/JsonData.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/FileSizeLimit.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

// How many records were built from text in this application.
struct ReadCounter {
  int reads = 0;
};

// The hook runs after a parse but not on plain construction: QuestParam{6, "n"} leaves the counter
// alone, while loading the same value from text adds 1.
struct QuestParam {
  int Amount = 0;
  std::string Name;
  TARN_FIELDS(Amount, Name)
  void OnAfterDeserialize() { ++engine::Statics<ReadCounter>().reads; }
};

// The default of 1 rather than 0 lets a test tell a default-constructed result from a zeroed one.
struct OtherParam {
  float Scale = 1.0F;
  TARN_FIELDS(Scale)
};

class JsonDataTests : public test::AppFixture {
 protected:
  // Each test starts with both types registered. RegisterTypes is a separate static method so that
  // a test can repeat it after Restart().
  JsonDataTests() { RegisterTypes(); }
  static void RegisterTypes() {
    JsonData::RegisterType<QuestParam>("QuestParam");
    JsonData::RegisterType<OtherParam>("OtherParam");
  }
  // The name is fixed at "q", so Envelope(2) is exactly the text produced for QuestParam{2, "q"}
  // and can be compared as a whole string.
  static std::string Envelope(int amount) {
    return JsonData::SerializeObjectWithType(QuestParam{amount, "q"});
  }
  static std::string OtherEnvelope() { return JsonData::SerializeObjectWithType(OtherParam{2.0F}); }
  static int Reads() { return engine::Statics<ReadCounter>().reads; }
};

// ---- the tolerant parse -------------------------------------------------------

TEST_F(JsonDataTests, TryGetCustomParamFromText) {
  struct Case {
    const char* text;
    bool ok;
    int amount;
  };
  // Unknown members are ignored, and both an empty object and "null" count as success with default
  // values. Truncated text, plain words and empty text return false instead of throwing.
  const Case cases[] = {
      {R"({"Amount":5,"Name":"x"})", true, 5},
      {R"({"Amount":5,"Unknown":[1,2]})", true, 5},
      {R"({})", true, 0},
      {"null", true, 0},
      {R"({"Amount":)", false, 0},
      {"not json", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with values that no row expects. A failed parse must therefore reset the target to
    // its defaults: 0 is expected there, not the leftover 99.
    QuestParam result{99, "stale"};
    EXPECT_EQ(JsonData::TryGetCustomParam(c.text, result), c.ok);
    EXPECT_EQ(result.Amount, c.amount);
  }
}

// Tolerance covers only text that is not valid JSON. An array or a number parses well but cannot
// fill an object, and that throws instead of returning false.
TEST_F(JsonDataTests, TryGetCustomParamLetsShapeErrorsThrough) {
  QuestParam result;
  EXPECT_THROW(JsonData::TryGetCustomParam("[1,2]", result), engine::JsonException);
  EXPECT_THROW(JsonData::TryGetCustomParam("5", result), engine::JsonException);
}

// ---- typed envelopes ----------------------------------------------------------

TEST_F(JsonDataTests, EnvelopeNamesTheRegisteredTypeAndHoldsCompactJson) {
  // The quotes in the name force two layers of escaping: once inside the Value text, and once more
  // because Value is itself a string in the envelope. Parsing the envelope takes off the outer
  // layer only.
  const std::string envelope = JsonData::SerializeObjectWithType(QuestParam{3, "a \"b\""});
  // ordered_json keeps the order of the text, so begin() really checks that Key is written first.
  // The default json type sorts its keys and would pass either way.
  const auto parsed = nlohmann::ordered_json::parse(envelope);
  ASSERT_EQ(parsed.size(), 2U);
  EXPECT_EQ(parsed.begin().key(), "Key");
  EXPECT_EQ(parsed["Key"], "QuestParam, Tarn");
  EXPECT_EQ(parsed["Value"], R"({"Amount":3,"Name":"a \"b\""})");

  const JsonData::TypedObject decoded = JsonData::DeserializeObjectWithType(envelope);
  ASSERT_TRUE(decoded.Is<QuestParam>());
  EXPECT_FALSE(decoded.Is<OtherParam>());
  // Asking for the wrong type gives a null pointer, not an exception, so callers have to test the
  // result of As before using it.
  EXPECT_EQ(decoded.As<OtherParam>(), nullptr);
  EXPECT_EQ(decoded.As<QuestParam>()->Amount, 3);
  EXPECT_EQ(decoded.As<QuestParam>()->Name, "a \"b\"");
}

TEST_F(JsonDataTests, HostileEnvelopesNeverBuildAnObject) {
  // This value would fill a QuestParam without trouble, so the key alone is the reason for each
  // refusal.
  const std::string value = R"({"Amount":1})";
  // A key has to match in full, including letter case and the ", Tarn" suffix with nothing after
  // it. Keys that are not strings fail with the same exception as unknown names.
  const std::vector<nlohmann::json> keys = {
      "System.Diagnostics.Process, System",
      "QuestParam",
      "QuestParam, Other",
      "QuestParam, Tarn, Extra",
      "questparam, Tarn",
      ", Tarn",
      "",
      42,
      nullptr,
  };
  for (const nlohmann::json& key : keys) {
    SCOPED_TRACE(key.dump());
    const std::string envelope = nlohmann::json{{"Key", key}, {"Value", value}}.dump();
    EXPECT_THROW(JsonData::DeserializeObjectWithType(envelope), JsonTypeResolveException);
  }
  EXPECT_THROW(JsonData::DeserializeObjectWithType(R"({"Value":"{}"})"), JsonTypeResolveException);
  // Zero reads show that the key is resolved before the value is turned into an object.
  EXPECT_EQ(Reads(), 0);
}

TEST_F(JsonDataTests, MalformedEnvelopesThrowJsonErrors) {
  EXPECT_THROW(JsonData::DeserializeObjectWithType("{\"Key\":"), engine::JsonException);
  // Here the envelope is well formed and its key resolves; the error comes from parsing the text
  // inside Value.
  EXPECT_THROW(JsonData::DeserializeObjectWithType(R"({"Key":"QuestParam, Tarn","Value":"{oops"})"),
               engine::JsonException);
}

TEST_F(JsonDataTests, TheRegistryBelongsToTheApplication) {
  // Built before the restart, because serializing also needs the type to be registered.
  const std::string envelope = Envelope(4);
  Restart();
  EXPECT_THROW(JsonData::DeserializeObjectWithType(envelope), JsonTypeResolveException);
  EXPECT_THROW(JsonData::SerializeObjectWithType(QuestParam{}), std::logic_error);
  RegisterTypes();
  EXPECT_EQ(JsonData::DeserializeObjectWithType(envelope).As<QuestParam>()->Amount, 4);
}

struct Third {
  int x = 0;
  TARN_FIELDS(x)
};

// Names and types pair one to one: a taken name refuses a second type, and a registered type
// refuses a second name. A name must also be non-empty and come without the ", Tarn" suffix, which
// the envelope adds.
TEST_F(JsonDataTests, RegistrationRules) {
  EXPECT_NO_THROW(JsonData::RegisterType<QuestParam>("QuestParam"));  // same pair again
  EXPECT_THROW(JsonData::RegisterType<Third>("QuestParam"), std::logic_error);
  EXPECT_THROW(JsonData::RegisterType<QuestParam>("QuestParam2"), std::logic_error);
  EXPECT_THROW(JsonData::RegisterType<Third>("Third, Tarn"), std::logic_error);
  EXPECT_THROW(JsonData::RegisterType<Third>(""), std::logic_error);
  // The refused attempts must leave Third unregistered. Had one of them recorded a name for it,
  // this new name would be refused just as "QuestParam2" was.
  EXPECT_NO_THROW(JsonData::RegisterType<Third>("Third"));
}

TEST_F(JsonDataTests, TryGetCustomParamFromEnvelopes) {
  // The walk skips the entry of another type and stops at the first match, giving 5 and not 7.
  // With no match the result is a default-constructed value.
  EXPECT_EQ(JsonData::TryGetCustomParam<QuestParam>(
                std::vector<std::string>{OtherEnvelope(), Envelope(5), Envelope(7)})
                .Amount,
            5);
  EXPECT_EQ(JsonData::TryGetCustomParam<QuestParam>(std::vector<std::string>{OtherEnvelope()}).Amount, 0);
  EXPECT_EQ(JsonData::TryGetCustomParam<QuestParam>(std::vector<std::string>{}).Amount, 0);
  EXPECT_EQ(JsonData::TryGetCustomParam<QuestParam>(Envelope(8)).Amount, 8);
  EXPECT_EQ(JsonData::TryGetCustomParam<OtherParam>(Envelope(8)).Scale, 1.0F);
}

TEST_F(JsonDataTests, AddOrUpdateCustomParam) {
  std::vector<std::string> empty;
  // Comparing addresses shows that the caller's own vector is changed and returned, not a copy.
  EXPECT_EQ(&JsonData::AddOrUpdateCustomParam(empty, QuestParam{1, ""}), &empty);
  ASSERT_EQ(empty.size(), 1U);
  EXPECT_EQ(empty[0], JsonData::SerializeObjectWithType(QuestParam{1, ""}));

  // The first entry of the type is replaced in place; the walk stops there.
  std::vector<std::string> list{Envelope(1), OtherEnvelope()};
  JsonData::AddOrUpdateCustomParam(list, QuestParam{2, "q"});
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0], Envelope(2));
  EXPECT_EQ(list[1], OtherEnvelope());

  // An entry of another type before any hit is an invalid cast.
  std::vector<std::string> mixed{OtherEnvelope(), Envelope(1)};
  EXPECT_THROW(JsonData::AddOrUpdateCustomParam(mixed, QuestParam{2, "q"}), InvalidCastException);
  EXPECT_EQ(mixed[1], Envelope(1));
}

// ---- preference store and files -----------------------------------------------

TEST_F(JsonDataTests, SaveAndLoadThroughThePreferenceStore) {
  // Clears the dirty flag first, so that the later check can only be satisfied by JsonData::Save.
  engine::PlayerPrefs::Save();
  JsonData::Save("quest", QuestParam{6, "n"});
  EXPECT_TRUE(app().prefs().dirty());  // not flushed
  EXPECT_EQ(engine::PlayerPrefs::GetString("quest"), engine::JsonUtility::ToJson(QuestParam{6, "n"}, true));
  EXPECT_NE(engine::PlayerPrefs::GetString("quest").find('\n'), std::string::npos);
  EXPECT_EQ(JsonData::Load<QuestParam>("quest").Amount, 6);

  EXPECT_EQ(JsonData::Load<QuestParam>("absent").Amount, 0);
  // Stored empty text is treated like a missing key and does not reach the parser, whereas "{"
  // further down does and throws.
  engine::PlayerPrefs::SetString("empty", "");
  EXPECT_EQ(JsonData::Load<QuestParam>("empty").Amount, 0);
  EXPECT_EQ(Reads(), 1);  // only "quest" was parsed
  engine::PlayerPrefs::SetString("broken", "{");
  EXPECT_THROW(JsonData::Load<QuestParam>("broken"), engine::JsonException);
}

TEST_F(JsonDataTests, SaveToFileNamesAndReplacesTheFile) {
  const auto root = dataPath();
  struct Case {
    std::string given;
    std::string written;
  };
  // ".json" is appended to a bare name, but "save.json.bak" is kept although it does not end in
  // it. The first row also needs the missing folders to be created.
  const Case cases[] = {
      {(root / "deep/er/save").string(), (root / "deep/er/save.json").string()},
      {(root / "save.json").string(), (root / "save.json").string()},
      {(root / "save.json.bak").string(), (root / "save.json.bak").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // The longer text goes first: if the second save only overwrote the beginning, the old tail
    // would remain and the comparison below would fail.
    JsonData::SaveToFile(c.given, QuestParam{1234567, "a long name"});
    JsonData::SaveToFile(c.given, QuestParam{1, ""});
    EXPECT_EQ(test::ReadFile(c.written), engine::JsonUtility::ToJson(QuestParam{1, ""}, true));
  }
  JsonData::SaveToFile<QuestParam>((root / "none").string(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(root / "none.json"));

  JsonData::SaveToFile(root / "joined", "file", QuestParam{3, ""});
  EXPECT_EQ(JsonData::LoadFileAtPath<QuestParam>((root / "joined/file.json").string()).Amount, 3);
}

TEST_F(JsonDataTests, LoadFile) {
  const auto root = dataPath();
  JsonData::SaveToFile(root / "slot", "game", QuestParam{9, "x"});
  EXPECT_EQ(JsonData::LoadFile<QuestParam>(root / "slot", "game").Amount, 9);
  EXPECT_EQ(JsonData::LoadFile<QuestParam>(root / "slot", "game.json").Amount, 9);
  EXPECT_TRUE(log().lines().empty());

  // A missing file gives a default value through both loaders, but only the folder-and-name form
  // logs it; the log is cleared before the path form is checked for silence.
  EXPECT_EQ(JsonData::LoadFile<QuestParam>(root / "slot", "missing").Amount, 0);
  EXPECT_TRUE(log().Contains("Cannot load game data! " + (root / "slot" / "missing.json").string()));

  log().Clear();
  EXPECT_EQ(JsonData::LoadFileAtPath<QuestParam>((root / "missing").string()).Amount, 0);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(JsonDataTests, SaveToFileReplacesTheFileWholeOrNotAtAll) {
  const auto folder = dataPath() / "saves";
  // directory_iterator throws if the folder does not exist, so this may only be called after the
  // first save has created it.
  const auto temporaries = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().ends_with(".tmp"))
        found.push_back(entry.path().filename().string());
    return found;
  };
  JsonData::SaveToFile((folder / "slot").string(), QuestParam{1, "small"});
  const std::string previous = test::ReadFile(folder / "slot.json");
  EXPECT_TRUE(temporaries().empty());

  // The disk fills up mid-write: the save throws and the previous file stays whole.
  {
    // The 50,000-character name cannot fit into 1024 bytes. The block confines the limit to this
    // one save.
    test::FileSizeLimit limit(1024);
    EXPECT_THROW(JsonData::SaveToFile((folder / "slot").string(), QuestParam{2, std::string(50'000, 'n')}),
                 std::runtime_error);
  }
  EXPECT_EQ(test::ReadFile(folder / "slot.json"), previous);
  EXPECT_TRUE(temporaries().empty());

  // A temporary left by a writer that died goes when the file is next read.
  std::ofstream(folder / "slot.json.999999999.00000000000000ff.tmp") << "{";
  // Amount 1 comes from the first save, so neither the failed save nor the leftover "{" was taken
  // for the real file.
  EXPECT_EQ(JsonData::LoadFileAtPath<QuestParam>((folder / "slot").string()).Amount, 1);
  EXPECT_TRUE(temporaries().empty());
}

}  // namespace
}  // namespace tarn
