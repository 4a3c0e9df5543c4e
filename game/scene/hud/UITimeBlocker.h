#pragma once

// The start countdown overlay of a race: a panel over the HUD that shows "3", "2",
// "1", "GO!" and reports when the race may start. The local form counts whole seconds
// of its own; the synchronised form counts down to a start time on the room's server
// clock, ticking every 1.25 s (a pulse of the text and a pause) and always showing the
// whole seconds left, so a slow tick may skip a number but every client says "GO!"
// once the same server time has passed.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class AudioSource;
}
namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class UITimeBlocker : public engine::Component {
 public:
  static constexpr const char* GoText = "GO!";
  static constexpr float PulseFontSize = 300.0f;  // text size at the top of a pulse
  static constexpr float PulseHalfTime = 0.25f;   // s to grow, and again to shrink
  static constexpr float TickPause = 0.75f;       // s between pulses of the synchronised countdown

  engine::AudioClipPtr _second;  // tick of each second
  engine::AudioClipPtr _final;   // sound of "GO!"
  engine::Ref<engine::ui::CanvasGroup> bloker;
  std::vector<engine::Ref<engine::ui::Button>> _offbuttons;  // held off during the synchronised countdown
  engine::Ref<engine::ui::RichText> countdownText;
  float countdownSeconds = 3.0f;  // s, length of the local countdown
  engine::Event<> OnCountdownFinished;
  engine::Coroutine countdownRoutine;
  engine::Ref<engine::AudioSource> secondSound;  // not read
  engine::Ref<engine::AudioSource> finalSound;   // not read

  void StartCountdown();
  // Counts down to `targetStartTime` on the multiplayer service's clock (s).
  void StartCountdownAt(double targetStartTime);
  // Stops a running countdown, shows the panel and empties the text. Buttons it held
  // off stay off.
  void ResetCountdown();
  void Lock(bool locked);
  void BlockButtons();
  void UnblockButtons();
  void SecondSound();
  void FinalSound();
  // On the main camera, named after the clip, 2D, played once and removed; it keeps
  // sounding while the listener is paused. Null without a main camera or a clip.
  engine::AudioSource* CreateSound(const engine::AudioClipPtr& audioClip);
  // Grows the text's size to targetSize over `duration`, then back over as long.
  engine::Task<> AnimateTextFontSize(float targetSize, float duration);

  void Awake() override;

 private:
  engine::Task<> LocalCountdown();
  engine::Task<> SynchronisedCountdown(double targetStartTime);
  engine::Task<> ResizeText(float from, float to, float duration);
  void SetPanel(float alpha);
  void SetText(const std::string& text);
  void SetButtons(bool interactable);
};

}  // namespace tarn
