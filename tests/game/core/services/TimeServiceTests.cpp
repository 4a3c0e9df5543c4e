/*
 * Checks what TimeService reads from the simulated clock, that its shifting and scaling calls
 * leave the time alone, and when it raises its day-changed event. Tests that need the day watcher
 * call Boot first and subscribe afterwards, because start-up drops whoever subscribed before it.
 * Seconds then runs simulated time past the watcher's next check, and raisedAt_ keeps the clock
 * reading at each raise.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "game/core/services/TimeService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;

class TimeServiceTests : public test::AppFixture {
 protected:
  // Boots with the two start-up hooks, as the game's installer does.
  void Boot() {
    engine::SceneManager::RegisterScene(0, "Boot", [] {});
    engine::SceneManager::RegisterScene(1, "Menu", [] {});
    // The hooks go in before Start, since they act during start-up; installed later they would
    // miss it.
    TimeService::InstallHooks(app());
    app().Start(0);
  }
  // Counts day changes and notes the clock at each.
  void Watch() {
    sub_ = TimeService::OnDayChanged().Subscribe([this] { raisedAt_.push_back(Clock::Now()); });
  }
  std::vector<DateTime> raisedAt_;
  // Declared after raisedAt_, so it is destroyed before the vector its callback writes to.
  engine::Subscription sub_;
};

TEST_F(TimeServiceTests, StateShowsTheClockAndTheTimeScale) {
  Clock::SetNow(DateTime(2025, 4, 7, 14, 3, 9, DateTimeKind::Local));
  EXPECT_EQ(TimeService::State(), "Simulated: Mon 07.04.2025 14:03:09 (offset none), timeScale: 1");
  engine::Time::SetTimeScale(1.0F / 3.0F);
  // The scale is rounded to two decimals, so 1/3 shows as 0.33, while a whole 1 shows without any.
  EXPECT_EQ(TimeService::State(), "Simulated: Mon 07.04.2025 14:03:09 (offset none), timeScale: 0.33");
}

TEST_F(TimeServiceTests, ReadsTheDeviceClock) {
  // At +120 minutes, 00:30 on 9 April is 22:30 UTC on 8 April, so mixing up local and UTC time
  // would change the date as well as the hour.
  Clock::SetTimeZoneOffsetMinutes(120);
  Clock::SetNow(DateTime(2025, 4, 9, 0, 30, 0, DateTimeKind::Local));
  EXPECT_EQ(TimeService::Now(), DateTime(2025, 4, 9, 0, 30, 0));
  EXPECT_EQ(TimeService::RealNow(), TimeService::Now());
  EXPECT_EQ(TimeService::UtcNow(), DateTime(2025, 4, 8, 22, 30, 0));
  EXPECT_EQ(TimeService::Today(), DateTime(2025, 4, 9));
  EXPECT_EQ(TimeService::DayOfWeek(), engine::DayOfWeek::Wednesday);
  EXPECT_EQ(TimeService::TimeOfDay(), engine::TimeSpan(0, 30, 0));
  EXPECT_EQ(TimeService::Offset(), engine::TimeSpan::Zero());
  EXPECT_FALSE(TimeService::IsShifted());
  EXPECT_EQ(TimeService::DayOffset() + TimeService::HourOffset() + TimeService::MinuteOffset(), 0);
  EXPECT_FALSE(TimeService::ScaleFixedDeltaTime());

  // Paused is derived from the engine's time scale: a scale of 0 set directly counts, with no call
  // to Pause.
  EXPECT_FALSE(TimeService::IsPaused());
  engine::Time::SetTimeScale(0.0F);
  EXPECT_TRUE(TimeService::IsPaused());
  EXPECT_EQ(TimeService::TimeScale(), 0.0F);
}

TEST_F(TimeServiceTests, DeveloperShiftsChangeNothing) {
  Clock::SetNow(DateTime(2025, 4, 7, 14, 3, 9, DateTimeKind::Local));
  Boot();
  // One counter serves all four events, so the single check for 0 at the end covers each of them.
  int raised = 0;
  auto a = TimeService::OnDayOffsetChanged().Subscribe([&](int) { ++raised; });
  auto b = TimeService::OnTimeShifted().Subscribe([&] { ++raised; });
  auto c = TimeService::OnTimeScaleChanged().Subscribe([&](float) { ++raised; });
  auto d = TimeService::OnDayChanged().Subscribe([&] { ++raised; });
  const DateTime before = TimeService::Now();

  TimeService::NextDay();
  TimeService::PreviousDay();
  TimeService::AddDays(3);
  TimeService::SetDayOffset(2);
  TimeService::SetDayOfWeek(engine::DayOfWeek::Friday);
  TimeService::ResetDays();
  TimeService::AddHours(5);
  TimeService::NextHour();
  TimeService::PreviousHour();
  TimeService::AddMinutes(90);
  TimeService::SetMinuteOffset(15);
  TimeService::SetTimeOfDay(23, 59);
  TimeService::JumpToEndOfDay();
  TimeService::ResetTimeOfDay();
  TimeService::SetTimeScale(0.25F);
  TimeService::SetScaleFixedDeltaTime(true);
  TimeService::Pause();
  TimeService::Resume();
  TimeService::ResetTimeScale();
  TimeService::ResetAll();

  EXPECT_EQ(TimeService::Now(), before);
  EXPECT_EQ(TimeService::Today(), DateTime(2025, 4, 7));
  EXPECT_EQ(TimeService::DayOfWeek(), engine::DayOfWeek::Monday);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_FALSE(TimeService::ScaleFixedDeltaTime());
  // Three seconds give the watcher time to compare dates, so a change raised late would still be
  // counted.
  Seconds(3.0F);
  EXPECT_EQ(raised, 0);
  // 7 is the fallback for an absent key. Getting it back shows that neither SetDayOffset(2) nor
  // the resets stored anything, not even a 0.
  EXPECT_EQ(TimeService::SaveHandler::GetInt("DayOffset", 7), 7);
}

TEST_F(TimeServiceTests, CrossingMidnightRaisesOnceWithinASecond) {
  Boot();
  Clock::SetNow(DateTime(2025, 4, 7, 23, 59, 57, DateTimeKind::Local));
  // Without this wait the jump from the boot date to 7 April could be counted too. It leaves the
  // clock at about 23:59:58.5, so midnight falls 1.5 s into the six seconds below.
  Seconds(1.5F);  // the watcher has seen the old day
  Watch();
  Seconds(6.0F);
  ASSERT_EQ(raisedAt_.size(), 1U);
  const DateTime midnight(2025, 4, 8, DateTimeKind::Local);
  EXPECT_GE(raisedAt_[0], midnight);
  EXPECT_LE(raisedAt_[0] - midnight, engine::TimeSpan::FromSeconds(1.05));
}

TEST_F(TimeServiceTests, AnyDateChangeCountsEvenBackwardsAndWhilePaused) {
  Boot();
  Clock::SetNow(DateTime(2025, 4, 7, 12, 0, 0, DateTimeKind::Local));
  Seconds(1.5F);
  Watch();
  // With the scale at 0 scaled time stands still, so the watcher has to wait in real time to
  // notice the next change.
  engine::Time::SetTimeScale(0.0F);
  Clock::SetNow(DateTime(2025, 4, 6, 12, 0, 0, DateTimeKind::Local));
  Seconds(1.1F);
  EXPECT_EQ(raisedAt_.size(), 1U);
  Seconds(3.0F);
  EXPECT_EQ(raisedAt_.size(), 1U);  // once per new date
  Clock::SetNow(DateTime(2025, 4, 7, 12, 0, 0, DateTimeKind::Local));
  Seconds(1.1F);
  EXPECT_EQ(raisedAt_.size(), 2U);
}

TEST_F(TimeServiceTests, StartUpDropsEarlierSubscribersAndKeepsTheWatcherAcrossLoads) {
  int early = 0;
  TimeService::OnDayChanged().Add([&early] { ++early; });
  Boot();
  EXPECT_FALSE(TimeService::OnDayChanged().HasSubscribers());

  engine::SceneManager::LoadScene(1);
  // The load needs frames to finish; only then does finding the watcher show that it outlived the
  // first scene.
  Frames(2);
  auto* watcher = engine::FindObjectOfType<TimeService::DayWatcher>();
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->gameObject()->name(), "[TimeService]");

  Watch();
  Clock::SetNow(TimeService::Now().AddDays(1));
  Seconds(1.1F);
  EXPECT_EQ(raisedAt_.size(), 1U);
  EXPECT_EQ(early, 0);
}

}  // namespace
}  // namespace tarn
