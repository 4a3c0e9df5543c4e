// A scripted drive of 3000 steps over kerbs must end in the same state, bit for bit,
// every time: twice in one process, in a second process, and as the golden value kept
// for this kind of build in golden.txt.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "proving_ground/ProvingGround.h"

extern char** environ;

namespace tarn::test::proving_ground {
namespace {

constexpr int kDriveSteps = 3000;
constexpr const char* kChildOutput = "TARN_DETERMINISM_OUTPUT";

// Which golden value applies: optimisation and sanitizers may change the arithmetic a
// compiler emits, so each kind of build keeps its own.
std::string BuildKey() {
  std::string key;
#if defined(__clang__)
  key = "clang";
#elif defined(__GNUC__)
  key = "gcc";
#else
  key = "cc";
#endif
#if defined(__OPTIMIZE__)
  key += "-optimised";
#else
  key += "-unoptimised";
#endif
#if defined(__SANITIZE_ADDRESS__)
  key += "-asan";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  key += "-asan";
#endif
#endif
  return key;
}

class StateHash {
 public:
  void Add(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (bits >> (8 * i)) & 0xffu;
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(const glm::vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const glm::quat& q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Launch, weave, brake and go again over the kerbs, in a fresh application.
std::uint64_t ScriptedDrive() {
  engine::Application app;
  engine::Application::Scope scope(app);
  Knobs knobs;
  knobs.ground = Ground::Kerbs;
  ProvingGround pg(app, knobs);
  for (int i = 0; i < kDriveSteps; ++i) {
    const float t = static_cast<float>(i) * kStep;
    const float phase = std::fmod(t, 15.0f);
    pg.controls.motor = phase > 1.0f && phase < 9.0f ? 500.0f + 300.0f * std::sin(t) : 0.0f;
    pg.controls.brake = phase > 10.0f && phase < 12.0f ? 1500.0f : 0.0f;
    pg.controls.steer = 6.0f * std::sin(0.7f * t);
    pg.Steps(1);
  }
  StateHash h;
  h.Add(pg.body().position());
  h.Add(pg.body().rotation());
  h.Add(pg.body().velocity());
  h.Add(pg.body().angularVelocity());
  for (const engine::WheelCollider* w : pg.wheels()) {
    h.Add(w->rpm());
    glm::vec3 p;
    glm::quat q;
    w->GetWorldPose(p, q);
    h.Add(p);
    h.Add(q);
    engine::WheelHit hit;
    if (w->GetGroundHit(hit)) {
      h.Add(hit.point);
      h.Add(hit.force);
      h.Add(hit.forwardSlip);
      h.Add(hit.sidewaysSlip);
    }
  }
  app.Shutdown();
  return h.value();
}

// The test program itself, run again with only the cross-process test selected, which
// then drives and writes its hash where kChildOutput says.
std::uint64_t DriveInChildProcess() {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("tarn-determinism-" + std::to_string(::getpid()) + ".txt");
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, kChildOutput, std::strlen(kChildOutput)) != 0) env.emplace_back(*e);
  env.push_back(std::string(kChildOutput) + "=" + out.string());
  std::vector<std::string> args = {self, "--gtest_filter=DeterminismTest.SameDriveSameStateInAnotherProcess"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The child's report would only repeat ours; its failures still show on stderr.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "could not start " << self;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child drive failed";
  std::ifstream in(out);
  std::string text;
  in >> text;
  std::error_code ec;
  std::filesystem::remove(out, ec);
  return std::strtoull(text.c_str(), nullptr, 16);
}

TEST(DeterminismTest, SameDriveSameStateInOneProcess) { EXPECT_EQ(ScriptedDrive(), ScriptedDrive()); }

TEST(DeterminismTest, SameDriveSameStateInAnotherProcess) {
  // Started by itself in a second process, it only drives and reports.
  if (const char* out = std::getenv(kChildOutput)) {
    std::ofstream(out) << Hex(ScriptedDrive()) << "\n";
    return;
  }
  const std::uint64_t here = ScriptedDrive();
  EXPECT_EQ(Hex(DriveInChildProcess()), Hex(here));
}

TEST(DeterminismTest, DriveEndsInTheGoldenState) {
  const std::filesystem::path file =
      std::filesystem::path(TARN_SOURCE_DIR) / "tests/engine/physics/golden.txt";
  const std::string key = BuildKey();
  const std::string actual = Hex(ScriptedDrive());
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string k, v;
    if (!(fields >> k >> v) || k.starts_with("#")) continue;
    if (k == key) {
      EXPECT_EQ(actual, v) << "The scripted drive no longer ends where it did for this build (" << key
                           << "). If the change to the physics is intended, replace the line in " << file
                           << " with:\n"
                           << key << " " << actual;
      return;
    }
  }
  FAIL() << "No golden value for this build (" << key << ") in " << file << ". If this build is new, add:\n"
         << key << " " << actual;
}

}  // namespace
}  // namespace tarn::test::proving_ground
