#pragma once

// The result of a career race. Declared for the race; the panel arrives with the
// career's screens.

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class CareerFinishPanel : public engine::Component {
 public:
  // Records where the career stands as the race begins.
  void Init() { ++inits; }
  // Opens the panel, once per race.
  void Finished(bool won) {
    if (isFinished) return;
    isFinished = true;
    this->won = won;
  }
  int inits = 0;
  bool isFinished = false, won = false;
  bool WantsFrameCallbacks() const override { return false; }
};

class CareerFinishPanelView : public engine::Component {
 public:
  // The next-race button: the career race subscribes its next-level step.
  static engine::Event<>& OnNextLevel() {
    struct State {
      engine::Event<> onNextLevel;
    };
    return engine::Statics<State>().onNextLevel;
  }
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
