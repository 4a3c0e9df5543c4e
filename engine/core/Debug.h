#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tarn::engine {

class Object;

enum class LogType { Error, Assert, Warning, Log, Exception };

// The engine log. Lines go to the current application's logMessageReceived event;
// with no application current they go to standard error.
class Debug {
 public:
  static void Log(std::string_view message, const Object* context = nullptr);
  static void LogWarning(std::string_view message, const Object* context = nullptr);
  static void LogError(std::string_view message, const Object* context = nullptr);
  // The line is `e.what()`; the messages of its nested causes (std::throw_with_nested),
  // outermost first, one a line, are the line's trace (see CurrentStackTrace).
  static void LogException(const std::exception& e, const Object* context = nullptr);
  static void Write(LogType type, std::string_view message, const Object* context = nullptr);
  // The trace of the line being told, for a listener of logMessageReceived to read
  // while it handles the line; empty for any other line and outside a handler. The
  // log keeps no stack trace: a logged exception's nested causes stand for it.
  static const std::string& CurrentStackTrace();
};

// 'I', 'W' or 'E' for the line prefixes of the runner and the test logs.
char LogLevelLetter(LogType type);

}  // namespace tarn::engine
