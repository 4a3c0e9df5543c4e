/*
 * Computes the time as a UTC anchor plus the real time elapsed since that anchor. Setters write
 * startUtcTicks and anchorRealtime together, because a reading is only right when both describe
 * the same moment. Local time is derived from UTC on reading.
 */
#include "engine/device/Clock.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/device/internal/ClockState.h"
#include "engine/text/Format.h"

namespace tarn::engine {

// ---- Clock --------------------------------------------------------------------

namespace {

using namespace clock_detail;

// A moment given to the clock as UTC ticks; `unspecifiedIsLocal` says how to read a
// value without a kind.
std::int64_t UtcTicks(const DateTime& value, bool unspecifiedIsLocal) {
  const bool local = value.Kind() == DateTimeKind::Local ||
                     (value.Kind() == DateTimeKind::Unspecified && unspecifiedIsLocal);
  // With an offset of +120 minutes, 14:00 local is stored as 12:00 UTC.
  return local ? DateTime(value.Ticks()).AddTicks(-OffsetTicks()).Ticks() : value.Ticks();
}

}  // namespace

DateTime Clock::UtcNow() {
  const ClockStatics& s = Statics<ClockStatics>();
  const std::int64_t elapsed = RealtimeTicks(Time::realtimeSinceStartupAsDouble() - s.anchorRealtime);
  return DateTime(s.startUtcTicks, DateTimeKind::Utc).AddTicks(elapsed);
}

DateTime Clock::Now() { return UtcNow().ToLocalTime(); }

void Clock::SetStartUtc(const DateTime& utc) {
  ClockStatics& s = Statics<ClockStatics>();
  s.startUtcTicks = UtcTicks(utc, false);
  // Anchoring at 0 counts real time already elapsed: called 10 s into the run, the clock at once
  // reads `utc` plus 10 s.
  s.anchorRealtime = 0.0;
}

DateTime Clock::StartUtc() {
  const ClockStatics& s = Statics<ClockStatics>();
  // Steps back to real time 0: after SetNowUtc(12:00) at 30 s, this gives 11:59:30.
  return DateTime(s.startUtcTicks, DateTimeKind::Utc).AddTicks(-RealtimeTicks(s.anchorRealtime));
}

void Clock::SetNowUtc(const DateTime& utc) {
  ClockStatics& s = Statics<ClockStatics>();
  s.startUtcTicks = UtcTicks(utc, false);
  s.anchorRealtime = Time::realtimeSinceStartupAsDouble();
}

void Clock::SetNow(const DateTime& local) {
  ClockStatics& s = Statics<ClockStatics>();
  // Unlike in SetNowUtc, a value without a kind is read as local here, using the offset set at
  // this moment.
  s.startUtcTicks = UtcTicks(local, true);
  s.anchorRealtime = Time::realtimeSinceStartupAsDouble();
}

void Clock::SetTimeZoneOffsetMinutes(int minutes) {
  if (minutes < -kMaxOffsetMinutes || minutes > kMaxOffsetMinutes)
    throw std::out_of_range("time-zone offset beyond 14 hours");
  Statics<ClockStatics>().offsetMinutes = minutes;
}

int Clock::TimeZoneOffsetMinutes() { return Statics<ClockStatics>().offsetMinutes; }

}  // namespace tarn::engine
