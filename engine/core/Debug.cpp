#include "engine/core/Debug.h"

#include <exception>
#include <iostream>
#include <string>

#include "engine/core/Application.h"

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
  bool busy = false;
};
}  // namespace

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  if (Application* app = Application::Current()) {
    LogLineBuffer& buffer = app->State<LogLineBuffer>();
    if (buffer.busy) {
      app->logMessageReceived.Invoke(type, std::string(message), context);
      return;
    }
    buffer.text.assign(message);
    buffer.busy = true;
    struct Release {
      LogLineBuffer& b;
      ~Release() { b.busy = false; }
    } release{buffer};
    app->logMessageReceived.Invoke(type, buffer.text, context);
    return;
  }
  std::cerr << LogLevelLetter(type) << ' ' << message << '\n';
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) {
  Write(LogType::Warning, message, context);
}
void Debug::LogError(std::string_view message, const Object* context) {
  Write(LogType::Error, message, context);
}
void Debug::LogException(const std::exception& e, const Object* context) {
  Write(LogType::Exception, std::string(e.what()), context);
}

}  // namespace tarn::engine
