/*
 * Reads the device clock and raises an event when the calendar date changes. One start-up hook
 * clears the subscribers and records today, and a second creates a component that polls the date.
 * The events and the known day share one application-wide state. A subscriber must register after
 * the first hook has run, or it is dropped. The shift operations are empty and the offset getters
 * return constants, so Now and RealNow agree.
 */
#include "game/core/services/TimeService.h"

#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

struct TimeServiceState {
  engine::Event<int> onDayOffsetChanged;
  engine::Event<> onTimeShifted;
  engine::Event<float> onTimeScaleChanged;
  engine::Event<> onDayChanged;
  // Unset until the start-up hook runs; the first check then only records the day.
  std::optional<engine::DateTime> lastKnownDay;
};

TimeServiceState& Runtime() { return engine::Statics<TimeServiceState>(); }

}  // namespace

engine::Event<int>& TimeService::OnDayOffsetChanged() { return Runtime().onDayOffsetChanged; }
engine::Event<>& TimeService::OnTimeShifted() { return Runtime().onTimeShifted; }
engine::Event<float>& TimeService::OnTimeScaleChanged() { return Runtime().onTimeScaleChanged; }
engine::Event<>& TimeService::OnDayChanged() { return Runtime().onDayChanged; }

engine::DateTime TimeService::Now() { return engine::Clock::Now(); }
engine::DateTime TimeService::RealNow() { return Now(); }
engine::DateTime TimeService::UtcNow() { return engine::Clock::UtcNow(); }
engine::DateTime TimeService::Today() { return Now().Date(); }
engine::DayOfWeek TimeService::DayOfWeek() { return Now().DayOfWeek(); }
engine::TimeSpan TimeService::TimeOfDay() { return Now().TimeOfDay(); }
engine::TimeSpan TimeService::Offset() { return engine::TimeSpan::Zero(); }
bool TimeService::IsShifted() { return false; }
int TimeService::DayOffset() { return 0; }
int TimeService::HourOffset() { return 0; }
int TimeService::MinuteOffset() { return 0; }
float TimeService::TimeScale() { return engine::Time::timeScale(); }
// Follows the engine's time scale, whoever set it; Pause and Resume here have no effect on the
// result.
bool TimeService::IsPaused() { return TimeScale() <= 0.0F; }
bool TimeService::ScaleFixedDeltaTime() { return false; }

std::string TimeService::State() {
  return engine::FormatString("Simulated: {0:ddd dd.MM.yyyy HH:mm:ss} (offset {1}), timeScale: {2:0.##}",
                              Now(), "none", TimeScale());
}

void TimeService::SetDayOffset(int) {}
void TimeService::SetMinuteOffset(int) {}
void TimeService::SetTimeScale(float) {}
void TimeService::SetScaleFixedDeltaTime(bool) {}
void TimeService::AddDays(int) {}
void TimeService::NextDay() {}
void TimeService::PreviousDay() {}
void TimeService::ResetDays() {}
void TimeService::SetDayOfWeek(engine::DayOfWeek) {}
void TimeService::AddMinutes(int) {}
void TimeService::AddHours(int) {}
void TimeService::NextHour() {}
void TimeService::PreviousHour() {}
void TimeService::SetTimeOfDay(int, int) {}
void TimeService::JumpToEndOfDay() {}
void TimeService::ResetTimeOfDay() {}
void TimeService::Pause() {}
void TimeService::Resume() {}
void TimeService::ResetTimeScale() {}
void TimeService::ResetAll() {}

// The reset has to precede the first scene, because subscribers registered by that scene's objects
// would otherwise be cleared.
void TimeService::InstallHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &TimeService::ResetRuntimeState);
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &TimeService::CreateDayWatcher);
}

void TimeService::ResetRuntimeState() {
  TimeServiceState& state = Runtime();
  state.onDayOffsetChanged.Clear();
  state.onTimeShifted.Clear();
  state.onTimeScaleChanged.Clear();
  state.onDayChanged.Clear();
  // With today already known, the watcher's first check raises nothing unless the date has really
  // changed since start-up.
  state.lastKnownDay = Today();
}

void TimeService::CreateDayWatcher() {
  engine::GameObject* go = engine::GameObject::Create("[TimeService]");
  go->AddComponent<DayWatcher>();
  engine::DontDestroyOnLoad(go);
}

void TimeService::CheckDay() {
  TimeServiceState& state = Runtime();
  const engine::DateTime today = Today();
  if (!state.lastKnownDay) {
    state.lastKnownDay = today;
    return;
  }
  // Any difference counts, including a clock set back. A jump from 30 April to 3 May raises one
  // event, not three.
  if (today == *state.lastKnownDay) return;
  // Stored before the event, so an error thrown by a subscriber can't make the same date fire
  // again at the next check.
  state.lastKnownDay = today;
  state.onDayChanged.Invoke();
}

void TimeService::DayWatcher::Update() {
  _timer += engine::Time::unscaledDeltaTime();
  if (_timer < CheckInterval) return;
  // Starts from zero instead of keeping the remainder: a frame that brings the timer to 1.02 s
  // loses 0.02 s, and a 5 s hitch leads to one check, not five.
  _timer = 0.0F;
  CheckDay();
}

}  // namespace tarn
