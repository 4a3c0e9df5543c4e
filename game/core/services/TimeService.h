#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/device/Clock.h"

namespace tarn::engine {
class Application;
}

namespace tarn {

// The game's calendar clock, always the device's time. The developer shifts of days,
// hours, minutes and time scale are accepted and ignored, so their events never fire.
class TimeService {
 public:
  static constexpr float MinTimeScale = 0.0F;
  static constexpr float MaxTimeScale = 1.0F;

  static engine::Event<int>& OnDayOffsetChanged();
  static engine::Event<>& OnTimeShifted();
  static engine::Event<float>& OnTimeScaleChanged();
  // Raised by the day watcher within about a second of a new date.
  static engine::Event<>& OnDayChanged();

  static engine::DateTime Now();
  static engine::DateTime RealNow();
  static engine::DateTime UtcNow();
  static engine::DateTime Today();
  static engine::DayOfWeek DayOfWeek();
  static engine::TimeSpan TimeOfDay();
  static engine::TimeSpan Offset();
  static bool IsShifted();
  static int DayOffset();
  static int HourOffset();
  static int MinuteOffset();
  static float TimeScale();
  static bool IsPaused();
  static bool ScaleFixedDeltaTime();
  // "Simulated: Mon 07.04.2025 14:03:09 (offset none), timeScale: 1".
  static std::string State();

  // Developer operations: none of them changes anything.
  static void SetDayOffset(int days);
  static void SetMinuteOffset(int minutes);
  static void SetTimeScale(float scale);
  static void SetScaleFixedDeltaTime(bool scale);
  static void AddDays(int days);
  static void NextDay();
  static void PreviousDay();
  static void ResetDays();
  static void SetDayOfWeek(engine::DayOfWeek day);
  static void AddMinutes(int minutes);
  static void AddHours(int hours);
  static void NextHour();
  static void PreviousHour();
  static void SetTimeOfDay(int hour, int minute);
  static void JumpToEndOfDay();
  static void ResetTimeOfDay();
  static void Pause();
  static void Resume();
  static void ResetTimeScale();
  static void ResetAll();

  // Before the first scene: ResetRuntimeState; after it: CreateDayWatcher.
  static void InstallHooks(engine::Application& app);
  // Drops every subscriber and takes today as the known day.
  static void ResetRuntimeState();
  // The "[TimeService]" object with its DayWatcher, kept across scene loads.
  static void CreateDayWatcher();

  // Checks the date once per second of unscaled time, so it runs while paused too.
  class DayWatcher : public engine::Component {
   public:
    static constexpr float CheckInterval = 1.0F;  // s
    void Update() override;

   private:
    float _timer = 0.0F;
  };

  // Where the shifts would be stored; nothing is.
  class SaveHandler {
   public:
    static void SetInt(std::string_view key, int value) {}
    static void SetFloat(std::string_view key, float value) {}
    static void SetBool(std::string_view key, bool value) {}
    static int GetInt(std::string_view key, int defaultValue) { return defaultValue; }
    static float GetFloat(std::string_view key, float defaultValue) { return defaultValue; }
    static bool GetBool(std::string_view key, bool defaultValue) { return defaultValue; }
  };

 private:
  static void CheckDay();
};

}  // namespace tarn
