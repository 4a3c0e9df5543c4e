#pragma once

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
  static void LogException(const std::exception& e, const Object* context = nullptr);
  static void Write(LogType type, std::string_view message, const Object* context = nullptr);
};

// 'I', 'W' or 'E' for the line prefixes of the runner and the test logs.
char LogLevelLetter(LogType type);

}  // namespace tarn::engine
