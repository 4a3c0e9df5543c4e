/*
 * Checks library events and hands them to the handlers of one shared event object, and measures
 * and cuts UTF-8 text by characters instead of bytes. An event with no handler subscribed is
 * discarded, not stored, so a sender has to subscribe before the events it wants.
 */
#include "game/remote/analytics/AnalyticsManager.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/DeviceProfile.h"

namespace tarn {

namespace {

struct AnalyticsManagerState {
  engine::Event<const std::string&, const std::optional<AnalyticsFields>&> OnLogEvent;
};

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if (!IsContinuationByte(c)) ++count;
  return count;
}

// Cuts just before the character that would exceed the limit, so a multi-byte character is never
// split: bytes C3 A9 61 with limit 1 give C3 A9.
std::string Utf8Prefix(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (count == limit) return std::string(text.substr(0, i));
    ++count;
  }
  return std::string(text);
}

engine::Event<const std::string&, const std::optional<AnalyticsFields>&>& AnalyticsManager::OnLogEvent() {
  return engine::Statics<AnalyticsManagerState>().OnLogEvent;
}

void AnalyticsManager::Log(std::string_view event, std::string field, AnalyticsFieldValue value) {
  Log(event, AnalyticsFields{{std::move(field), std::move(value)}});
}

void AnalyticsManager::Log(std::string_view event, const std::optional<AnalyticsFields>& fields) {
  const std::size_t length = Utf8Length(event);
  // Checked before the platform, so a bad name is reported on desktop too; 40 characters pass, 41
  // are refused.
  if (length == 0 || length > static_cast<std::size_t>(event_name_limit)) {
    engine::Debug::LogError("[Analytics] Invalid parameter name: Param names can be 1.." +
                            std::to_string(event_name_limit) + " characters long!");
    return;
  }
  if (!engine::DeviceProfile::isMobilePlatform()) return;
  auto& handlers = OnLogEvent();
  if (!handlers.HasSubscribers()) return;
  // A throwing handler is logged here and does not disturb the library code that logged the event.
  try {
    handlers.Invoke(std::string(event), fields);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  } catch (...) {
    engine::Debug::LogError("[Analytics] unknown exception in an analytics handler");
  }
}

void AnalyticsManager::ResetState() { OnLogEvent().Clear(); }

}  // namespace tarn
