#pragma once

#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/TimeSpan.h"

namespace tarn {

// Counts down to a local date-time once per frame while on; at the end it switches
// itself off and raises OnTimeOver once.
class DailyQuestsTimer : public engine::Component {
 public:
  void Update() override;

  void ActivateTimer();
  void DeactivateTimer();
  void SetTargetDateTime(const engine::DateTime& target) { _targetDateTime = target; }
  engine::TimeSpan GetTimeLeft() const;
  bool IsActive() const { return enabled(); }

  engine::Event<> OnTimeOver;

 private:
  engine::TimeSpan _timeLeft;
  engine::DateTime _targetDateTime;
};

// Owns the quest period countdowns: each Initialize makes a new timer object that stays
// across scene loads; earlier ones keep running and keep reporting.
class TimerManager {
 public:
  void Initialize();
  void StartTimer(const engine::DateTime& target);
  engine::TimeSpan GetTimeLeft() const;
  DailyQuestsTimer* Timer() const { return _timer.Get(); }

  engine::Event<> OnTimeOver;

 private:
  engine::Ref<DailyQuestsTimer> _timer;
  std::vector<engine::Subscription> _forwarders;
};

}  // namespace tarn
