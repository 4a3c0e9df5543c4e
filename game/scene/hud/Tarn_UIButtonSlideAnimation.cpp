/*
 * Slides a label from off screen to its resting place and reports the end through endedAnimation.
 * Awake records the resting place and moves the label away; Animate, called by message or on
 * enabling, only arms the motion, and Update then moves it frame by frame. On arrival a counter
 * found under the label may take over, and the slide ends only when that counter has finished.
 * Slides can be chained, since one waits while the slide in playWhenThisEnds has not ended.
 */
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

// A source found by name is returned as it is: `loop` and `playNow` apply only to a newly made
// one. A found object that has no audio source also leads to a new one.
engine::AudioSource* Tarn_UIWidgetSound(const engine::AudioClipPtr& clip, bool loop, bool playNow) {
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr || !clip) return nullptr;
  engine::AudioSource* source = nullptr;
  if (engine::GameObject* named = engine::GameObject::Find(clip->name))
    source = named->GetComponent<engine::AudioSource>();
  if (source == nullptr)
    source = Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip->name, 0.0f, 0.0f, 1.0f, clip,
                                                    loop, playNow, true);
  if (source != nullptr) source->SetIgnoreListenerPause(true);
  return source;
}

// The resting place must be read before SetOffset moves the label, or the slide would end off
// screen.
void Tarn_UIButtonSlideAnimation::Awake() {
  rectTransform = GetComponent<engine::ui::RectTransform>();
  if (const engine::ui::RectTransform* rect = rectTransform.Get())
    originalPosition = rect->anchoredPosition();
  SetOffset();
}

// Only the sliding axis changes. A label resting at (120, -40) that comes from the left starts at
// (-2000, -40).
void Tarn_UIButtonSlideAnimation::SetOffset() {
  engine::ui::RectTransform* rect = rectTransform.Get();
  if (rect == nullptr) return;
  glm::vec2 at = originalPosition;
  switch (slideFrom) {
    case SlideFrom::Left:
      at.x = -OffsetX;
      break;
    case SlideFrom::Right:
      at.x = OffsetX;
      break;
    case SlideFrom::Top:
      at.y = OffsetY;
      break;
    case SlideFrom::Buttom:
      at.y = -OffsetY;
      break;
  }
  rect->SetAnchoredPosition(at);
}

void Tarn_UIButtonSlideAnimation::OnEnable() {
  if (!actWhenEnabled) return;
  endedAnimation = false;
  SetOffset();
  Animate();
}

// The sound is fetched but not started, so a slide still waiting for its predecessor stays silent;
// Update plays it. Without a camera or properties the slide runs without sound.
void Tarn_UIButtonSlideAnimation::Animate() {
  if (engine::Camera::main() != nullptr) {
    const auto properties = Tarn_TarnrunnerProperties::Instance();
    if (properties) slidingAudioSource = Tarn_UIWidgetSound(properties->labelSlideAudioClip, false, false);
  }
  actNow = true;
}

bool Tarn_UIButtonSlideAnimation::HandleMessage(std::string_view method) {
  if (method != "Animate") return false;
  Animate();
  return true;
}

void Tarn_UIButtonSlideAnimation::Update() {
  if (!actNow) return;
  // A finishing counter sets endedAnimation directly without calling End, so this branch is where
  // such a slide gets disabled.
  if (endedAnimation) {
    if (!actWhenEnabled) SetEnabled(false);
    return;
  }
  if (const Tarn_UIButtonSlideAnimation* before = playWhenThisEnds.Get();
      before != nullptr && !before->endedAnimation)
    return;
  engine::ui::RectTransform* rect = rectTransform.Get();
  if (rect == nullptr) return;
  engine::AudioSource* sound = slidingAudioSource.Get();
  if (sound != nullptr && !sound->isPlaying() && playSound) sound->Play();
  if (const Tarn_UICountAnimation* counter = counter_.Get()) {
    // Arrived: the counter under it ends the slide.
    if (counter->endedAnimation) End();
    return;
  }

  const glm::vec2 now = rect->anchoredPosition();
  const glm::vec2 gap = originalPosition - now;
  const float distance = glm::length(gap);
  const float step = SlideSpeed * engine::Time::unscaledDeltaTime();
  // At 0.016 s a frame the step is 5000 * 0.016 = 80 units, so 2000 units take 25 frames. A gap
  // within one step lands exactly on the target, which prevents overshooting and dividing by a
  // zero length.
  rect->SetAnchoredPosition(distance <= step || distance == 0.0f ? originalPosition
                                                                 : now + gap / distance * step);
  if (glm::length(originalPosition - rect->anchoredPosition()) < ArriveDistance) Arrive();
}

void Tarn_UIButtonSlideAnimation::Arrive() {
  engine::AudioSource* sound = slidingAudioSource.Get();
  if (sound != nullptr && sound->isPlaying() && playSound) sound->Stop();
  rectTransform->SetAnchoredPosition(originalPosition);
  Tarn_UICountAnimation* counter = GetComponentInChildren<Tarn_UICountAnimation>();
  if (counter != nullptr && !counter->endedAnimation) {
    counter_ = counter;
    // A counter that is already running is not started again, only waited for.
    if (!counter->actNow) counter->Count(this);
    return;
  }
  End();
}

void Tarn_UIButtonSlideAnimation::End() {
  endedAnimation = true;
  if (!actWhenEnabled) SetEnabled(false);
}

void Tarn_UIButtonSlideAnimation::OnDisable() {
  if (engine::AudioSource* sound = slidingAudioSource.Get()) sound->Stop();
}

}  // namespace tarn
