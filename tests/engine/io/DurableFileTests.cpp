/*
 * Checks that a file is replaced as a whole through a temporary and a rename, and that leftover
 * temporaries are cleaned up with care. ReplaceFileDurably returns nothing on success and a
 * message on failure, so the tests compare with nullopt or search the text. Each test works in its
 * own temporary folder and lists it afterwards to find stray files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/DurableFile.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::engine {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  // The unnamed stream closes at the end of the statement, so the text is on file before the next
  // line runs.
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Names(const fs::path& folder) {
  // A set makes comparisons independent of the order in which the folder is listed.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The id of a process that has ended: a child that exits at once, reaped.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output the child copied from the test process,
  // which exit would run a second time.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(DurableFileTest, ReplacesTheWholeFileAndLeavesNothingBeside) {
  test::TempDir dir;
  const fs::path file = dir.path() / "new" / "state.json";
  ASSERT_EQ(ReplaceFileDurably(file, "first"), std::nullopt) << "the folder is made";
  ASSERT_EQ(ReplaceFileDurably(file, "second, longer than the first"), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), "second, longer than the first");
  // Empty text is a valid content: the file must end up empty, not be left as it was or removed.
  ASSERT_EQ(ReplaceFileDurably(file, ""), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), "");
  EXPECT_EQ(Names(file.parent_path()), (std::set<std::string>{"state.json"}));
}

TEST(DurableFileTest, AFailureIsNamedAndKeepsThePreviousFile) {
  test::TempDir dir;
  // A regular file where a folder is needed makes creating the folder fail, before any temporary
  // can be written.
  WriteText(dir.path() / "blocker", "a file, not a folder");
  const auto noFolder = ReplaceFileDurably(dir.path() / "blocker" / "state.json", "x");
  ASSERT_TRUE(noFolder);
  EXPECT_NE(noFolder->find("blocker"), std::string::npos) << *noFolder;

  // A folder under the target's name: the rename fails after the temporary was written.
  const fs::path file = dir.path() / "state.json";
  fs::create_directory(file);
  WriteText(file / "inside", "kept");
  const auto overFolder = ReplaceFileDurably(file, "x");
  ASSERT_TRUE(overFolder);
  EXPECT_NE(overFolder->find("cannot rename over " + file.string()), std::string::npos) << *overFolder;
  EXPECT_EQ(test::ReadFile(file / "inside"), "kept");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"blocker", "state.json"})) << "the temporary went";
}

TEST(DurableFileTest, OnlyTemporariesOfTheFileWhoseWriterIsGoneAreRemoved) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  const std::string ended = std::to_string(EndedProcess());
  // The test's own process serves as a writer that is certainly still running.
  const std::string running = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"prefs.json." + ended + ".00ff00ff00ff00ff.tmp", true},     // its writer ended mid-save
      {"prefs.json.tmp", true},                                    // an older build's temporary
      {"prefs.json." + running + ".0123456789abcdef.tmp", false},  // a save that may be running now
      {"other.json." + ended + ".00ff00ff00ff00ff.tmp", false},    // another file's
      {"prefs.json.corrupt-1", false},
      {"prefs.json." + ended + ".not-hex.tmp", false},
      {"prefs.json.0.abcdef.tmp", false},
      {"prefs.json", false},
  };
  for (const Case& c : cases) WriteText(dir.path() / c.name, "x");
  fs::create_directory(dir.path() / ("prefs.json." + ended + ".abcdef.tmp"));  // not a file: left alone

  // The count covers just the first two cases, and the loop below checks each name on its own.
  EXPECT_EQ(RemoveStaleTemporaries(file), 2u);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.path() / ("prefs.json." + ended + ".abcdef.tmp")));
  // A missing folder counts as nothing to clean, not as an error.
  EXPECT_EQ(RemoveStaleTemporaries(dir.path() / "missing" / "prefs.json"), 0u);
}

}  // namespace
}  // namespace tarn::engine
