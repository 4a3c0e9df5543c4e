#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// The start countdown overlay of a race: "3", "2", "1", "GO!" over the HUD, either
// local or synchronised to a start time on the room's server clock.
class UITimeBlocker : public engine::Component {
 public:
  float countdownSeconds = 3.0f;
  engine::Event<> OnCountdownFinished;

  void StartCountdown();
  void StartCountdownAt(double targetStartTime);
  void ResetCountdown();
  void Lock(bool locked);
  void BlockButtons();
  void UnblockButtons();

  void Awake() override;
};

}  // namespace tarn
