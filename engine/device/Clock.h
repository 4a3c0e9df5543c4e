#pragma once

#include "engine/core/DateTime.h"

namespace tarn::engine {

// The engine's wall clock, one per application. It starts at a fixed UTC moment
// (2025-01-01T00:00:00Z unless set) and then moves with the application's real time
// since start-up, which the frame loop advances: never with the machine's clock, so
// a run is repeatable and a test can be at any date. The local zone is a fixed
// offset from UTC (0 unless set).
class Clock {
 public:
  static DateTime DefaultStartUtc() { return DateTime(2025, 1, 1, DateTimeKind::Utc); }

  static DateTime UtcNow();
  static DateTime Now();
  static DateTime Today() { return Now().Date(); }

  // The wall clock at real time 0. A local value converts through the zone; an
  // unspecified one is taken as UTC.
  static void SetStartUtc(const DateTime& utc);
  static DateTime StartUtc();
  // Jumps the clock: it reads `utc` now and moves on from there.
  static void SetNowUtc(const DateTime& utc);
  static void SetNow(const DateTime& local);

  // Throws std::out_of_range beyond ±14 hours.
  static void SetTimeZoneOffsetMinutes(int minutes);
  static int TimeZoneOffsetMinutes();
  static TimeSpan UtcOffset() { return TimeSpan(TimeZoneOffsetMinutes() * TimeSpan::TicksPerMinute); }

  static DateTime ToLocalTime(const DateTime& value) { return value.ToLocalTime(); }
  static DateTime ToUniversalTime(const DateTime& value) { return value.ToUniversalTime(); }
};

}  // namespace tarn::engine
