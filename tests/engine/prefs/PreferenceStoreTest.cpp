#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::engine {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A store on a data folder that does not exist yet, with an application current only
// to capture the log.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  PreferenceStoreTest() : scope_(app_), log_(app_) {}

  fs::path folder() const { return dir_.path() / "data"; }
  fs::path file() const { return folder() / "prefs.json"; }

  test::TempDir dir_;
  Application app_;
  Application::Scope scope_;
  test::LogCapture log_;
};

TEST_F(PreferenceStoreTest, ValuesOfEveryKindSurviveANewInstance) {
  {
    PreferenceStore store(folder());
    EXPECT_TRUE(store.SetInt("coins", -2147483647 - 1));
    EXPECT_TRUE(store.SetInt("settings.volume.level", 7));
    EXPECT_TRUE(store.SetFloat("sensitivity", 0.1f));
    EXPECT_TRUE(store.SetFloat("tiny", std::numeric_limits<float>::denorm_min()));
    EXPECT_TRUE(store.SetFloat("big", std::numeric_limits<float>::max()));
    EXPECT_TRUE(store.SetString("Игрок", "Пётр \"Гонщик\"\n🚗"));
    EXPECT_TRUE(store.SetString("", ""));
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.dirty());
  }
  PreferenceStore back(folder());
  EXPECT_EQ(back.Count(), 7u);
  EXPECT_EQ(back.GetInt("coins"), -2147483647 - 1);
  EXPECT_EQ(back.GetInt("settings.volume.level"), 7);
  EXPECT_EQ(back.GetFloat("sensitivity"), 0.1f);
  EXPECT_EQ(back.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(back.GetFloat("big"), std::numeric_limits<float>::max());
  EXPECT_EQ(back.GetString("Игрок"), "Пётр \"Гонщик\"\n🚗");
  EXPECT_TRUE(back.HasKey(""));
  EXPECT_FALSE(back.dirty());
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(PreferenceStoreTest, ATextRewrittenInPlaceReadsBackAndMarksTheStoreOnlyWhenItChanged) {
  PreferenceStore store(folder());
  struct Step {
    const char* value;
    bool changes;
  };
  const std::vector<Step> steps{{"0.0005", true},
                                {"0.0005", false},
                                {"0.0035000000000000005 is longer than the buffer was", true},
                                {"", true},
                                {"", false}};
  EXPECT_TRUE(store.SetString("total", "start"));
  ASSERT_TRUE(store.Save());
  for (const Step& step : steps) {
    EXPECT_TRUE(store.SetString("total", step.value));
    EXPECT_EQ(store.dirty(), step.changes) << step.value;
    EXPECT_EQ(store.GetString("total"), step.value);
    ASSERT_TRUE(store.Save());
  }
  // A key of another kind becomes a text, and back.
  EXPECT_TRUE(store.SetInt("kind", 3));
  EXPECT_TRUE(store.SetString("kind", "three"));
  EXPECT_EQ(store.GetString("kind"), "three");
  EXPECT_TRUE(store.SetInt("kind", 3));
  EXPECT_EQ(store.GetInt("kind"), 3);
  ASSERT_TRUE(store.Save());
  PreferenceStore back(folder());
  EXPECT_EQ(back.GetString("total"), "");
  EXPECT_EQ(back.GetInt("kind"), 3);
}

TEST_F(PreferenceStoreTest, FileIsCompactSortedAndRepeatable) {
  PreferenceStore store(folder());
  store.SetString("Ключ", "значение");
  store.SetFloat("b", 0.1f);
  store.SetInt("a.b", 5);
  store.SetFloat("whole", 2.0f);
  ASSERT_TRUE(store.Save());
  const std::string expected = R"({"a.b":{"i":5},"b":{"f":0.1},"whole":{"f":2},"Ключ":{"s":"значение"}})";
  EXPECT_EQ(test::ReadFile(file()), expected);

  // Equal stores give equal files, whatever order the values were set in.
  PreferenceStore other(dir_.path() / "other");
  other.SetFloat("whole", 2.0f);
  other.SetInt("a.b", 5);
  other.SetString("Ключ", "значение");
  other.SetFloat("b", 0.1f);
  ASSERT_TRUE(other.Save());
  EXPECT_EQ(test::ReadFile(other.file()), expected);
}

TEST_F(PreferenceStoreTest, ReadsOfTheWrongKindOrAbsentKeysGiveTheDefault) {
  PreferenceStore store;
  store.SetInt("i", 3);
  store.SetFloat("f", 1.5f);
  store.SetString("s", "text");
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetInt("s", -1), -1);
  EXPECT_EQ(store.GetInt("missing", -1), -1);
  EXPECT_EQ(store.GetFloat("i", 9.5f), 9.5f);
  EXPECT_EQ(store.GetFloat("s", 9.5f), 9.5f);
  EXPECT_EQ(store.GetString("i", "dflt"), "dflt");
  EXPECT_EQ(store.GetString("f", "dflt"), "dflt");
  EXPECT_EQ(store.GetString("missing"), "");
  // A setter of another kind replaces the value and its kind.
  store.SetString("i", "now text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
  PreferenceStore store(folder());
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  ASSERT_TRUE(store.Save());
  store.DeleteKey("a");
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), R"({"b":{"i":2}})");
  store.DeleteAll();
  EXPECT_EQ(store.Count(), 0u);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), "{}");
  EXPECT_EQ(PreferenceStore(folder()).Count(), 0u);
}

TEST_F(PreferenceStoreTest, SaveSkipsTheWriteWhenNothingChanged) {
  PreferenceStore store(folder());
  // A store that never changed still writes its first file.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), "{}");
  store.SetInt("laps", 3);
  ASSERT_TRUE(store.Save());

  // Anything written by the store now would overwrite this marker.
  const std::string marker = R"({"marker":{"i":1}})";
  WriteText(file(), marker);
  store.SetInt("laps", 3);  // the same value is no change
  store.DeleteKey("absent");
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), marker);

  // A file removed behind the store's back is written again.
  fs::remove(file());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), R"({"laps":{"i":3}})");

  store.SetInt("laps", 4);
  EXPECT_TRUE(store.dirty());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()), R"({"laps":{"i":4}})");
}

TEST_F(PreferenceStoreTest, FailedWriteKeepsThePreviousFileAndRetriesLater) {
  PreferenceStore store(folder());
  store.SetInt("gen", 1);
  ASSERT_TRUE(store.Save());
  const std::string before = test::ReadFile(file());

  // No file descriptor left for the temporary makes the write fail, even as root.
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = limits;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  store.SetInt("gen", 2);
  // The sanitizers probe memory through a pipe: a first type check inside the window with
  // no descriptor left would read as a bad object, so the log path runs once before it.
  Debug::Log("[Test] about to run out of file descriptors");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const bool saved = store.Save();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(test::ReadFile(file()), before);
  EXPECT_TRUE(store.dirty());
  ASSERT_EQ(log_.Errors().size(), 1u);
  EXPECT_TRUE(Contains(log_.Errors(), folder().string() + "/prefs.json.")) << log_.Errors()[0];
  EXPECT_TRUE(Contains(log_.Errors(), ".tmp")) << log_.Errors()[0];
  EXPECT_EQ(PreferenceStore(folder()).GetInt("gen"), 1);

  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(folder()).GetInt("gen"), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
      << "only prefs.json is left";
}

TEST_F(PreferenceStoreTest, FolderThatCannotBeCreatedFailsTheSave) {
  WriteText(dir_.path() / "blocker", "a file, not a folder");
  PreferenceStore store(dir_.path() / "blocker" / "data");
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log_.Errors().size(), 1u);
  EXPECT_TRUE(store.dirty());
}

TEST_F(PreferenceStoreTest, CorruptFileIsSetAsideUnderTheFirstUnusedName) {
  const std::string damaged[] = {R"({"coins":{"i":5})", R"([{"coins":{"i":5}}])", ""};
  for (std::size_t n = 1; n <= std::size(damaged); ++n) {
    const std::string& text = damaged[n - 1];
    SCOPED_TRACE(text);
    WriteText(file(), text);
    log_.Clear();
    PreferenceStore store(folder());
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(fs::exists(file()));
    const fs::path aside = folder() / ("prefs.json.corrupt-" + std::to_string(n));
    EXPECT_EQ(test::ReadFile(aside), text);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_TRUE(Contains(log_.Errors(), file().string()));
    EXPECT_TRUE(Contains(log_.Errors(), aside.string()));
  }
  PreferenceStore fresh(folder());
  fresh.SetInt("coins", 1);
  EXPECT_TRUE(fresh.Save());
  EXPECT_EQ(PreferenceStore(folder()).GetInt("coins"), 1);
}

TEST_F(PreferenceStoreTest, MalformedMembersAreDroppedAndTheRestKept) {
  WriteText(file(), R"({
    "plain": 5,
    "empty": {},
    "other": {"x": 1},
    "quoted int": {"i": "7"},
    "too big": {"i": 2147483648},
    "too small": {"i": -2147483649},
    "fraction": {"i": 1.5},
    "word float": {"f": "fast"},
    "huge float": {"f": 1e39},
    "number string": {"s": 5},
    "two kinds": {"i": 1, "s": "x"},
    "min": {"i": -2147483648},
    "whole float": {"f": 2},
    "named": {"f": "-Infinity"},
    "blank": {"s": ""},
    "extra": {"i": 3, "note": "ignored"}
  })");
  PreferenceStore store(folder());
  EXPECT_EQ(store.GetInt("min"), -2147483647 - 1);
  EXPECT_EQ(store.GetFloat("whole float"), 2.0f);
  EXPECT_EQ(store.GetFloat("named"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(store.HasKey("blank"));
  EXPECT_EQ(store.GetInt("extra"), 3);
  EXPECT_EQ(store.Count(), 5u);
  const char* dropped[] = {"plain",    "empty",      "other",         "quoted int", "too big",   "too small",
                           "fraction", "word float", "number string", "two kinds",  "huge float"};
  EXPECT_EQ(log_.Warnings().size(), std::size(dropped));
  EXPECT_TRUE(log_.Errors().empty());
  for (const char* key : dropped) {
    EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(Contains(log_.Warnings(), std::string("\"") + key + "\"")) << key;
  }
  // The file is rewritten without them at the next save.
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadFile(file()),
            R"({"blank":{"s":""},"extra":{"i":3},"min":{"i":-2147483648},"named":{"f":"-Infinity"},)"
            R"("whole float":{"f":2}})");
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefused) {
  PreferenceStore store(folder());
  store.SetString("name", "Анна");
  EXPECT_FALSE(store.SetString("name", "bad \xff byte"));
  EXPECT_FALSE(store.SetString("name", "\xED\xA0\x80"));  // a lone surrogate
  EXPECT_EQ(store.GetString("name"), "Анна");
  EXPECT_FALSE(store.SetInt("key\xC3", 1));
  EXPECT_FALSE(store.SetFloat("\x80", 1));
  EXPECT_FALSE(store.SetString("\xFE", "fine"));
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(log_.Errors().size(), 5u);
  EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreTest, NonFiniteAndSignedZeroFloatsRoundTrip) {
  const float inf = std::numeric_limits<float>::infinity();
  {
    PreferenceStore store(folder());
    store.SetFloat("nan", std::nanf("7"));
    store.SetFloat("inf", inf);
    store.SetFloat("ninf", -inf);
    store.SetFloat("nzero", -0.0f);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(test::ReadFile(file()),
            R"({"inf":{"f":"Infinity"},"nan":{"f":"NaN"},"ninf":{"f":"-Infinity"},"nzero":{"f":-0.0}})");
  PreferenceStore back(folder());
  EXPECT_TRUE(std::isnan(back.GetFloat("nan")));
  EXPECT_EQ(back.GetFloat("inf"), inf);
  EXPECT_EQ(back.GetFloat("ninf"), -inf);
  EXPECT_TRUE(std::signbit(back.GetFloat("nzero")));
  EXPECT_FALSE(back.dirty());
  // -0 and 0 write different text, so one replacing the other is a change.
  back.SetFloat("nzero", 0.0f);
  EXPECT_TRUE(back.dirty());
}

TEST_F(PreferenceStoreTest, LeftoverTemporaryFileIsRemovedAndIgnored) {
  WriteText(file(), R"({"gen":{"i":1}})");
  WriteText(folder() / "prefs.json.tmp", R"({"gen":{"i":2)");
  PreferenceStore store(folder());
  EXPECT_EQ(store.GetInt("gen"), 1);
  EXPECT_FALSE(fs::exists(folder() / "prefs.json.tmp"));
  EXPECT_TRUE(log_.lines().empty());
}

// A save that stopped half-way in a process that has since ended is removed at load; the
// temporary of a save that may be running now, in this process or another, is left to it.
TEST_F(PreferenceStoreTest, AStaleTemporaryIsRemovedAtLoadAndALiveOneKept) {
  WriteText(file(), R"({"gen":{"i":1}})");
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const fs::path stale = folder() / ("prefs.json." + std::to_string(ended) + ".0123456789abcdef.tmp");
  const fs::path live = folder() / ("prefs.json." + std::to_string(::getpid()) + ".fedcba9876543210.tmp");
  WriteText(stale, R"({"gen":{"i":2)");
  WriteText(live, R"({"gen":{"i":3)");
  PreferenceStore store(folder());
  EXPECT_EQ(store.GetInt("gen"), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(PreferenceStoreTest, InMemoryStoreNeverTouchesTheDisk) {
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path());
  PreferenceStore store;
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(store.file().empty());
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST(PreferenceStoreParse, ParseFileReportsWhyAndWhatWithoutTheDisk) {
  std::string error;
  std::vector<std::string> problems;
  EXPECT_FALSE(PreferenceStore::ParseFile("[]", &error, &problems));
  EXPECT_NE(error.find("array"), std::string::npos) << error;
  EXPECT_FALSE(PreferenceStore::ParseFile("{", &error));
  const auto values = PreferenceStore::ParseFile(R"({"a":{"i":1},"b":{"s":2}})", &error, &problems);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->size(), 1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("\"b\"", 0), 0u) << problems[0];
}

// The text saved with each generation: long enough that a write takes a while.
std::string BlobOf(int gen) { return std::string(20000 + gen % 977, static_cast<char>('a' + gen % 26)); }

bool HoldsOneGeneration(const std::string& text, std::string& why) {
  const auto values = PreferenceStore::ParseFile(text, &why);
  if (!values) return false;
  const int gen = std::get<int>(values->at("gen"));
  const bool whole = std::get<std::string>(values->at("blob")) == BlobOf(gen);
  if (!whole) why = "blob of generation " + std::to_string(gen) + " is not the one saved with it";
  return whole;
}

// Looks at `file` 400 times while `child` saves into it, then kills the child; returns how
// many looks found no whole generation (`why` tells the last).
int BrokenLooksUntilKilled(pid_t child, const fs::path& file, std::string& why, int& status) {
  int broken = 0;
  for (int look = 0; look < 400; ++look)
    if (!HoldsOneGeneration(test::ReadFile(file), why)) ++broken;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return broken;
}

// Another process saves in a tight loop; whenever the file is looked at, and after the
// saver is killed at an arbitrary moment, it holds one complete generation.
TEST_F(PreferenceStoreTest, FileIsWholeAtEveryMomentOfASaveAndAfterAKill) {
  for (int round = 0; round < 2; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      PreferenceStore store(folder());
      for (int gen = store.GetInt("gen") + 1;; ++gen) {
        store.SetInt("gen", gen);
        store.SetString("blob", BlobOf(gen));
        if (!store.Save()) ::_exit(2);
        if (gen % 5 == 0 && ::write(ready[1], "x", 1) != 1) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    std::string why;
    int status = 0;
    const int broken = BrokenLooksUntilKilled(child, file(), why, status);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped on its own";
    EXPECT_EQ(broken, 0) << why;
    EXPECT_TRUE(HoldsOneGeneration(test::ReadFile(file()), why)) << why;
  }
}

int GenerationOf(const std::string& text) {
  const auto values = PreferenceStore::ParseFile(text);
  if (!values || !values->contains("gen")) return -1;
  return std::get<int>(values->at("gen"));
}

// What a saver tells through its pipe: a generation whose step ended, or one whose
// flushed copy it waited for.
struct Told {
  int gen = 0;
  bool flushed = false;
};

// The same in the background: the saver ends a step after every save, as frames do, and
// now and then waits for the flushed copy, telling each. The file is whole whenever it
// is looked at and after the kill, and holds at least the generation of the last step
// that ended; the flushed copy is whole and holds at least the last one waited for.
TEST_F(PreferenceStoreTest, BackgroundSavesLeaveAWholeFileAtEveryMomentAndAfterAKill) {
  for (int round = 0; round < 2; ++round) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(told[0]);
      PreferenceStore store(folder());
      for (int gen = store.GetInt("gen") + 1;; ++gen) {
        store.SetInt("gen", gen);
        store.SetString("blob", BlobOf(gen));
        if (!store.SaveInBackground() || !store.EndStep()) ::_exit(2);
        Told tell{gen, false};
        if (gen % 40 == 0) {
          if (!store.Flush()) ::_exit(3);
          tell.flushed = true;
        }
        if (::write(told[1], &tell, sizeof tell) != static_cast<ssize_t>(sizeof tell)) ::_exit(4);
      }
    }
    ::close(told[1]);
    Told tell;
    for (bool flushedOnce = false; !flushedOnce;) {
      ASSERT_EQ(::read(told[0], &tell, sizeof tell), static_cast<ssize_t>(sizeof tell));
      flushedOnce = tell.flushed;
    }
    int ended = tell.gen;
    int flushed = tell.gen;
    std::string why;
    int status = 0;
    const int broken = BrokenLooksUntilKilled(child, file(), why, status);
    while (::read(told[0], &tell, sizeof tell) == static_cast<ssize_t>(sizeof tell)) {
      ended = tell.gen;
      if (tell.flushed) flushed = tell.gen;
    }
    ::close(told[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped on its own";
    EXPECT_EQ(broken, 0) << why;
    const std::string left = test::ReadFile(file());
    EXPECT_TRUE(HoldsOneGeneration(left, why)) << why;
    EXPECT_GE(GenerationOf(left), ended) << "a generation whose step had ended was lost";
    const std::string copy = test::ReadFile(folder() / "prefs.json.flushed");
    EXPECT_TRUE(HoldsOneGeneration(copy, why)) << why;
    EXPECT_GE(GenerationOf(copy), flushed) << "a generation the writer had flushed was lost";
  }
}

// The game's own path: frames whose steps save through the facade, a kill between any two
// instructions. Every generation saved in a frame that had ended when the kill came is in
// the store read back, whatever the writer thread was doing.
TEST_F(PreferenceStoreTest, AKillAtAnyMomentKeepsEverySaveOfTheFramesThatEnded) {
  for (int round = 0; round < 3; ++round) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(told[0]);
      ApplicationOptions options;
      options.dataPath = folder();
      Application game(options);
      int gen = game.prefs().GetInt("gen");
      Subscription step = game.AddFrameStep([&] {
        // Two saves a frame: the frame keeps the newer.
        for (int i = 0; i < 2; ++i) {
          PlayerPrefs::SetInt("gen", ++gen);
          PlayerPrefs::SetString("blob", BlobOf(gen));
          if (!PlayerPrefs::Save()) ::_exit(2);
        }
      });
      for (;;) {
        game.Tick(1.0F / 60.0F);
        if (::write(told[1], &gen, sizeof gen) != static_cast<ssize_t>(sizeof gen)) ::_exit(4);
      }
    }
    ::close(told[1]);
    int ended = 0;
    for (int frames = 0; frames < 25 * (round + 1); ++frames)
      ASSERT_EQ(::read(told[0], &ended, sizeof ended), static_cast<ssize_t>(sizeof ended));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int gen = 0; ::read(told[0], &gen, sizeof gen) == static_cast<ssize_t>(sizeof gen);) ended = gen;
    ::close(told[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped on its own";
    log_.Clear();
    PreferenceStore after(folder());
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors()[0];
    EXPECT_GE(after.GetInt("gen"), ended) << "a save of a frame that had ended was lost";
    EXPECT_EQ(std::get<std::string>(after.Get("blob").value_or(std::string())), BlobOf(after.GetInt("gen")));
  }
}

// A power cut after a step's unflushed write may leave prefs.json empty or torn; the
// flushed copy beside it is then read. A missing prefs.json is a store removed on purpose,
// never brought back from the copy.
TEST_F(PreferenceStoreTest, AFileThatIsNotWholeFallsBackOnTheFlushedCopy) {
  const std::string copy = R"({"coins":{"i":40}})";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // prefs.json's text, or none
    std::string flushed;              // the copy's text
    int coins;                        // what the store reads
    bool error;                       // an error line (the file set aside)
  };
  const Case cases[] = {
      {"an empty file", std::string(), copy, 40, true},
      {"a torn file", std::string(R"({"coins":{"i":4)"), copy, 40, true},
      {"a whole file wins", std::string(R"({"coins":{"i":41}})"), copy, 41, false},
      {"no file", std::nullopt, copy, -1, false},
      {"a torn copy", std::string(), R"({"coi)", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    if (c.file) WriteText(file(), *c.file);
    WriteText(folder() / "prefs.json.flushed", c.flushed);
    log_.Clear();
    PreferenceStore store(folder());
    EXPECT_EQ(store.GetInt("coins", -1), c.coins);
    EXPECT_EQ(log_.Errors().size(), c.error ? 1U : 0U);
    if (c.error) {
      EXPECT_TRUE(fs::exists(folder() / "prefs.json.corrupt-1")) << "the damaged file is kept aside";
      EXPECT_TRUE(store.dirty()) << "the next save writes prefs.json again";
    }
  }
}

TEST_F(PreferenceStoreTest, BackgroundSaveThatFailsIsToldAtTheNextSaveAndRetried) {
  PreferenceStore store(folder());
  store.SetInt("gen", 1);
  ASSERT_TRUE(store.SaveInBackground());
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(PreferenceStore(folder()).GetInt("gen"), 1);

  // No file descriptor left for the writer's temporary.
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = limits;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  store.SetInt("gen", 2);
  // The sanitizers probe memory through a pipe: a first type check inside the window with
  // no descriptor left would read as a bad object, so the log path runs once before it.
  Debug::Log("[Test] about to run out of file descriptors");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const bool handed = store.SaveInBackground();
  const bool written = store.Flush();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
  EXPECT_TRUE(handed) << "nothing had failed yet";
  EXPECT_FALSE(written);
  EXPECT_TRUE(store.dirty()) << "the next save writes it again";
  ASSERT_EQ(log_.Errors().size(), 1u);
  EXPECT_TRUE(Contains(log_.Errors(), "PlayerPrefs: could not save")) << log_.Errors()[0];
  EXPECT_EQ(PreferenceStore(folder()).GetInt("gen"), 1);

  EXPECT_TRUE(store.SaveInBackground());
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(PreferenceStore(folder()).GetInt("gen"), 2);
  EXPECT_EQ(log_.Errors().size(), 1u);
}

// A run of saves while one is being written ends as the newest text, and the synchronous
// Save after them never lands under an older background text.
TEST_F(PreferenceStoreTest, BackgroundSavesEndAsTheNewestAndASaveAfterThemWins) {
  PreferenceStore store(folder());
  for (int gen = 1; gen <= 50; ++gen) {
    store.SetInt("gen", gen);
    store.SetString("blob", std::string(20000 + gen % 977, static_cast<char>('a' + gen % 26)));
    ASSERT_TRUE(store.SaveInBackground());
  }
  store.SetInt("gen", 51);
  store.SetString("blob", std::string(20000 + 51 % 977, static_cast<char>('a' + 51 % 26)));
  ASSERT_TRUE(store.Save());
  std::string why;
  EXPECT_TRUE(HoldsOneGeneration(test::ReadFile(file()), why)) << why;
  EXPECT_EQ(GenerationOf(test::ReadFile(file())), 51);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(GenerationOf(test::ReadFile(file())), 51);
}

// Two processes keep saving their own store on one folder at the same time (as two
// launches of the game on one data folder would): each save has a temporary of its own,
// so whenever the file is looked at it is one whole save of one of them.
TEST_F(PreferenceStoreTest, TwoStoresSavingOnOneFolderNeverMixTheirFiles) {
  fs::create_directories(folder());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t savers[2];
  for (int parity = 0; parity < 2; ++parity) {
    savers[parity] = ::fork();
    ASSERT_GE(savers[parity], 0);
    if (savers[parity] == 0) {
      ::close(ready[0]);
      PreferenceStore store(folder());
      for (int gen = parity;; gen += 2) {
        store.SetInt("gen", gen);
        store.SetString("blob", BlobOf(gen));
        if (!store.Save()) ::_exit(2);
        if (gen % 10 == parity && ::write(ready[1], "x", 1) != 1) ::_exit(3);
      }
    }
  }
  ::close(ready[1]);
  char bytes[2];
  ASSERT_EQ(::read(ready[0], &bytes[0], 1), 1);
  ASSERT_EQ(::read(ready[0], &bytes[1], 1), 1);
  int broken = 0;
  std::string why;
  for (int look = 0; look < 400; ++look)
    if (!HoldsOneGeneration(test::ReadFile(file()), why)) ++broken;
  for (const pid_t saver : savers) {
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "a saver stopped on its own: its save failed";
  }
  ::close(ready[0]);
  EXPECT_EQ(broken, 0) << why;
  EXPECT_TRUE(HoldsOneGeneration(test::ReadFile(file()), why)) << why;
  // Both savers have ended: their last temporaries go at the next load.
  PreferenceStore after(folder());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

class PlayerPrefsTest : public test::AppFixture {};

TEST_F(PlayerPrefsTest, FacadeReachesTheCurrentApplicationsStoreAndQuitSaves) {
  PlayerPrefs::SetInt("coins", 250);
  PlayerPrefs::SetFloat("volume", 0.75f);
  PlayerPrefs::SetString("name", "Ирина");
  EXPECT_TRUE(PlayerPrefs::HasKey("coins"));
  EXPECT_EQ(app().prefs().GetInt("coins"), 250);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Ирина");
  PlayerPrefs::DeleteKey("coins");
  EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
  PlayerPrefs::DeleteAll();
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

// Inside a frame the facade's save goes to the writer thread: the frame's end waits for it,
// and so do pausing, losing focus and quitting in the middle of a frame, so what was saved
// is on disk when each returns.
TEST_F(PlayerPrefsTest, TheFrameAndPauseFocusLossAndQuitWaitForTheBackgroundSave) {
  const auto onDisk = [&] { return PreferenceStore(dataPath()).GetInt("coins", -1); };
  const auto saveTwenty = [](int base) {
    for (int i = 0; i < 20; ++i) {
      PlayerPrefs::SetInt("coins", base + i);
      EXPECT_TRUE(PlayerPrefs::Save());
    }
  };
  {
    Subscription step = app().AddFrameStep([&] {
      EXPECT_TRUE(app().inFrame());
      saveTwenty(100);
    });
    Tick();
  }
  EXPECT_EQ(onDisk(), 119) << "the frame's end waits for its saves";

  const std::vector<std::pair<const char*, std::function<void()>>> moments = {
      {"pause", [&] { app().RaisePause(true); }},
      {"focus loss", [&] { app().RaiseFocus(false); }},
      {"quit", [&] { app().Shutdown(); }},
  };
  int base = 100;
  for (const auto& entry : moments) {
    SCOPED_TRACE(entry.first);
    const std::function<void()>& moment = entry.second;
    base += 100;
    int seen = -1;
    Subscription step = app().AddFrameStep([&] {
      saveTwenty(base);
      moment();
      seen = onDisk();
    });
    Tick();
    EXPECT_EQ(seen, base + 19);
  }
}

// SaveNow inside a frame writes before it returns, after the background save it follows.
TEST_F(PlayerPrefsTest, SaveNowWritesAtOnceEvenInsideAFrame) {
  int seen = -1;
  Subscription step = app().AddFrameStep([&] {
    PlayerPrefs::SetInt("coins", 7);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("coins", 8);
    EXPECT_TRUE(PlayerPrefs::SaveNow());
    seen = PreferenceStore(dataPath()).GetInt("coins", -1);
  });
  Tick();
  EXPECT_EQ(seen, 8);
}

TEST(PlayerPrefsWithoutApplication, Throws) { EXPECT_THROW(PlayerPrefs::GetInt("coins"), std::logic_error); }

}  // namespace
}  // namespace tarn::engine
