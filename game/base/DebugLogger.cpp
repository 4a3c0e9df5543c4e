/*
 * Prefixes messages with a logger's tag and passes them to the engine log at one of three
 * severities. The logging methods differ only in the severity they choose, and all of them end in
 * Write, which composes the line. Get shares one logger per tag through state held by
 * engine::Statics.
 */
#include "game/base/DebugLogger.h"

#include <map>
#include <utility>

#include "engine/core/Application.h"

namespace tarn {

namespace {

// The loggers handed out by Get, one per tag. Map nodes never move, so the
// references Get returns stay valid for the application's life.
struct DebugLoggerRegistry {
  // The transparent std::less<> lets Get look up a string_view without building a std::string
  // first.
  std::map<std::string, DebugLogger, std::less<>> loggers;
};

}  // namespace

DebugLogger::DebugLogger(std::string tag) : _tag(std::move(tag)) {}

DebugLogger& DebugLogger::Get(std::string_view tag) {
  auto& loggers = engine::Statics<DebugLoggerRegistry>().loggers;
  if (auto it = loggers.find(tag); it != loggers.end()) return it->second;
  // Reached only on a miss. The tag is copied twice, once as the map key and once for the logger
  // itself.
  return loggers.try_emplace(std::string(tag), std::string(tag)).first->second;
}

void DebugLogger::Log(std::string_view message, const engine::Object* context,
                      std::optional<engine::Color> tagColor) const {
  Write(engine::LogType::Log, message, context, tagColor);
}

void DebugLogger::Warning(std::string_view message, const engine::Object* context,
                          std::optional<engine::Color> tagColor) const {
  Write(engine::LogType::Warning, message, context, tagColor);
}

void DebugLogger::Error(std::string_view message, const engine::Object* context,
                        std::optional<engine::Color> tagColor) const {
  Write(engine::LogType::Error, message, context, tagColor);
}

void DebugLogger::LogDebugOnly(std::string_view message, const engine::Object* context,
                               std::optional<engine::Color> tagColor) const {
  Log(message, context, tagColor);
}

void DebugLogger::WarningDebugOnly(std::string_view message, const engine::Object* context,
                                   std::optional<engine::Color> tagColor) const {
  Warning(message, context, tagColor);
}

void DebugLogger::ErrorDebugOnly(std::string_view message, const engine::Object* context,
                                 std::optional<engine::Color> tagColor) const {
  Error(message, context, tagColor);
}

void DebugLogger::Write(engine::LogType type, std::string_view message, const engine::Object* context,
                        const std::optional<engine::Color>& /*tagColor*/) const {
  std::string line;
  try {
    // The 4 counts the characters put around the tag, "[" and "]: ". Tag "Ads" with message "ok"
    // needs 3 + 2 + 4 = 9.
    line.reserve(_tag.size() + message.size() + 4);
    line.append("[").append(_tag).append("]: ").append(message);
  } catch (...) {
    // A line that cannot be composed still reaches the log, bare.
    engine::Debug::Write(type, message, context);
    // Without this return the message would be written a second time below.
    return;
  }
  engine::Debug::Write(type, line, context);
}

}  // namespace tarn
