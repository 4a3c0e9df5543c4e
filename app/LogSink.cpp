/*
 * Writes the attached application's log messages to a file, to standard error or to both, and
 * remembers why the preference store last failed to save. The handler set up by Attach picks the
 * outputs, and Write stamps and splits the text. The handler holds this sink and the application
 * by address, so both must outlive the subscription.
 */
#include "LogSink.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn::app {

namespace {
// The preference store's line when a save fails; the rest of it is the reason.
constexpr std::string_view kStoreSaveFailed = "PlayerPrefs: could not save: ";
}  // namespace

LogSink::~LogSink() {
  if (file_ != nullptr) std::fclose(file_);
}

std::FILE* LogSink::Open(const std::filesystem::path& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) error = std::strerror(errno);
  return file;
}

void LogSink::Attach(engine::Application& app) {
  subscription_ = app.logMessageReceived.Subscribe(
      [this, &app](engine::LogType type, const std::string& text, const engine::Object*) {
        const char letter = engine::LogLevelLetter(type);
        const double at = app.time().realtimeSinceStartup;
        if (file_ != nullptr) Write(file_, at, letter, text);
        if (letter != 'I' || (file_ == nullptr && everyLineToStderr_)) Write(stderr, at, letter, text);
        // rfind from position 0 matches only at the very start; a later failure replaces the
        // earlier reason.
        if (letter == 'E' && text.rfind(kStoreSaveFailed, 0) == 0)
          storeSaveError_ = text.substr(kStoreSaveFailed.size());
      });
}

void LogSink::Write(std::FILE* out, double at, char letter, const std::string& text) {
  std::size_t start = 0;
  // The body runs at least once, so an empty message still gives a stamped line; "a\nb" gives two.
  do {
    const std::size_t end = text.find('\n', start);
    const std::string_view part =
        std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::fprintf(out, "%.3f %c %.*s\n", at, letter, static_cast<int>(part.size()), part.data());
    start = end == std::string::npos ? std::string::npos : end + 1;
  } while (start != std::string::npos);
  std::fflush(out);
}

}  // namespace tarn::app
