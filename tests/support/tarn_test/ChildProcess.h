#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn_test/Process.h"

namespace tarn::test {

// A program running in the background while a test watches it. Its standard
// output goes to one file and its standard error to another, both read back while
// it runs, in a ChildEnvironment of its own (`env` overriding its entries). A child
// still running when the object dies is killed and reaped.
class ChildProcess {
 public:
  // Throws std::runtime_error when it cannot start.
  ChildProcess(const std::string& binary, const std::vector<std::string>& args, std::filesystem::path outFile,
               std::filesystem::path errFile, const std::vector<std::string>& env = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  std::string Output() const;
  std::string Errors() const;
  std::vector<std::string> OutputLines() const;

  // Polls the output until `done` holds for it or `timeout` passes; whether it held.
  bool WaitForOutput(const std::function<bool(const std::string& output)>& done,
                     std::chrono::milliseconds timeout);
  // The first line starting with `prefix`, waited for; empty when none came in time.
  std::string WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout);

  void Signal(int signal);
  // Waits for the end: the exit code, 128 + the signal when killed, -1 when it
  // was still running at the timeout.
  int Wait(std::chrono::milliseconds timeout);
  bool Running();

 private:
  std::unique_ptr<ChildEnvironment> environment_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::filesystem::path out_, err_;
};

}  // namespace tarn::test
