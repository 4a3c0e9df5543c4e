#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/remote/analytics/AnalyticsManager.h"
#include "platform/analytics/AnalyticsClient.h"

namespace tarn {

// The sender of the library-level analytics path: subscribed to AnalyticsManager at
// start-up, it forwards events to the analytics client with its own queue (until the
// dependency check answers), value trimming and screen-view sampling.
class AnalyticsFirebase {
 public:
  AnalyticsFirebase() = delete;

  static constexpr int param_value_length_limit = 100;
  static constexpr int event_param_name_limit = 40;
  static constexpr std::string_view default_field_name = "message";
  static constexpr std::string_view fallback_screen_name = "unknown";
  static constexpr std::string_view screen_event_name = "LogScreen";
  static constexpr std::string_view cutting_screen_view_key = "CuttingScreenViewEvent";
  // The same key with a Cyrillic capital Es (U+0421) as its first letter, as older
  // configurations spelled it.
  static constexpr std::string_view cutting_screen_view_legacy_key = "\xD0\xA1uttingScreenViewEvent";
  static constexpr int pending_events_limit = 100;

  // Start-up hook before anything else: empties the queue and forgets the check.
  static void ResetState();
  // Start-up hook after the first scene has loaded.
  static void Subscribe();
  static void ReduceScreenViewEventsByFactor(int factor);
  // The handler subscribed to AnalyticsManager::OnLogEvent.
  static void Log(const std::string& event, const std::optional<AnalyticsFields>& fields);

  static bool collectScreenView();
  static int screenViewReduceFactor();
  static std::size_t PendingCount();

  // One field as an event parameter: integers stay integers, floating point stays
  // floating point, anything else is its text trimmed and cut to 100 characters.
  static platform::AnalyticsParameter Convert(const std::string& name, const AnalyticsFieldValue& value);

 private:
  static void RecomputeSampling();
  static void OnFirebaseChecked(bool available);
  static void SendQueue();
  static void Send(const std::string& event, const std::optional<AnalyticsFields>& fields);
  static std::string ScreenName(const std::optional<AnalyticsFields>& fields);
};

}  // namespace tarn
