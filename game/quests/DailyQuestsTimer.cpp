/*
 * Waits for a date-time by comparing it with the device clock each frame. TimerManager::Initialize
 * creates a switched-off timer, StartTimer gives it a target and switches it on, and its end is
 * forwarded to the manager's own event. StartTimer does nothing while there is no timer.
 */
#include "game/quests/DailyQuestsTimer.h"

#include "engine/core/GameObject.h"
#include "game/quests/DateValidator.h"

namespace tarn {

void DailyQuestsTimer::Update() {
  _timeLeft = _targetDateTime - DateValidator::GetDateTimeNow();
  if (_timeLeft <= engine::TimeSpan::Zero()) {
    // Switched off before the event, so a listener that starts this timer again is not undone
    // afterwards.
    SetEnabled(false);
    OnTimeOver();
  }
}

void DailyQuestsTimer::ActivateTimer() { SetEnabled(true); }
void DailyQuestsTimer::DeactivateTimer() { SetEnabled(false); }

engine::TimeSpan DailyQuestsTimer::GetTimeLeft() const {
  return _targetDateTime - DateValidator::GetDateTimeNow();
}

void TimerManager::Initialize() {
  engine::GameObject* holder = engine::GameObject::Create("[DailyQuestsTimer]");
  engine::DontDestroyOnLoad(holder);
  DailyQuestsTimer* timer = holder->AddComponent<DailyQuestsTimer>();
  timer->DeactivateTimer();
  _timer = timer;
  _forwarders.push_back(timer->OnTimeOver.Subscribe([this] { OnTimeOver(); }));
}

void TimerManager::StartTimer(const engine::DateTime& target) {
  if (DailyQuestsTimer* timer = _timer.Get()) {
    timer->SetTargetDateTime(target);
    timer->ActivateTimer();
  }
}

// Covers the newest timer only; earlier ones are not consulted.
engine::TimeSpan TimerManager::GetTimeLeft() const {
  const DailyQuestsTimer* timer = _timer.Get();
  return timer != nullptr ? timer->GetTimeLeft() : engine::TimeSpan::Zero();
}

}  // namespace tarn
