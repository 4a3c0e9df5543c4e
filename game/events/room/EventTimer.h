#pragma once

// The event room's countdown and its view below the top panel.

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

class TimerViewer : public engine::Component {
 public:
  engine::Ref<engine::ui::TextGraphic> _text;

  // "mm:ss", whole seconds: 75.8 shows 01:15; below zero shows 00:00.
  static std::string Format(float time);
  void ChangetText(float time);
  bool WantsFrameCallbacks() const override { return false; }
};

class EventTimer : public engine::Component {
 public:
  // Raised once when the time runs out.
  engine::Event<> OnTimeEnd;

  engine::Ref<engine::Transform> _parent;
  float _timeInGame = 0.0f;  // s left
  engine::Ref<TimerViewer> _timerView;
  float _totalTime = 0.0f;  // s
  bool _startTimer = false;

  // Loads the view at `path` under the parent and starts counting down.
  engine::Task<> Init(float totalTime, std::string path);
  // Stops without raising OnTimeEnd.
  void Stop();

  void Awake() override;
  void Update() override;
};

}  // namespace tarn
