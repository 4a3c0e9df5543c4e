#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace tarn::engine {
class AudioSource;
}
namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

class Tarn_UIButtonSlideAnimation;

// A number that counts up from 0 to the value it showed, with a ticking sound. It
// counts only once the slide above it calls Count(), and then marks that slide ended.
class Tarn_UICountAnimation : public engine::Component {
 public:
  static constexpr float CountSpeed = 3000.0f;  // per second of real time
  static constexpr float ArriveDistance = 0.05f;

  engine::Ref<engine::ui::RichText> text;
  engine::Ref<engine::ui::RichText> bonusText;
  std::string originalText;
  float originalValue = 0.0f;
  float targetValue = 0.0f;
  bool actNow = false;
  bool endedAnimation = false;
  engine::Ref<engine::AudioSource> countingAudioSource;

  void GetNumber();
  void GetBonusNumber();
  // Starts counting; `slide` is marked ended when the count arrives.
  void Count(Tarn_UIButtonSlideAnimation* slide = nullptr);

  // A number as a result label writes it: blanks around it, a sign before or after,
  // thousands separators and a decimal point allowed.
  static std::optional<float> ParseNumber(std::string_view text);

  void Awake() override;
  void Update() override;
  bool HandleMessage(std::string_view method) override;

 private:
  void Finish();
  engine::Ref<Tarn_UIButtonSlideAnimation> slide_;
};

}  // namespace tarn
