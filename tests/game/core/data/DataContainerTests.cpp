/*
 * Fixes DataContainer's separate key spaces, its stored JSON text and its rules for merging and
 * copying. The tests fill a container through Set or from JSON, then look at values and flags from
 * Get or compare the whole text from ToJson. Whole-text comparison makes field names, entry order
 * and number format part of what is checked, so a change to any of them shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/json/JsonUtility.h"
#include "game/core/data/DataContainer.h"

namespace tarn {
namespace {

using engine::JsonUtility;

// Empty lists are written out and not left off, so all three names appear even in an empty
// container.
constexpr const char* kEmptyText = R"({"_intProperties":[],"_floatProperties":[],"_stringProperties":[]})";

DataContainer Read(const std::string& text) { return JsonUtility::FromJson<DataContainer>(text); }

TEST(DataContainerTests, NewContainerWritesThreeEmptyListsAndCountsZero) {
  DataContainer container;
  EXPECT_EQ(JsonUtility::ToJson(container), kEmptyText);
  EXPECT_EQ(container.Count(), 0);
}

TEST(DataContainerTests, FreshEventRecordHasTheStoredForm) {
  DataContainer container;
  container.Set("Score", 0);
  EXPECT_EQ(JsonUtility::ToJson(container),
            R"({"_intProperties":[{"key":"Score","value":0}],"_floatProperties":[],"_stringProperties":[]})");
}

TEST(DataContainerTests, KindsAreSeparateKeySpaces) {
  DataContainer container;
  // The type of the value picks the key space: 5 goes to the integers and "five" to the strings.
  // The same name is thus stored twice and counted twice.
  container.Set("Score", 5);
  container.Set("Score", "five");
  EXPECT_EQ(container.Count(), 2);

  int i = -1;
  std::string s;
  // A start value other than zero, so that the reset by the failed lookup can be seen.
  float f = 7.0F;
  EXPECT_TRUE(container.Get("Score", i));
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(container.Get("Score", s));
  EXPECT_EQ(s, "five");
  // Absent in the float space: false, and the output is reset to the default.
  EXPECT_FALSE(container.Get("Score", f));
  EXPECT_EQ(f, 0.0F);
}

TEST(DataContainerTests, MissingKeysResetTheOutputAndKeysAreCaseSensitive) {
  DataContainer container;
  container.Set("score", 3);
  int i = 9;
  std::string s = "left over";
  EXPECT_FALSE(container.Get("Score", i));
  EXPECT_EQ(i, 0);
  // The key exists here, but as an integer; a string lookup does not find it and empties the
  // output.
  EXPECT_FALSE(container.Get("score", s));
  EXPECT_EQ(s, "");
}

TEST(DataContainerTests, KeysKeepTheirFirstInsertionPlace) {
  DataContainer container;
  container.Set("A", 1);
  container.Set("B", 2);
  // Overwrites the value in place: A becomes 3 and still comes before B.
  container.Set("A", 3);
  container.Set("X", 1.5F);
  container.Set("name", "n");
  EXPECT_EQ(
      JsonUtility::ToJson(container),
      R"({"_intProperties":[{"key":"A","value":3},{"key":"B","value":2}],)"
      R"("_floatProperties":[{"key":"X","value":1.5}],"_stringProperties":[{"key":"name","value":"n"}]})");
}

TEST(DataContainerTests, FloatsUseTheShortestForm) {
  DataContainer container;
  // Widened to double, this value would print as 0.10000000149..., so the short text shows that it
  // is formatted as a float.
  container.Set("ratio", 0.1F);
  EXPECT_EQ(
      JsonUtility::ToJson(container),
      R"({"_intProperties":[],"_floatProperties":[{"key":"ratio","value":0.1}],"_stringProperties":[]})");
}

TEST(DataContainerTests, ReadingAppliesPairsInOrderLaterDuplicatesWin) {
  const DataContainer container = Read(
      R"({"_intProperties":[{"key":"Score","value":1},{"key":"wins","value":4},{"key":"Score","value":7}],)"
      R"("_floatProperties":[{"key":"f","value":2.5}],"_stringProperties":[{"key":"s","value":"x"}]})");
  int score = 0;
  ASSERT_TRUE(container.Get("Score", score));
  EXPECT_EQ(score, 7);
  // Five pairs were read, but the two for Score share one entry: Score, wins, f and s make 4.
  EXPECT_EQ(container.Count(), 4);
  // The duplicate keeps the place of its first appearance.
  EXPECT_EQ(container.IntValues().begin()->first, "Score");
}

TEST(DataContainerTests, AbsentListsStayEmpty) {
  // A missing list is read as empty without an error, and writing puts all three lists back.
  const DataContainer container = Read(R"({"_stringProperties":[{"key":"s","value":"x"}]})");
  EXPECT_EQ(container.Count(), 1);
  EXPECT_EQ(JsonUtility::ToJson(container),
            R"({"_intProperties":[],"_floatProperties":[],"_stringProperties":[{"key":"s","value":"x"}]})");
}

TEST(DataContainerTests, RepeatedWritesAndReadBackGiveTheSameText) {
  DataContainer container;
  container.Set("Score", 12);
  container.Set("additionalDifficulty", 0.25F);
  container.Set("ClaimedCar_300", "Rio");
  const std::string first = JsonUtility::ToJson(container);
  EXPECT_EQ(JsonUtility::ToJson(container), first);  // lists are rebuilt, never appended to
  // Text, container and text again must agree, or stored data would change with each load and
  // save.
  EXPECT_EQ(JsonUtility::ToJson(Read(first)), first);
}

TEST(DataContainerTests, ReadingIntoAFilledContainerKeepsItsEntries) {
  DataContainer container;
  container.Set("kept", 1);
  container.Set("Score", 2);
  // Reading over a filled container merges: Score goes from 2 to 9 and "kept" survives. CopyFrom
  // differs, as it drops what the target held.
  JsonUtility::FromJsonOverwrite(R"({"_intProperties":[{"key":"Score","value":9}]})", container);
  int kept = 0;
  int score = 0;
  EXPECT_TRUE(container.Get("kept", kept));
  EXPECT_TRUE(container.Get("Score", score));
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(score, 9);
}

TEST(DataContainerTests, CopyFrom) {
  DataContainer source;
  source.Set("b", 2);
  source.Set("a", 1);
  source.Set("f", 0.5F);
  source.Set("s", "text");

  DataContainer target;
  // The same key in two spaces, so the copy has to clear more than one of them.
  target.Set("old", 5);
  target.Set("old", "gone");
  target.CopyFrom(&source);
  // The source has b before a, so equal text also proves that the insertion order was copied.
  EXPECT_EQ(JsonUtility::ToJson(target), JsonUtility::ToJson(source));

  // A null source acts as an empty one and leaves the target cleared.
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(JsonUtility::ToJson(target), kEmptyText);
}

}  // namespace
}  // namespace tarn
