/*
 * Decides whether a dated entry is running, when it ends and how much time is left. Texts pass
 * through ConvertToDateTime, which yields a midnight or nothing, and each caller picks its own
 * answer for nothing. The range and today checks take the year as written, while the end and
 * remaining-time rules may move a passed date on by a year.
 */
#include "game/quests/DateValidator.h"

#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

// Taken from a midnight, it gives the last moment of the day before.
constexpr std::int64_t OneTick = 1;

}  // namespace

engine::DateTime DateValidator::GetDateTimeNow() { return engine::Clock::Now(); }

std::optional<engine::DateTime> DateValidator::ConvertToDateTime(std::string_view text) {
  const std::optional<engine::DateTime> parsed = engine::DateTime::ParseExact(text, DateFormat);
  if (!parsed) return std::nullopt;
  return parsed->Date();
}

std::string DateValidator::GetTodayDateString() { return GetDateTimeNow().Format(DateFormat); }

bool DateValidator::IsTodayInRange(std::string_view start, std::string_view end, int questId) {
  const std::optional<engine::DateTime> from = ConvertToDateTime(start);
  const std::optional<engine::DateTime> to = ConvertToDateTime(end);
  const engine::DateTime now = GetDateTimeNow();
  const bool inRange = from && to && *from <= now && now <= *to;
  if (questId != -1) {
    // An unreadable date is logged as it was written, so the faulty catalogue text can be
    // recognised.
    const std::string startText = from ? from->Format(DateFormat) : std::string(start);
    const std::string endText = to ? to->Format(DateFormat) : std::string(end);
    engine::Debug::Log(
        inRange ? engine::FormatString("<color=yellow> Quest id {0}. Is in range {1} - {2}</color>", questId,
                                       startText, endText)
                : engine::FormatString("<color=grey> Quest id {0}. Is NOT in range {1} - {2}</color>",
                                       questId, startText, endText));
  }
  return inRange;
}

bool DateValidator::IsInDateRange(const DailyQuestConfigSE& config) {
  return IsTodayInRange(config.startDate, config.endDate, -1);
}

bool DateValidator::IsInDateRangeDebug(const DailyQuestConfigSE& config) {
  return IsTodayInRange(config.startDate, config.endDate, config.ID);
}

engine::DateTime DateValidator::AdjustForNextYearIfNeeded(const engine::DateTime& target,
                                                          const engine::DateTime& now) {
  if (target >= now) return target;
  // On 20 December a target of 10 December stays in the past, so differences built on it are
  // negative. On 5 January a target of 2 January moves to the next year.
  if (now.Month() == 12 && target.Month() == 12) return target;
  // One year is added at most, so a target several years old still lies in the past.
  return target.AddYears(1);
}

engine::DateTime DateValidator::GetEndDateTime(const DailyQuestConfigSE& config) {
  const std::optional<engine::DateTime> end = ConvertToDateTime(config.endDate);
  // The highest date is caught before AddDays, which would otherwise step beyond the range of
  // DateTime.
  if (!end || *end >= engine::DateTime::MaxValue().Date()) return engine::DateTime::MaxValue();
  // For an end on the 31st this is midnight of the 31st plus a day less one tick, so the 31st
  // counts in full.
  return AdjustForNextYearIfNeeded(end->AddDays(1).AddTicks(-OneTick), GetDateTimeNow());
}

engine::TimeSpan DateValidator::GetDateTimeLeft(const DailyQuestConfigSE& config) {
  const std::optional<engine::DateTime> end = ConvertToDateTime(config.endDate);
  // Zero ticks is the earliest date-time, from which no tick can be taken.
  if (!end || end->Ticks() == 0) return engine::TimeSpan::Zero();
  const engine::DateTime now = GetDateTimeNow();
  // With an end on the 31st, 18:00 on the 30th leaves six hours less one tick.
  return AdjustForNextYearIfNeeded(end->AddTicks(-OneTick), now) - now;
}

int DateValidator::DaysUntil(std::string_view text) {
  const std::optional<engine::DateTime> date = ConvertToDateTime(text);
  if (!date) return 0;
  const engine::DateTime today = GetDateTimeNow().Date();
  // Compares with today's midnight, not the current time: a date of today gives 0 instead of
  // jumping a year ahead.
  return (AdjustForNextYearIfNeeded(*date, today) - today).Days();
}

bool DateValidator::IsToday(std::string_view text) {
  const std::optional<engine::DateTime> date = ConvertToDateTime(text);
  return date && *date == GetDateTimeNow().Date();
}

engine::TimeSpan DateValidator::GetTimeTodayEnd() {
  const engine::DateTime now = GetDateTimeNow();
  return now.Date().AddDays(1).AddTicks(-OneTick) - now;
}

}  // namespace tarn
