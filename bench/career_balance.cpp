// The career's balance as a player meets it: for every level, the built `tarn` runner
// races the level's first stage from a data folder that stands at that stage, owns the
// best car a player can have by then and has it selected, once per seed 1-10, four races
// at a time. It prints the wins per level and exits 1 when a level is won in fewer than
// 4 or more than 9 of the 10 seeds. A race takes a few wall seconds; the whole table
// about a minute on a release build.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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

constexpr int kLevels = 10;
constexpr int kSeeds = 10;
constexpr int kAtOnce = 4;
constexpr int kFewest = 4, kMost = 9;

// The car a player drives into each level: the stock car in the first, then the one the
// first level gives, which beats every car the career's money buys by the last level in
// traffic (the heavier Bison, bought after level 6, wins fewer races).
const char* BestCar(int level) { return level == 0 ? "Rio" : "BMWM1"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Race {
  fs::path folder;
  pid_t pid = 0;
  int level = 0;
};

// A data folder at the level's first stage, owning and driving `car`.
void Prepare(const fs::path& data, int level, const std::string& car) {
  fs::create_directories(data);
  const std::string record = "{\\\"currentLevel\\\":" + std::to_string(level) +
                             ",\\\"currentStage\\\":0,\\\"IsCompleteState\\\":false}";
  std::ofstream(data / "prefs.json") << "{\"CareerSaveData\":{\"s\":\"" << record << "\"},"
                                     << "\"BuyCarData\":{\"s\":\"{\\\"list\\\":[\\\"Rio\\\",\\\"" << car
                                     << "\\\"]}\"},\"SelectedCar\":{\"s\":\"" << car << "\"}}";
}

pid_t Start(const fs::path& folder, int seed) {
  std::vector<std::string> args{TARN_BINARY,    "play",
                                "--mode",       "career",
                                "--start-time", "2026-03-01T12:00:00Z",
                                "--seed",       std::to_string(seed),
                                "--data",       (folder / "data").string(),
                                "--log",        (folder / "tarn.log").string()};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (folder / "stdout.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

bool Won(const Race& race) {
  int status = 0;
  while (waitpid(race.pid, &status, 0) < 0) {
  }
  return ReadFile(race.folder / "stdout.txt").find("Result: win\n") != std::string::npos;
}

}  // namespace

int main() {
  char folder[] = "/tmp/tarn-career-balance-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const fs::path root(folder);
  std::array<int, kLevels> wins{};
  std::vector<Race> running;
  const auto finishOne = [&] {
    if (Won(running.front())) ++wins[static_cast<std::size_t>(running.front().level)];
    running.erase(running.begin());
  };
  for (int level = 0; level < kLevels; ++level) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
      if (static_cast<int>(running.size()) >= kAtOnce) finishOne();
      Race race;
      race.folder = root / ("level" + std::to_string(level) + "-seed" + std::to_string(seed));
      race.level = level;
      Prepare(race.folder / "data", level, BestCar(level));
      race.pid = Start(race.folder, seed);
      if (race.pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", TARN_BINARY);
        return 1;
      }
      running.push_back(race);
    }
  }
  while (!running.empty()) finishOne();
  fs::remove_all(root);

  bool balanced = true;
  std::printf("level  car     first stage won (seeds 1-%d)\n", kSeeds);
  for (int level = 0; level < kLevels; ++level) {
    const int won = wins[static_cast<std::size_t>(level)];
    const bool fair = won >= kFewest && won <= kMost;
    balanced = balanced && fair;
    std::printf("%5d  %-6s  %d/%d%s\n", level, BestCar(level), won, kSeeds, fair ? "" : "  (outside 4-9)");
  }
  return balanced ? 0 : 1;
}
