/*
 * Runs a countdown in frame time and mirrors it to a text view created from a template. Init loads
 * the view, then arms the timer; from there Update subtracts each frame's delta, redraws the text
 * and raises OnTimeEnd at zero. The running flag and the component's enabled state gate the frame
 * work together, so Init has to finish before time begins to pass.
 */
#include "game/events/room/EventTimer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/events/room/EventHudBelowTopPanel.h"

namespace tarn {

std::string TimerViewer::Format(float time) {
  // Rounding down keeps a started second from showing early: 59.9 gives 00:59. The test also turns
  // negative times into 0.
  const int whole = time > 0.0f ? static_cast<int>(std::floor(time)) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

void TimerViewer::ChangetText(float time) {
  if (engine::ui::TextGraphic* label = _text.Get()) label->SetText(Format(time));
}

void EventTimer::Awake() {
  // Idle until Init: no per-frame cost before the run starts.
  if (!_startTimer) SetEnabled(false);
}

engine::Task<> EventTimer::Init(float totalTime, std::string path) {
  _totalTime = totalTime;
  _timeInGame = totalTime;
  // The wait for the load costs no play time, as the flag that lets Update subtract is set only
  // after it.
  const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(path);
  engine::GameObject* go = prefab != nullptr ? engine::Instantiate(*prefab, _parent.Get()) : nullptr;
  TimerViewer* view = go != nullptr ? go->GetComponent<TimerViewer>() : nullptr;
  if (view == nullptr) engine::Debug::LogError("[EventTimer] no timer view at '" + path + "'", this);
  _timerView = view;
  EventHudBelowTopPanel::Attach(view);
  if (view != nullptr) view->ChangetText(_timeInGame);
  _startTimer = true;
  SetEnabled(true);
}

void EventTimer::Stop() {
  _startTimer = false;
  SetEnabled(false);
}

void EventTimer::Update() {
  if (!_startTimer) return;
  _timeInGame -= engine::Time::deltaTime();
  if (TimerViewer* view = _timerView.Get()) view->ChangetText(_timeInGame);
  if (_timeInGame <= 0.0f) {
    // Cleared before the event, so the next frame cannot raise it again and a handler may start a
    // new countdown.
    _startTimer = false;
    OnTimeEnd.Invoke();
  }
}

}  // namespace tarn
