#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Event.h"

namespace tarn {

// A field of a library-level analytics event. Monostate stands for a missing value.
using AnalyticsFieldValue = std::variant<std::monostate, int, std::int64_t, float, double, bool, std::string>;
// Fields in the order they were added.
using AnalyticsFields = std::vector<std::pair<std::string, AnalyticsFieldValue>>;

// The in-house libraries' analytics dispatcher: library code logs named events with a
// dictionary of fields, and whatever sender subscribed forwards them. The game's own
// events never come this way (FirebaseAnalytic carries them).
class AnalyticsManager {
 public:
  AnalyticsManager() = delete;

  static constexpr int event_name_limit = 40;

  static void Log(std::string_view event, std::string field, AnalyticsFieldValue value);
  // A name that is empty or longer than the limit is refused with an error. Otherwise,
  // on a mobile platform and only with a handler subscribed, OnLogEvent is raised.
  static void Log(std::string_view event, const std::optional<AnalyticsFields>& fields);
  // Start-up hook before anything else: removes every handler.
  static void ResetState();

  static engine::Event<const std::string&, const std::optional<AnalyticsFields>&>& OnLogEvent();
};

// Characters of UTF-8 text, and the text cut to its first `limit` characters.
std::size_t Utf8Length(std::string_view text);
std::string Utf8Prefix(std::string_view text, std::size_t limit);

}  // namespace tarn
