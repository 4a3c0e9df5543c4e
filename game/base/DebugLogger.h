#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/math/Color.h"

namespace tarn::engine {
class Object;
}

namespace tarn {

// A named logger: every line starts with the logger's tag in brackets, so the log
// can be filtered by feature.
class DebugLogger {
 public:
  static constexpr std::string_view FORMAT_MESSAGE = "[{0}]: {1}";
  static constexpr std::string_view FORMAT_MESSAGE_TAG_COLORED = "<color=#{2}>[{0}]</color>: {1}";

  // A logger of its own; Get never hands it out.
  explicit DebugLogger(std::string tag);

  // The shared logger of `tag` in the current application, made on first use.
  static DebugLogger& Get(std::string_view tag);

  // The tag colour only tints the tag inside the editor, which this build never is.
  void Log(std::string_view message, const engine::Object* context = nullptr,
           std::optional<engine::Color> tagColor = std::nullopt) const;
  void Warning(std::string_view message, const engine::Object* context = nullptr,
               std::optional<engine::Color> tagColor = std::nullopt) const;
  void Error(std::string_view message, const engine::Object* context = nullptr,
             std::optional<engine::Color> tagColor = std::nullopt) const;

  // Kept in every build; they forward to Log, Warning and Error.
  void LogDebugOnly(std::string_view message, const engine::Object* context = nullptr,
                    std::optional<engine::Color> tagColor = std::nullopt) const;
  void WarningDebugOnly(std::string_view message, const engine::Object* context = nullptr,
                        std::optional<engine::Color> tagColor = std::nullopt) const;
  void ErrorDebugOnly(std::string_view message, const engine::Object* context = nullptr,
                      std::optional<engine::Color> tagColor = std::nullopt) const;

  const std::string& tag() const { return _tag; }

 private:
  void Write(engine::LogType type, std::string_view message, const engine::Object* context,
             const std::optional<engine::Color>& tagColor) const;

  std::string _tag;
};

}  // namespace tarn
