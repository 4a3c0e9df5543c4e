#pragma once

// The date rules of the seasonal quests and the daily rewards, on the device's local
// clock. Date texts are "dd.MM.yyyy"; a text in another form reads as no date, and an
// entry with one is out of range.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

class DateValidator {
 public:
  DateValidator() = delete;
  static constexpr std::string_view DateFormat = "dd.MM.yyyy";

  static engine::DateTime GetDateTimeNow();
  // 00:00 of the text's date; none when the text is not a date in the form.
  static std::optional<engine::DateTime> ConvertToDateTime(std::string_view text);
  static std::string GetTodayDateString();
  // start 00:00 <= now <= end 00:00; logs the answer unless questId is -1.
  static bool IsTodayInRange(std::string_view start, std::string_view end, int questId);
  static bool IsInDateRange(const DailyQuestConfigSE& config);
  static bool IsInDateRangeDebug(const DailyQuestConfigSE& config);
  // The target, or a year later when it passed (unless both fall in December).
  static engine::DateTime AdjustForNextYearIfNeeded(const engine::DateTime& target,
                                                    const engine::DateTime& now);
  // The last moment of the end date (year-adjusted); MaxValue for an unreadable date.
  static engine::DateTime GetEndDateTime(const DailyQuestConfigSE& config);
  // Until the tick before the end date's 00:00 (year-adjusted); zero for an unreadable date.
  static engine::TimeSpan GetDateTimeLeft(const DailyQuestConfigSE& config);
  // Whole days from today to the text's date (year-adjusted); 0 for an unreadable date.
  static int DaysUntil(std::string_view text);
  static int GetDaysLeft(const DailyQuestConfigSE& config) { return DaysUntil(config.endDate); }
  static bool IsToday(std::string_view text);
  // Until the last moment of today.
  static engine::TimeSpan GetTimeTodayEnd();
};

}  // namespace tarn
