#include "engine/core/Debug.h"

#include <exception>
#include <iostream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/LogTrace.h"

namespace tarn::engine {

char LogLevelLetter(LogType type) {
  switch (type) {
    case LogType::Log:
      return 'I';
    case LogType::Warning:
      return 'W';
    default:
      return 'E';
  }
}

namespace {
// The application's text of the line being told: reused, so a line no longer than the
// longest before costs no allocation. A line logged by a handler while another is told
// gets a text of its own.
struct LogLineBuffer {
  std::string text;
  // The trace of the line being told, the same way reused.
  std::string trace;
  bool busy = false;
};

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// A chain deeper than this is cut: a cause that nests itself would never end.
constexpr int MaxCauses = 32;

void AppendCauses(const std::exception& e, std::string& trace, int depth) {
  if (depth >= MaxCauses) return;
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& cause) {
    trace += cause.what();
    trace += '\n';
    AppendCauses(cause, trace, depth + 1);
  } catch (...) {
    trace += "unknown exception\n";
  }
}

void Tell(LogType type, std::string_view message, std::string_view trace, const Object* context) {
  if (Application* app = Application::Current()) {
    LogLineBuffer& buffer = app->State<LogLineBuffer>();
    if (buffer.busy) {
      // A line logged by a handler: the outer line's trace comes back once it is told.
      std::string outer(trace);
      buffer.trace.swap(outer);
      struct Restore {
        LogLineBuffer& b;
        std::string& saved;
        ~Restore() { b.trace.swap(saved); }
      } restore{buffer, outer};
      app->logMessageReceived.Invoke(type, std::string(message), context);
      return;
    }
    buffer.text.assign(message);
    buffer.trace.assign(trace);
    buffer.busy = true;
    struct Release {
      LogLineBuffer& b;
      ~Release() {
        b.busy = false;
        b.trace.clear();
      }
    } release{buffer};
    app->logMessageReceived.Invoke(type, buffer.text, context);
    return;
  }
  std::cerr << LogLevelLetter(type) << ' ' << message << '\n';
}
}  // namespace

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  Tell(type, message, {}, context);
}

const std::string& CurrentLogTrace() {
  Application* app = Application::Current();
  if (app == nullptr) return EmptyText();
  return app->State<LogLineBuffer>().trace;
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) {
  Write(LogType::Warning, message, context);
}
void Debug::LogError(std::string_view message, const Object* context) {
  Write(LogType::Error, message, context);
}
void Debug::LogException(const std::exception& e, const Object* context) {
  std::string trace;
  AppendCauses(e, trace, 0);
  Tell(LogType::Exception, e.what(), trace, context);
}

}  // namespace tarn::engine
