// The police modes as a player plays them headless: the built `tarn` runner boots a
// fresh install, presses its way into a chase on Night (120 s, left through the pause
// menu) or a patrol on Night with the police car owned, and stops once the result panel
// takes taps. The speed is simulated seconds per wall-clock second over the whole run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 250.0;  // simulated seconds per wall second, release build

// A store that owns the police car, so the patrol opens.
constexpr const char* kPoliceCarOwned =
    R"({"BuyCarData":{"s":"{\"list\":[\"Rio\",\"PoliceCarPremium\"]}"},"CollectedStars":{"i":25}})";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Run {
  double wall = 0;
  double simulated = 0;
  std::string failure;
};

Run RunMode(const std::string& mode) {
  Run run;
  char folder[] = "/tmp/tarn-chase-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    run.failure = "no temporary folder";
    return run;
  }
  const fs::path dir(folder);
  fs::create_directories(dir / "data");
  if (mode == "patrol") std::ofstream(dir / "data" / "prefs.json") << kPoliceCarOwned;
  const std::string out = (dir / "stdout.txt").string();
  std::vector<std::string> args{TARN_BINARY,    "play",
                                "--mode",       mode,
                                "--map",        "Night",
                                "--seconds",    "120",
                                "--seed",       "1",
                                "--start-time", "2025-06-01T12:00:00Z",
                                "--data",       (dir / "data").string(),
                                "--log",        (dir / "tarn.log").string()};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0)
    while (waitpid(pid, &status, 0) < 0) {
    }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string summary = ReadFile(out);
  fs::remove_all(dir);
  if (const std::size_t at = summary.find("Stopped after "); at != std::string::npos)
    run.simulated = std::atof(summary.c_str() + at + 14);
  if (spawned != 0)
    run.failure = std::string("cannot start ") + TARN_BINARY;
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
           summary.find("Ended: result shown") == std::string::npos)
    run.failure = "the " + mode + " showed no result:\n" + summary;
  return run;
}

void HeadlessPoliceMode(benchmark::State& state, const std::string& mode) {
  for (auto _ : state) {
    const Run run = RunMode(mode);
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    state.SetIterationTime(run.wall);
    state.counters["sim s"] = run.simulated;
    state.counters["sim s/wall s"] = run.simulated / run.wall;
    std::printf("boot -> %s -> result: %.1f simulated s in %.2f wall s, %.0fx (goal %.0fx)\n", mode.c_str(),
                run.simulated, run.wall, run.simulated / run.wall, kGoal);
  }
}

BENCHMARK_CAPTURE(HeadlessPoliceMode, chase, std::string("chase"))
    ->Name("headless/tarn_play_chase")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(HeadlessPoliceMode, patrol, std::string("patrol"))
    ->Name("headless/tarn_play_patrol")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
