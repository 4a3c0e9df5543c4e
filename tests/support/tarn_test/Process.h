#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarn::test {

// The environment of a child process a test starts: the test's own, except that HOME
// and XDG_DATA_HOME point into a temporary folder of the child's own (also its working
// folder), replaced rather than added to, so no child ever writes into the user's
// folders whatever the test's environment holds. `overrides` ("NAME=VALUE") replace
// their names' entries after that. The folder goes with the object.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::vector<std::string>& overrides = {});
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;
  ~ChildEnvironment();

  char** envp() { return pointers_.data(); }
  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path home_;
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Runs `binary` with `args` to its end, in a ChildEnvironment of its own. Standard output and standard error
// go to `output` (both), or nowhere when it is empty. The exit code; 128 + the signal when it was killed; -1
// when it could not start. `peakKib`, when given, gets that child's own peak resident memory, read from
// /proc while it runs (the rusage of a spawned child also counts the test's own memory).
int RunProcess(const std::string& binary, const std::vector<std::string>& args,
               const std::filesystem::path& output = {}, long* peakKib = nullptr);

// The whole file as text; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace tarn::test
