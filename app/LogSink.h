#pragma once

// Every log line of a run, stamped with simulated time, to the log file; warnings and
// errors also to standard error, so a player's terminal shows them beside the screen.
// Each line is flushed at once so a killed process keeps everything it logged.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

class LogSink {
 public:
  // `file` null: no file; `everyLineToStderr` then says whether information lines go
  // to standard error too (`--log -`) or only warnings and errors do.
  explicit LogSink(std::FILE* file, bool everyLineToStderr = true)
      : file_(file), everyLineToStderr_(everyLineToStderr) {}
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;
  ~LogSink();

  void Attach(engine::Application& app);
  // Why the preference store last failed to save, from its error line; nothing when
  // it never did.
  const std::optional<std::string>& storeSaveError() const { return storeSaveError_; }

  // Opens `path` for writing (truncating it); the reason when it cannot be.
  static std::FILE* Open(const std::filesystem::path& path, std::string& error);

 private:
  // A message of several lines keeps the stamp on each, so every line parses alike.
  static void Write(std::FILE* out, double at, char letter, const std::string& text);

  std::FILE* file_;
  bool everyLineToStderr_;
  std::optional<std::string> storeSaveError_;
  engine::Subscription subscription_;
};

}  // namespace tarn::app
