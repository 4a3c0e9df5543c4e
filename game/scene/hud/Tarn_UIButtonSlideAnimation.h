#pragma once

// The result panels' motion, driven only by messages sent down their tree: "Animate"
// slides a label in from off screen; "GetNumber" makes a counter take the number shown
// as its target and show 0, and the counter counts up once the slide above it has
// arrived; "GetBonusNumber" shows the counter's bonus text. Both run on real time, so
// they play while the game is paused.

#include <glm/glm.hpp>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class AudioSource;
}
namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class Tarn_UICountAnimation;

// The sound of a template widget on the main camera: the source of an object already
// named after the clip when the scene has one, else a new plain-stereo one at volume 1,
// removed once played; it plays on through a paused listener. Null without a main
// camera or a clip.
engine::AudioSource* Tarn_UIWidgetSound(const engine::AudioClipPtr& clip, bool loop, bool playNow);

class Tarn_UIButtonSlideAnimation : public engine::Component {
 public:
  enum class SlideFrom { Left = 0, Right = 1, Top = 2, Buttom = 3 };
  static constexpr float OffsetX = 2000.0f;     // units off screen to the side
  static constexpr float OffsetY = 1000.0f;     // units off screen above or below
  static constexpr float SlideSpeed = 5000.0f;  // units per second of real time
  static constexpr float ArriveDistance = 0.05f;

  SlideFrom slideFrom = SlideFrom::Left;
  bool actWhenEnabled = false;
  bool playSound = true;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  glm::vec2 originalPosition{0.0f};
  bool actNow = false;
  bool endedAnimation = false;
  engine::Ref<Tarn_UIButtonSlideAnimation> playWhenThisEnds;
  engine::Ref<engine::AudioSource> slidingAudioSource;

  void Animate();
  // Puts the label off screen on its side.
  void SetOffset();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  bool HandleMessage(std::string_view method) override;

 private:
  void Arrive();
  void End();
  engine::Ref<Tarn_UICountAnimation> counter_;  // the counter this slide waits for
};

}  // namespace tarn
