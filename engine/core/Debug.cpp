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

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  const std::string line(message);
  if (Application* app = Application::Current()) {
    app->logMessageReceived.Invoke(type, line, context);
    return;
  }
  std::cerr << LogLevelLetter(type) << ' ' << line << '\n';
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
