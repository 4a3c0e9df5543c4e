/*
 * Checks that a click on a control plays the configured sound through a source placed under the
 * main camera. Each case makes a control, with or without a camera, and calls its click handler
 * directly. The control remembers the playing source, which is how a burst of clicks stays one
 * sound.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/network/Tarn_UIButtonSound.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// A control with the click sound and, unless asked otherwise, a main camera to hear it.
class UIButtonSoundTest : public test::AppFixture {
 protected:
  engine::Camera* MakeCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag(engine::Camera::kMainCameraTag);
    return go->AddComponent<engine::Camera>();
  }
  Tarn_UIButtonSound* MakeControl() {
    return engine::ui::CreateUIObject("PlayBtn")->AddComponent<Tarn_UIButtonSound>();
  }
  // Inactive children are asked for as well, so a leftover source that was merely switched off
  // would still be counted.
  static int Sources(const engine::Camera* camera) {
    return static_cast<int>(camera->gameObject()->GetComponentsInChildren<engine::AudioSource>(true).size());
  }
  engine::ui::PointerEventData click;
};

TEST_F(UIButtonSoundTest, AClickPlaysTheTemplatesClipOnceOnTheMainCameraEvenWhilePaused) {
  const auto properties = Tarn_TarnrunnerProperties::Instance();
  ASSERT_NE(properties, nullptr);
  ASSERT_NE(properties->buttonClickAudioClip, nullptr) << "the template has its click";
  engine::Camera* camera = MakeCamera();
  Tarn_UIButtonSound* control = MakeControl();
  control->OnPointerClick(click);
  engine::AudioSource* source = control->clickSound.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip(), properties->buttonClickAudioClip);
  EXPECT_TRUE(source->isPlaying());
  // This flag lets the click be heard while the listener is paused, so the case does not have to
  // pause the game.
  EXPECT_TRUE(source->ignoreListenerPause());
  EXPECT_FLOAT_EQ(source->volume(), 1.0F);
  EXPECT_FALSE(source->loop());
  EXPECT_EQ(source->gameObject()->name(), properties->buttonClickAudioClip->name);
  EXPECT_TRUE(source->transform()->IsChildOf(camera->transform()));

  control->OnPointerClick(click);  // a burst of clicks is heard once
  EXPECT_EQ(Sources(camera), 1);
  // Half a second outlasts the clip. The count drops to 0 before the next click, so the source
  // seen afterwards is a new one.
  Seconds(0.5F);  // the clip has ended and its source is gone; a new click is heard
  EXPECT_EQ(Sources(camera), 0);
  control->OnPointerClick(click);
  EXPECT_EQ(Sources(camera), 1);
}

TEST_F(UIButtonSoundTest, WithoutAMainCameraAClickIsSilent) {
  Tarn_UIButtonSound* control = MakeControl();
  control->OnPointerClick(click);
  EXPECT_EQ(control->clickSound.Get(), nullptr);
  // A missing camera is an ordinary state, so it must not log an error either.
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
