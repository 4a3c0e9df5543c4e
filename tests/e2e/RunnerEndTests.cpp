// How a run ends when something outside the game stops it: Ctrl-C or a kill's SIGTERM,
// a store that cannot be saved, a stored language other than English.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/FileSizeLimit.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kStart = "2025-06-01T12:00:00Z";

std::vector<std::string> Args(const fs::path& data, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"play", "--start-time", kStart, "--data", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunnerEndTest, AnInterruptEndsTheRunAtTheNextFrameWithItsSummaryAndSaves) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    // On the wall clock, so the signal comes in the middle of the drive.
    test::ChildProcess tarn(TARN_BINARY, Args(data, {"--map", "Free", "--seconds", "120", "--pace", "real"}),
                            dir.path() / "out", dir.path() / "err");
    ASSERT_TRUE(tarn.WaitForOutput(
        [&](const std::string&) { return Has(test::ReadFile(data / "tarn.log"), "[Runner] z="); }, 60s))
        << tarn.Errors();
    tarn.Signal(signal);
    EXPECT_EQ(tarn.Wait(30s), 130) << tarn.Errors();
    const std::string out = tarn.Output();
    EXPECT_TRUE(Has(out, "Free roam: Free, Rio\n")) << out;
    EXPECT_EQ(out.find("Ended: "), out.rfind("Ended: ")) << "one summary:\n" << out;
    EXPECT_TRUE(Has(out, "Ended: interrupted\n")) << out;
    EXPECT_TRUE(Has(out, "Stopped after ")) << out;
    EXPECT_FALSE(Has(out, "Store: not saved")) << out;
    EXPECT_TRUE(Has(test::ReadFile(data / "tarn.log"), "[Runner] stopping after ")) << "the game shut down";
    // The next run finds what this one saved: its player's name, among the rest.
    const auto prefs = nlohmann::json::parse(test::ReadFile(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_TRUE(prefs.contains("SelectedCar")) << prefs.dump();
  }
}

TEST(RunnerEndTest, AStoreThatCouldNotBeSavedEndsTheSummaryAndFailsTheRun) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // A full disk (for root too): no file of the run may grow past 1 KiB, which its
  // standard output stays under and a fresh store (about 2 KiB) does not.
  std::unique_ptr<test::ChildProcess> tarn;
  {
    test::FileSizeLimit limit(1024);
    tarn = std::make_unique<test::ChildProcess>(
        TARN_BINARY, Args(data, {"--mode", "boot", "--seconds", "3", "--pace", "fast", "--log", "/dev/null"}),
        dir.path() / "out", dir.path() / "err");
  }
  EXPECT_EQ(tarn->Wait(60s), 1) << tarn->Errors();
  const std::vector<std::string> lines = tarn->OutputLines();
  ASSERT_GE(lines.size(), 2U) << tarn->Output();
  EXPECT_EQ(lines[lines.size() - 2].rfind("Store: not saved (", 0), 0U) << tarn->Output();
  EXPECT_EQ(lines.back(), "Stopped after 3.000 s");
}

TEST(RunnerEndTest, AStoredLanguagePlaysLikeEnglish) {
  test::TempDir dir;
  for (const std::string mode : {"free", "career"}) {
    SCOPED_TRACE(mode);
    const fs::path data = dir.path() / mode;
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"Language":{"i":5}})";
    const fs::path out = dir.path() / (mode + ".out");
    const int code = test::RunProcess(TARN_BINARY,
                                      {"play", "--mode", mode, "--map", "Free", "--seconds", "60",
                                       "--start-time", kStart, "--data", data.string(), "--screen"},
                                      out);
    const std::string text = test::ReadFile(out);
    EXPECT_EQ(code, 0) << text;
    EXPECT_TRUE(Has(text, "Karriere")) << "the menu spoke German";
    EXPECT_TRUE(Has(text, mode == "free" ? "Ended: time up" : "Ended: result shown")) << text;
  }
}

}  // namespace
}  // namespace tarn
