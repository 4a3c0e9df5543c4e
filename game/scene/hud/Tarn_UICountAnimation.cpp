/*
 * Takes the number a label shows, resets the label to 0 and counts back up to that number.
 * GetNumber has to come first, since it reads the target from the text; Count then arms the
 * counter and Update raises the shown value each frame. When the target is reached, Finish writes
 * the final value and releases the slide that started the count.
 */
#include "game/scene/hud/Tarn_UICountAnimation.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"

namespace tarn {

void Tarn_UICountAnimation::Awake() {
  text = GetComponent<engine::ui::RichText>();
  if (engine::ui::RichText* bonus = bonusText.Get()) bonus->gameObject()->SetActive(false);
  if (const engine::ui::RichText* shown = text.Get()) originalText = shown->text();
}

// Takes one sign off the front or the back, then drops the separators: "1,250-" gives -1250 and
// "1,250.5" gives 1250.5. Rejected are a leading comma, a comma after the point as in "1.2,5", a
// second sign and an exponent such as "1e3".
std::optional<float> Tarn_UICountAnimation::ParseNumber(std::string_view raw) {
  std::string s = engine::Trim(raw);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.erase(0, 1);
  } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
    negative = s.back() == '-';
    s.pop_back();
  }
  // Separators group digits only: none may lead or follow the point.
  const std::size_t point = s.find('.');
  if (s.empty() || s.front() == ',' ||
      s.find(',', point == std::string::npos ? s.size() : point) != std::string::npos)
    return std::nullopt;
  std::erase(s, ',');
  if (s.empty() || s.front() == '+' || s.front() == '-' || s.find_first_of("eE") != std::string::npos)
    return std::nullopt;
  const std::optional<double> value = engine::ParseDouble(s);
  if (!value) return std::nullopt;
  return static_cast<float>(negative ? -*value : *value);
}

// Run it before counting begins: afterwards the label shows "0" or a partial count, and that would
// be taken as the target. Text that cannot be parsed gives a warning and a target of 0.
void Tarn_UICountAnimation::GetNumber() {
  engine::ui::RichText* shown = text.Get();
  if (shown == nullptr) return;
  const std::optional<float> value = ParseNumber(shown->text());
  if (!value)
    engine::Debug::LogWarning(
        "[Tarn_UICountAnimation] \"" + shown->text() + "\" is not a number: counting to 0", this);
  originalValue = value.value_or(0.0f);
  shown->SetText("0");
}

void Tarn_UICountAnimation::GetBonusNumber() {
  if (engine::ui::RichText* bonus = bonusText.Get()) bonus->gameObject()->SetActive(true);
}

// Unlike the slide's sound, this one is requested looping and already playing. Without a camera
// the count still runs, silently.
void Tarn_UICountAnimation::Count(Tarn_UIButtonSlideAnimation* slide) {
  slide_ = slide;
  if (engine::Camera::main() != nullptr) {
    const auto properties = Tarn_TarnrunnerProperties::Instance();
    engine::AudioSource* sound =
        properties ? Tarn_UIWidgetSound(properties->countingPointsAudioClip, true, true) : nullptr;
    if (sound != nullptr) sound->SetIgnoreListenerVolume(true);
    countingAudioSource = sound;
  }
  actNow = true;
}

bool Tarn_UICountAnimation::HandleMessage(std::string_view method) {
  if (method == "GetNumber") {
    GetNumber();
    return true;
  }
  if (method == "GetBonusNumber") {
    GetBonusNumber();
    return true;
  }
  return false;
}

void Tarn_UICountAnimation::Update() {
  if (!actNow || endedAnimation) return;
  engine::AudioSource* sound = countingAudioSource.Get();
  if (sound != nullptr && !sound->isPlaying()) sound->Play();
  // targetValue is the running value and originalValue the goal. At 0.02 s a frame the step is
  // 3000 * 0.02 = 60, so a goal of 150 shows 60, 120 and 150.
  targetValue =
      engine::MoveTowards(targetValue, originalValue, CountSpeed * engine::Time::unscaledDeltaTime());
  if (engine::ui::RichText* shown = text.Get()) shown->SetText(engine::FormatF(targetValue, 0));
  if (originalValue - targetValue <= ArriveDistance) Finish();
}

// Setting the slide's flag lets its next Update disable it, and lets a slide chained behind it
// start. Disabling this component comes last, once the text and both flags are final.
void Tarn_UICountAnimation::Finish() {
  if (engine::AudioSource* sound = countingAudioSource.Get(); sound != nullptr && sound->isPlaying())
    sound->Stop();
  if (engine::ui::RichText* shown = text.Get()) shown->SetText(engine::FormatF(originalValue, 0));
  if (Tarn_UIButtonSlideAnimation* slide = slide_.Get()) slide->endedAnimation = true;
  endedAnimation = true;
  SetEnabled(false);
}

}  // namespace tarn
